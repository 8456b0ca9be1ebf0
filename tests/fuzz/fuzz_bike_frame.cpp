// Bike frames from demo files and peers, decoded one after another onto a
// bike: every body stays finite, the crash state and the inputs stay in their
// ranges, the rider joint is attached exactly while riding, and what the bike
// then encodes decodes onto another bike and encodes again to the same state
// and within a step of every position.
#include "bike/bike.h"
#include "bike/bike_frame.h"
#include "bike/phys_world.h"
#include "engine/race_state.h"
#include "world/terrain.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Rig {
    PhysWorld* world;
    Bike* bike;
    Bike* copy;
    Rig() {
        world = phys_world_create();
        bike = bike_create(world, "crf450(2013)", 0, "1", nullptr, nullptr, nullptr, nullptr);
        copy = bike_create(world, "kx250f(2013)", 1, "2", nullptr, nullptr, nullptr, nullptr);
        g_terrain.world_size = 1536;
        g_terrain.min_height = g_terrain.loaded_min_height = -37.5f;
        g_race.terrain = &g_terrain;
    }
};

bool finite(const dReal* v, int n) {
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i])) return false;
    return true;
}

void check_bike(const Bike* b) {
    for (dBodyID body : b->bodies) {
        if (!finite(dBodyGetPosition(body), 3) || !finite(dBodyGetQuaternion(body), 4) ||
            !finite(dBodyGetLinearVel(body), 3) || !finite(dBodyGetAngularVel(body), 3))
            __builtin_trap();
    }
    if (b->crash_timer < 0 || b->crash_timer > 128) __builtin_trap();
    if (b->gear < 0 || b->gear > 5) __builtin_trap();
    if (!(b->throttle >= 0 && b->throttle <= 1) || !(b->dab >= 0 && b->dab <= 1)) __builtin_trap();
    if (!(b->engine_speed >= 0) || !std::isfinite(b->engine_speed)) __builtin_trap();
    bool attached = dJointGetBody(b->joints[kJointRider], 0) != nullptr;
    if (attached != (b->crash_timer == 0)) __builtin_trap();
}

uint32_t field(const BikeFrame& f, int off, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint32_t(f.bytes[off + i]) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size < 1) return 0;
    uint8_t mode = data[0];
    int n = mode & 7;
    int version = (mode & 8) ? kBikeFrameVersionV4 : kBikeFrameVersion;
    size_t frame_size = size_t(version == kBikeFrameVersion ? kBikeFrameBytes : kBikeFrameBytesV4);
    float t = float(mode >> 5) / 7;
    bike_reset(rig.bike);
    bike_reset(rig.copy);
    g_race.tick = (mode & 16) ? 100 : 0;

    BikeFrame previous = {};
    int frames = 0;
    for (size_t at = 1; at + frame_size <= size && frames < 32; at += frame_size, frames++) {
        if (bike_frame_decode(rig.bike, {data + at, frame_size}, version, n) != 1) __builtin_trap();
        if (g_race.tick > 0) g_race.tick++;
        check_bike(rig.bike);
        BikeFrame once, twice;
        bike_frame_encode(rig.bike, &once);
        if (bike_frame_decode(rig.copy, once, n) != 1) __builtin_trap();
        check_bike(rig.copy);
        bike_frame_encode(rig.copy, &twice);
        // The dab bit says the dab value is above 0, and that value decays
        // over the frames a bike was given before: a set bit comes back set,
        // a clear one may come back set on a bike that dabbed a moment ago.
        if ((once.bytes[36] & ~8) != (twice.bytes[36] & ~8)) __builtin_trap();
        if ((once.bytes[36] & 8) && !(twice.bytes[36] & 8)) __builtin_trap();
        for (int off = 0; off < 9; off += 3) {
            int64_t d = int64_t(field(once, off, 3)) - int64_t(field(twice, off, 3));
            if (d < -1 || d > 1) __builtin_trap();
        }
        BikeFrame between;
        bike_frame_lerp(&between, previous, once, t);
        if (bike_frame_decode(rig.copy, between, n) != 1) __builtin_trap();
        check_bike(rig.copy);
        previous = once;
    }
    // Wrong sizes are refused.
    if (bike_frame_decode(rig.bike, {data, size}, version, n) != (size == frame_size)) __builtin_trap();
    return 0;
}
