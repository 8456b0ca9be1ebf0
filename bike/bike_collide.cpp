#include "bike/bike_collide.h"

#include "bike/bike_crash.h"
#include "bike/bike_ground.h"
#include "bike/bike_step.h"
#include "bike/wheel_contact.h"
#include "engine/race_state.h"
#include "platform/vorn_error.h"
#include "world/track_objects.h"

#include <cmath>
#include <numbers>

namespace {

struct Part {
    CollisionShape* BikeAssets::*shape;
    int body;
    int bit;
};

// The shaped parts in the order they meet the ground and objects.
constexpr Part kParts[] = {
    {&BikeAssets::frame_shape, kBodyFrame, kPartFrame},
    {&BikeAssets::fork_upper_shape, kBodyForkUpper, kPartForkUpper},
    {&BikeAssets::fork_lower_shape, kBodyForkLower, kPartForkLower},
    {&BikeAssets::swingarm_shape, kBodySwingarm, kPartSwingarm},
    {&BikeAssets::rider_shape, kBodyRider, kPartRider},
};

// Two lists that take turns as source and destination when cell lists are
// merged; they grow to the largest merge and stay.
DynArray g_merge[2];
bool g_merge_made = false;

void merge_ready() {
    if (g_merge_made) return;
    if (!vorn_array_init(&g_merge[0], sizeof(int32_t)) || !vorn_array_init(&g_merge[1], sizeof(int32_t)))
        vorn_fatal("Out of virtual memory");
    g_merge_made = true;
}

void push(DynArray* a, int32_t v) {
    if (!vorn_array_append(a, &v)) vorn_fatal("Out of virtual memory");
}

// dst = the ascending union of two ascending lists.
void merge_into(DynArray* dst, const DynArray* x, const DynArray* y) {
    dst->count = 0;
    const int32_t* a = vorn_array_items<int32_t>(x);
    const int32_t* b = vorn_array_items<int32_t>(y);
    int32_t i = 0, j = 0;
    while (i < x->count || j < y->count) {
        int32_t v;
        if (j >= y->count || (i < x->count && a[i] < b[j]))
            v = a[i++];
        else if (i >= x->count || b[j] < a[i])
            v = b[j++];
        else {
            v = a[i++];
            j++;
        }
        push(dst, v);
    }
}

}  // namespace

const DynArray* bike_statues_near(float x, float z) {
    int x0 = statue_grid_cell(x - kStatueReach), x1 = statue_grid_cell(x + kStatueReach);
    int z0 = statue_grid_cell(z - kStatueReach), z1 = statue_grid_cell(z + kStatueReach);
    if (x0 == x1 && z0 == z1) return &g_objects.statue_grid[z0][x0];
    merge_ready();
    int src = 0;
    g_merge[src].count = 0;
    for (int cz = z0; cz <= z1; cz++)
        for (int cx = x0; cx <= x1; cx++) {
            merge_into(&g_merge[1 - src], &g_merge[src], &g_objects.statue_grid[cz][cx]);
            src = 1 - src;
        }
    return &g_merge[src];
}

namespace {

float length2(const dReal* v) { return float(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

float bike_friction_scale(const Bike* b) {
    if (!(b->assist_flags & kAssistArcade)) return 1.0f;
    float lean = phys_body_lean_angle(b->bodies[kBodyFrame]);
    float t = 4 * std::fabs(lean / std::numbers::pi_v<float>);
    if (t > 1) t = 1;
    return 1 - 0.375f * t;
}

int bike_collide_terrain(Bike* b) {
    PhysWorld* w = b->world;
    const GroundCells* g = g_bike_ground;
    if (!g) return 0;
    float scale = bike_friction_scale(b);
    // Both wheels always: each fills its own contact record.
    int c = contact_wheel_terrain(w, g, &b->wheels[kWheelFront], scale);
    c |= contact_wheel_terrain(w, g, &b->wheels[kWheelRear], scale);
    int e = 0, rider = 0;
    for (const Part& p : kParts) {
        CollisionShape* shape = b->assets.*p.shape;
        if (!shape) continue;
        dBodyID body = b->bodies[p.body];
        int hit = contact_shape_terrain_of_body(w, g, shape, body);
        if (p.bit == kPartFrame)
            c |= hit;
        else
            e |= hit;
        if (p.bit == kPartRider) rider = hit;
    }
    if (rider) {
        dBodyID body = b->bodies[kBodyRider];
        // Lying on its back, still sliding.
        bool upside_down = dBodyGetRotation(body)[5] < 0;
        if (upside_down && length2(dBodyGetLinearVel(body)) > 25 && b->crash_timer < 1 && b->collision_timer >= 0)
            bike_crash_start(b);
    }
    // A fork, the swingarm or the rider on the ground; the frame alone is no mishap.
    if (e && b->mishap == 0) b->mishap = 1;
    return c | e;
}

int bike_collide_none(Bike*) { return 0; }

int bike_collide_object(Bike* b, CollisionShape* shape, dBodyID body, const ShapePose& pose, int mode,
                        int front_end_flag) {
    return bike_collide_object_near(b, shape, body, pose, mode, front_end_flag, ~0u);
}

int bike_collide_object_near(Bike* b, CollisionShape* shape, dBodyID body, const ShapePose& pose, int mode,
                             int front_end_flag, uint32_t near) {
    PhysWorld* w = b->world;
    int front_mode = front_end_flag ? kPairReport : mode;
    int bits = 0;
    // A clear bit stands for a first test that fails: the wheel or part is
    // passed over before its numbers are read.
    if ((near & 1) && contact_wheel_shape(w, shape, body, pose, &b->wheels[kWheelFront], front_mode))
        bits |= kPartFrontWheel;
    if ((near & 2) && contact_wheel_shape(w, shape, body, pose, &b->wheels[kWheelRear], mode)) bits |= kPartRearWheel;
    uint32_t entry = 4;  // the reach record's entries: the two wheels, then the shaped parts
    for (const Part& p : kParts) {
        if ((near & ~(entry - 1)) == 0) break;  // no listed part left
        CollisionShape* part = b->assets.*p.shape;
        if (!part) continue;
        bool listed = near & entry;
        entry <<= 1;
        if (!listed) continue;
        int m = (p.bit == kPartForkUpper || p.bit == kPartForkLower) ? front_mode : mode;
        dBodyID pb = b->bodies[p.body];
        // The shapes' first test, made before the part's rotation is read:
        // most objects are far from most parts.
        if (!shape_within_reach(pose.position, phys_vec(dBodyGetPosition(pb)), part->radius + shape->radius)) continue;
        if (contact_shape_shape(w, part, pb, shape_pose_of_body(pb), shape, body, pose, m)) bits |= p.bit;
    }
    return bits;
}

int bike_collide_object_crash(Bike* b, CollisionShape* shape, dBodyID body, const ShapePose& pose) {
    int bits = bike_collide_object(b, shape, body, pose, kPairJoint, 0);
    if ((bits & kPartRider) && b->crash_timer == 0) {
        const dReal* vr = dBodyGetLinearVel(b->bodies[kBodyRider]);
        dReal rel[3] = {vr[0], vr[1], vr[2]};
        if (body) {
            const dReal* vo = dBodyGetLinearVel(body);
            for (int i = 0; i < 3; i++) rel[i] -= vo[i];
        }
        if (length2(rel) > 400 && b->crash_timer < 1 && b->collision_timer >= 0) bike_crash_start(b);
    }
    return bits;
}

void bike_reach_measure(const Bike* b, BikeReach* r) {
    static_assert(std::size(BikeReach{}.at) == 2 + std::size(kParts));
    r->count = 0;
    for (int w : {kWheelFront, kWheelRear}) {
        const WheelContact& wheel = b->wheels[w];
        r->at[r->count] = phys_vec(dBodyGetPosition(wheel.body));
        r->reach[r->count++] = wheel.tube_radius + wheel.ring_radius;
    }
    for (const Part& p : kParts) {
        const CollisionShape* part = b->assets.*p.shape;
        if (!part) continue;
        r->at[r->count] = phys_vec(dBodyGetPosition(b->bodies[p.body]));
        r->reach[r->count++] = part->radius;
    }
    r->ball_usable = false;  // the ball is made only where it is used (bike_reach_bound)
}

void bike_reach_bound(BikeReach* r) {
    // Around the middle of the first two (a bike's wheels), as wide as the
    // farthest position plus the longest reach (one square root).
    const Vec3f a = r->count > 0 ? r->at[0] : Vec3f{0, 0, 0}, b = r->count > 1 ? r->at[1] : a;
    r->ball[0] = (double(a.x) + b.x) * 0.5;
    r->ball[1] = (double(a.y) + b.y) * 0.5;
    r->ball[2] = (double(a.z) + b.z) * 0.5;
    double far2 = 0, reach = 0;
    bool usable = r->count > 0;
    for (int i = 0; i < r->count; i++) {
        double dx = r->at[i].x - r->ball[0], dy = r->at[i].y - r->ball[1], dz = r->at[i].z - r->ball[2];
        double d2 = dx * dx + dy * dy + dz * dz;
        // Not >= 0: below zero or not a number (the ball would then hold nothing).
        if (!(r->reach[i] >= 0) || !std::isfinite(d2)) usable = false;
        far2 = d2 > far2 ? d2 : far2;
        reach = r->reach[i] > reach ? r->reach[i] : reach;
    }
    r->ball_radius = std::sqrt(far2) + reach;
    r->ball_usable = usable && std::isfinite(r->ball_radius);
}

bool bike_may_meet(const BikeReach& r, Vec3f at, float radius) {
    // Every reach ball lies inside the bike's ball: an object whose ball
    // misses it by the margin misses each, however their single-precision
    // tests round (a relative 2^-20 and 1/64 ft are far beyond it).
    if (r.ball_usable && radius >= 0) {
        double dx = at.x - r.ball[0], dy = at.y - r.ball[1], dz = at.z - r.ball[2];
        double apart = r.ball_radius + radius;
        apart += apart * (1.0 / 1048576) + 1.0 / 64;
        if (dx * dx + dy * dy + dz * dz >= apart * apart) return false;
    }
    return bike_near_entries(r, at, radius) != 0;
}

uint32_t bike_near_entries(const BikeReach& r, Vec3f at, float radius) {
    uint32_t near = 0;
    for (int i = 0; i < r.count; i++)
        if (shape_within_reach(at, r.at[i], r.reach[i] + radius)) near |= 1u << i;
    return near;
}

void bike_collide_world(Bike* b) {
    bike_collide_terrain(b);
    const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
    const DynArray* list = bike_statues_near(float(p[0]), float(p[2]));
    const int32_t* items = vorn_array_items<int32_t>(list);
    if (list->count == 0) return;
    // The statue pass moves no body: the wheels and parts are measured once.
    BikeReach reach;
    bike_reach_measure(b, &reach);
    bike_reach_bound(&reach);
    for (int32_t i = 0; i < list->count; i++) {
        Statue* s = track_statue(items[i]);
        if (!s->shape) continue;
        if (!bike_may_meet(reach, {s->x, s->y, s->z}, s->shape->radius)) continue;
        const float at[3] = {s->x, s->y, s->z};
        // Statues that turn to face the eye collide unrotated.
        ShapePose pose = s->facing_distance != 0 ? shape_pose_identity(at) : shape_pose_of(at, s->orientation);
        if (bike_collide_object_crash(b, s->shape, nullptr, pose)) s->last_contact_tick = g_race.tick;
    }
}

void bike_collide_init() { merge_ready(); }

void bike_collide_reserve(int32_t statues) {
    merge_ready();
    // A union of cell lists never holds more than every statue once.
    for (DynArray& m : g_merge) {
        if (m.capacity >= statues) continue;
        m.count = 0;
        while (m.count < statues) push(&m, 0);
        m.count = 0;
    }
}

void bike_collide_release() {
    if (!g_merge_made) return;
    vorn_array_free(&g_merge[0]);
    vorn_array_free(&g_merge[1]);
    g_merge_made = false;
}
