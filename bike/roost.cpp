#include "bike/roost.h"

#include "bike/bike_ground.h"
#include "bike/phys_helpers.h"
#include "bike/wheel_contact.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/rng.h"
#include "world/terrain_height_rule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

RoostPool g_roost;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = float(kTick);

Billboard* sprite_of(const RoostParticle* p) {
    if (p->sprite < 0 || p->sprite >= g_objects.billboards.count) return nullptr;
    return track_billboard(p->sprite);
}

// Up to rounds particles of one type: the whole part of its count, and one
// more with the probability of its fraction.
int particle_count(const RoostType& t, int rounds) {
    float u = roost_uniform();
    float c = t.count;
    if (!(c > 0)) return 0;
    if (c >= float(rounds) + 1) return rounds;
    float whole = std::floor(c);
    return std::min(rounds, int(whole) + (u < c - whole ? 1 : 0));
}

// roost_spawn's work, inlined into the sprays: a vector passed by value goes
// through memory in pieces and stalls the read that puts it together.
inline int spawn(const Vec3f& position, const Vec3f& velocity, const RoostType& t) {
    RoostPool& p = g_roost;
    if (p.free_count == 0) return 0;
    RoostParticle& n = p.live[p.live_count++];
    n.sprite = p.free_sprites[--p.free_count];
    n.position = position;
    n.velocity = velocity;
    n.drag = t.drag;
    n.grow = t.grow;
    std::memcpy(n.fade, t.fade, sizeof n.fade);  // (std::copy of 4 bytes is a library call)
    if (Billboard* s = sprite_of(&n)) {
        s->x = position.x;
        s->y = position.y;
        s->z = position.z;
        s->height = t.size;  // the particle's width: the sprite is square
        s->aspect = 1;
        s->texture = t.texture;
        std::memcpy(s->tint, t.colour, sizeof s->tint);
    }
    return 1;
}

Vec3f jitter(const RoostType& t) {
    float x = roost_uniform() - 0.5f, y = roost_uniform() - 0.5f, z = roost_uniform() - 0.5f;
    return Vec3f{x, y, z} * t.randomize;
}

// p turned by angle about the unit axis through c.
Vec3f rotate_about(Vec3f p, Vec3f c, Vec3f axis, float angle) {
    Vec3f d = p - c;
    float cs = std::cos(angle), sn = std::sin(angle);
    Vec3f r = d * cs + vec_cross(axis, d) * sn + axis * (vec_dot(axis, d) * (1 - cs));
    return c + r;
}

// Dirt thrown up on both sides of the wheel's travel (water, mud).
void splash(const WheelContact* w, const RoostType& t, int n) {
    Vec3f v = phys_vec(dBodyGetLinearVel(w->body));
    Vec3f nh = w->normal;
    Vec3f vt = v - nh * vec_dot(v, nh);
    float s = vec_length(vt);
    // A wheel that does not move along the ground has no direction to splash in.
    if (!(s > 1e-6f) || !std::isfinite(s)) return;
    Vec3f th = vt * (1 / s);
    Vec3f side = vec_cross(nh, th);
    Vec3f dirs[2] = {(nh + side) * (s * 0.7071068f), (nh - side) * (s * 0.7071068f)};
    for (int j = 0; j < n; j++) {
        const Vec3f& d = dirs[(j ^ g_race.tick) & 1];
        Vec3f start = w->point + d * (kDt * float(j) / float(n));
        Vec3f velocity = d + jitter(t);
        velocity = velocity * (roost_uniform() * t.vscale);
        spawn(start, velocity, t);
    }
}

// Dirt thrown off the tyre: over a wide arc in a skid, straight off the
// contact when the wheel spins.
void spray(const WheelContact* w, const RoostType& t, int n, float spread) {
    if (!(vec_length(w->velocity) >= t.slip_threshold)) return;
    dBodyID body = w->body;
    Vec3f v = phys_vec(dBodyGetLinearVel(body));
    float arc = kPi / 64;
    if (vec_dot(w->velocity, v) > 0) {
        float spin2 = vec_length2(phys_vec(dBodyGetAngularVel(body)));
        float slow2 = t.slow_speed * t.slow_speed, fast2 = t.fast_speed * t.fast_speed;
        float f = fast2 != slow2 ? phys_clamp((spin2 - slow2) / (fast2 - slow2), 0, 1) : (spin2 >= fast2 ? 1.0f : 0.0f);
        arc = std::fmin(spread, t.slow_angle + f * (t.fast_angle - t.slow_angle));
    }
    dVector3 a;
    dBodyVectorToWorld(body, w->axle.x, w->axle.y, w->axle.z, a);
    Vec3f axle = vec_normalize_or(phys_vec(a), {1, 0, 0});
    Vec3f centre = phys_vec(dBodyGetPosition(body));
    for (int j = 0; j < n; j++) {
        float angle = arc * roost_uniform();
        Vec3f start = rotate_about(w->point, centre, axle, angle);
        dVector3 pv;
        dBodyGetPointVel(body, start.x, start.y, start.z, pv);
        Vec3f velocity = phys_vec(pv);
        start = start + velocity * (kDt * float(j) / float(n));
        velocity = (velocity + jitter(t)) * t.vscale;
        spawn(start, velocity, t);
    }
}

}  // namespace

float roost_uniform() { return float(rng_next() >> 8) * (1.0f / 16777216.0f); }

void roost_pool_reset() {
    RoostPool& p = g_roost;
    // The stack's top is the first sprite.
    for (int i = 0; i < kRoostParticles; i++) {
        int32_t sprite = i < g_objects.billboards.count ? i : -1;
        p.free_sprites[kRoostParticles - 1 - i] = sprite;
        if (sprite >= 0) track_billboard(sprite)->texture = 0;
    }
    p.free_count = kRoostParticles;
    p.live_count = 0;
}

int roost_spawn(Vec3f position, Vec3f velocity, const RoostType* type) { return spawn(position, velocity, *type); }

void roost_update() {
    RoostPool& p = g_roost;
    const int count = p.live_count, freed_from = p.free_count;
    // The sprites' list does not change here; read once, as the byte stores
    // to the tints below would have it read again for every particle.
    Billboard* const sprites = vorn_array_items<Billboard>(&g_objects.billboards);
    const int32_t sprite_count = g_objects.billboards.count;
    // The ground's grid, copied for the walk: ground_height's rule inlined.
    const GroundCells ground = g_bike_ground ? *g_bike_ground : GroundCells{};
    auto sample = [&ground](int32_t x, int32_t z) { return ground_sample(&ground, x, z); };
    const float inv_cell = 1.0f / ground.cell;  // the rule's own reciprocal, once for the walk
    // A point whose grid coordinates lie in [0, n - 1) is in a cell with all
    // four corners on the grid: its samples need no clamping.
    const float inner = float(ground.samples - 1);
    auto sample_inner = [&ground](int32_t x, int32_t z) { return ground.heights[z * ground.samples + x]; };
    RoostParticle* const live = p.live;
    int32_t* const freed = p.free_sprites;
    int kept = 0, free_count = freed_from;
    constexpr float kFall = 32 * kDt;
    constexpr int kAhead = 8;
    // Each particle's flight is its own, so the row is walked oldest first;
    // only the order in which landed ones are freed follows newest first.
    for (int i = 0; i < count; i++) {
        // A particle's sprite lies wherever the pool handed it out: fetched ahead.
        if (i + kAhead < count) {
            int32_t ahead = live[i + kAhead].sprite;
            if (ahead >= 0 && ahead < sprite_count) __builtin_prefetch(&sprites[ahead], 1);
        }
        // Component by component, as the vector operations compute them, in
        // registers (a record put together in memory and read back whole
        // stalls on every particle).
        const RoostParticle& n = live[i];
        const float lost = kDt * n.drag;
        float px = n.position.x + n.velocity.x * kDt;
        float py = n.position.y + n.velocity.y * kDt;
        float pz = n.position.z + n.velocity.z * kDt;
        float vx = n.velocity.x - n.velocity.x * lost;
        float vy = n.velocity.y - n.velocity.y * lost;
        float vz = n.velocity.z - n.velocity.z * lost;
        vy -= kFall;
        const int32_t sprite = n.sprite;
        Billboard* s = sprite >= 0 && sprite < sprite_count ? &sprites[sprite] : nullptr;
        if (s) {
            s->x = px;
            s->y = py;
            s->z = pz;
            s->height += n.grow * kDt;
            roost_fade_tint(s->tint, n.fade);
        }
        // Landed, or lost its numbers (dirt thrown by a blown-up bike): back to the pool.
        bool landed = false;
        if (vy < 0) {
            float below = 0.0f;
            if (ground.heights) {
                float u = px * inv_cell, v = pz * inv_cell;
                bool inside = (u >= 0) & (u < inner) & (v >= 0) & (v < inner);
                below = inside ? terrain_height_rule_inv(px, pz, inv_cell, sample_inner)
                               : terrain_height_rule_inv(px, pz, inv_cell, sample);
            }
            landed = below > py;
        }
        // x - x is 0 for a finite x and NaN for an infinite or NaN one: one
        // test for all six numbers.
        bool finite = (px - px) + (py - py) + (pz - pz) + (vx - vx) + (vy - vy) + (vz - vz) == 0;
        if (landed || !finite) {
            if (s) s->texture = 0;
            freed[free_count++] = sprite;
            continue;
        }
        RoostParticle& k = live[kept++];
        if (&k != &n) {
            k.drag = n.drag;
            k.grow = n.grow;
            std::memcpy(k.fade, n.fade, sizeof k.fade);
            k.sprite = sprite;
        }
        k.position.x = px;
        k.position.y = py;
        k.position.z = pz;
        k.velocity.x = vx;
        k.velocity.y = vy;
        k.velocity.z = vz;
    }
    p.live_count = kept;
    p.free_count = free_count;
    std::reverse(freed + freed_from, freed + free_count);
}

void roost_emit_wheel(WheelContact* w, int fresh, int rounds, float spread) {
    const GroundCells* g = g_bike_ground;
    if (!g) return;
    if (!fresh) {
        Vec3f point, normal;
        float depth;
        if (contact_wheel_terrain_probe(g, w, &point, &normal, &depth)) {
            w->point = point;
            w->normal = normal;
            w->depth = depth;
            dVector3 v;
            dBodyGetPointVel(w->body, point.x, point.y, point.z, v);
            w->velocity = phys_vec(v);
        } else {
            w->depth = 0;
        }
    }
    if (!(w->depth > 0)) return;
    const TileType* tile = ground_tile_at(g, w->point.x, w->point.z);
    for (const RoostType& t : tile->roost) {
        if (t.mode == 0) break;
        int n = particle_count(t, rounds);
        if (t.mode == 2)
            splash(w, t, n);
        else
            spray(w, t, n, spread);
    }
}

void roost_emit(Bike* b, int fresh) {
    int density = g_render.roost_frequency;
    int rounds = density / 100 + (int(rng_next() % 100) < density % 100 ? 1 : 0);
    if (rounds <= 0) return;
    roost_emit_wheel(&b->wheels[kWheelFront], fresh, rounds, kPi / 8);
    roost_emit_wheel(&b->wheels[kWheelRear], fresh, rounds, 2 * kPi);
}
