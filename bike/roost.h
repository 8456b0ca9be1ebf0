#pragma once
// Roost and ruts: the dirt that spinning or skidding tyres throw, from a pool
// of 2000 particles each shown by one particle sprite of the track (the first
// 2000 billboards), and the ruts that tyres dig with "--erode". Race control
// links the pool at every race reset, sprays roost for every bike before the
// world step, advances the particles once a tick, and has every simulated
// bike cut its ruts after the world step. The ground tile under a wheel says
// what flies (its roost types) and how the ground wears (its erosion values).
//
// Random numbers come from the race's generator: roost takes its draws in
// the race tick's order, so equal races throw equal dirt.
#include "bike/bike.h"
#include "world/tileinfo.h"
#include "world/track_objects.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr int kRoostParticles = kParticleSprites;

// A particle in the air: what one tick of its flight needs, in a short
// record so that the update walks the pool in one stream.
struct RoostParticle {
    Vec3f position;  // world, ft
    Vec3f velocity;  // ft/s
    float drag;      // of the roost type that made it: share of the velocity lost per second
    float grow;      // its sprite's growth, ft/s
    int8_t fade[4];  // its sprite's tint change per tick (r, g, b, a)
    int32_t sprite;  // its billboard, -1 without one (no track loaded at the reset)
};

// The particles in the air in a row, oldest first (a new one goes at the end;
// an update keeps the order of those left), and the sprites of the free ones
// as a stack: the one on top, the last one freed, is used next. A particle
// that lands goes on top in the order newest to oldest.
struct RoostPool {
    RoostParticle live[kRoostParticles];  // [0, live_count)
    int32_t live_count;
    int32_t free_sprites[kRoostParticles];  // [0, free_count), the top at the end; -1: none
    int32_t free_count;
};

extern RoostPool g_roost;

// Every particle free, none in the air, every particle sprite hidden. The
// free ones are used in sprite order; sprites the track lacks count as -1.
void roost_pool_reset();
// Dirt from both wheels of a bike; fresh = this tick's collision step computed
// its wheel contacts (0 for a replayed or remote bike, whose contact is probed
// here). Emission rounds follow the roost density (RenderOptions, 0..1000):
// density / 100, and one more with probability (density mod 100) / 100.
void roost_emit(Bike* bike, int fresh);
// One wheel's dirt: up to rounds particles of each roost type of the tile
// under its contact, the spray thrown over an arc of at most spread (radians).
void roost_emit_wheel(WheelContact* contact, int fresh, int rounds, float spread);
// Starts one particle and shows its sprite: 1, or 0 when the pool is exhausted
// (the particle is dropped).
int roost_spawn(Vec3f position, Vec3f velocity, const RoostType* type);
// One tick of every live particle: flight with drag and gravity, the sprite
// growing and fading; a particle falling below the ground goes back to the pool.
void roost_update();

// A sprite's tint after one tick of fading: each byte tint + fade held to
// 0..255, all four at once.
inline void roost_fade_tint(uint8_t tint[4], const int8_t fade[4]) {
#if defined(__SSE2__)
    int32_t t, f;
    std::memcpy(&t, tint, 4);
    std::memcpy(&f, fade, 4);
    const __m128i zero = _mm_setzero_si128(), fv = _mm_cvtsi32_si128(f);
    const __m128i down_mask = _mm_cmpgt_epi8(zero, fv);  // the bytes that fade down
    const __m128i up = _mm_andnot_si128(down_mask, fv);
    const __m128i down = _mm_and_si128(down_mask, _mm_sub_epi8(zero, fv));  // -(-128) is 128 unsigned
    t = _mm_cvtsi128_si32(_mm_subs_epu8(_mm_adds_epu8(_mm_cvtsi32_si128(t), up), down));
    std::memcpy(tint, &t, 4);
#else
    for (int c = 0; c < 4; c++) {
        int v = int(tint[c]) + int(fade[c]);
        tint[c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
#endif
}

// A uniform number in [0, 1) from the race's generator (24 bits).
float roost_uniform();

// The bike's ring of tyre marks: pushes of a wheel on the ground, waiting to
// be dug once the bike has left them behind.
// Records one wheel's push when it touches and the ring has room: the
// horizontal force of its ground contact, weighed by the wheel's speed between
// the tile's off and on speeds; kept when it exceeds the tile's lower force.
void rut_record(Bike* bike, const WheelContact* contact);
// Records both wheels, then digs up to 4 of the oldest marks lying more than
// 10 ft from the frame: the ground is lowered at the mark and raised where the
// tyre pushed the dirt, each by erode strength / 2048 x the tile's depth
// (at most kRutMaxDepth), unless the dirt would have to climb too steep a slope.
void rut_apply(Bike* bike);

// The most one rut mark lowers or raises the ground, in feet, and the widest
// it reaches: a track's erosion values beyond them are held to them.
constexpr float kRutMaxDepth = 1.0f;
constexpr float kRutMaxRadius = 64.0f;
