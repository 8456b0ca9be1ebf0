// Bike against bike: the parts of one bike as objects met by the other, and
// the collision timers that hold a rammer back and protect its victim.
#include "bike/bike_collide.h"
#include "engine/race_state.h"

#include <cmath>
#include <initializer_list>

namespace {

struct PairPart {
    CollisionShape* BikeAssets::*shape;
    int body;
    int bit;
    bool reported_online;  // online, B's front end only reports meeting this part
};

// A's parts in the order they meet B.
constexpr PairPart kPairParts[] = {
    {&BikeAssets::front_wheel_shape, kBodyFrontWheel, kPartFrontWheel, false},
    {&BikeAssets::rear_wheel_shape, kBodyRearWheel, kPartRearWheel, true},
    {&BikeAssets::frame_shape, kBodyFrame, kPartFrame, true},
    {&BikeAssets::fork_upper_shape, kBodyForkUpper, kPartForkUpper, false},
    {&BikeAssets::fork_lower_shape, kBodyForkLower, kPartForkLower, false},
    {&BikeAssets::swingarm_shape, kBodySwingarm, kPartSwingarm, true},
    {&BikeAssets::rider_shape, kBodyRider, kPartRider, true},
};

constexpr int kFrontEnd = kPartFrontWheel | kPartForkLower;

// A bike's shapes and wheel tori all lie within this distance of its frame body.
double bike_reach(const Bike* b) {
    const dReal* f = dBodyGetPosition(b->bodies[kBodyFrame]);
    double reach = 0;
    for (const PairPart& p : kPairParts) {
        const CollisionShape* s = b->assets.*p.shape;
        double r = s ? s->radius : 0;
        if (p.body == kBodyFrontWheel || p.body == kBodyRearWheel) {
            const WheelContact& w = b->wheels[p.body == kBodyFrontWheel ? kWheelFront : kWheelRear];
            r = std::fmax(r, double(w.ring_radius) + w.tube_radius);
        } else if (!s) {
            continue;
        }
        const dReal* q = dBodyGetPosition(b->bodies[p.body]);
        double dx = q[0] - f[0], dy = q[1] - f[1], dz = q[2] - f[2];
        reach = std::fmax(reach, std::sqrt(dx * dx + dy * dy + dz * dz) + r);
    }
    return reach;
}

// The pass being run (0: none); a pass number is never given twice, so a
// bike measured in an earlier pass is measured again.
uint32_t g_pass = 0, g_passes = 0;

double reach_of(Bike* b) {
    if (g_pass == 0) return bike_reach(b);
    if (b->pair_reach_pass != g_pass) {
        b->pair_reach = bike_reach(b);
        b->pair_reach_pass = g_pass;
        const dReal* f = dBodyGetPosition(b->bodies[kBodyFrame]);
        for (int i = 0; i < 3; i++) b->pair_frame[i] = f[i];
    }
    return b->pair_reach;
}

// The entries of b's reach record whose first test in the object test a
// shape of this radius at (single precision) position `at` passes (the two
// wheels' and each shaped part's, the same numbers compared in the same way):
// with none the object test returns 0 and changes nothing. Only in a pass;
// b's parts are measured at its first near meeting in it.
uint32_t near_entries(Bike* b, float radius, Vec3f at) {
    if (b->pair_parts_pass != g_pass) {
        b->pair_parts_pass = g_pass;
        bike_reach_measure(b, &b->pair_parts);
    }
    return bike_near_entries(b->pair_parts, at, radius);
}

// The frame body's position; in a pass, the copy reach_of kept (the pair
// loops read it for every pair, each bike's from a body of its own).
const dReal* frame_of(const Bike* b) {
    return g_pass != 0 && b->pair_reach_pass == g_pass ? b->pair_frame : dBodyGetPosition(b->bodies[kBodyFrame]);
}

float frame_speed2(const Bike* b) { return vec_length2(phys_vec(dBodyGetLinearVel(b->bodies[kBodyFrame]))); }

// The rammer's timer after its front end hit a bike that was moving; the
// victim's protection is only ever deepened, never started.
void rammed(Bike* rammer, Bike* victim) {
    // Squared speeds: the victim's counts from 25 (ft/s)^2 on (truncated
    // to a whole number, which the comparison with 25 leaves unchanged).
    if (victim->crash_timer > 0 || !(frame_speed2(victim) >= 25)) return;
    if (frame_speed2(rammer) >= 100) rammer->collision_timer = std::fmax(rammer->collision_timer, 256.0f);
    if (victim->collision_timer < 0) victim->collision_timer = std::fmin(victim->collision_timer, -640.0f);
}

}  // namespace

void bike_pairs_begin() {
    // Wrapping past 2^32 passes skips 0, the number of no pass.
    if (++g_passes == 0) g_passes = 1;
    g_pass = g_passes;
}

void bike_pairs_end() { g_pass = 0; }

BikePairReach bike_pair_reach(Bike* b) {
    BikePairReach r;
    r.reach = reach_of(b);
    const dReal* f = frame_of(b);
    for (int i = 0; i < 3; i++) r.frame[i] = f[i];
    return r;
}

int bike_collide_bikes(Bike* a, Bike* b, int online) {
    int32_t tick = g_race.tick;
    // Bikes, or parts, that cannot reach each other would fail every bounding
    // test of the part tests below: they are passed over at once.
    const BikePairReach far_b = bike_pair_reach(b);
    if (bike_pair_apart(bike_pair_reach(a), far_b)) return 0;
    const dReal* frame_b = far_b.frame;
    double reach_b = far_b.reach;
    // A bike meeting several others in one tick gets joints only at its first
    // meeting; springs after that keep the physics islands small.
    int mode = a->last_bike_contact_tick == tick || b->last_bike_contact_tick == tick ? kPairSpring : kPairJoint;
    int r = 0, s = 0;
    for (const PairPart& p : kPairParts) {
        CollisionShape* shape = a->assets.*p.shape;
        if (!shape) continue;
        dBodyID body = a->bodies[p.body];
        const dReal* at = dBodyGetPosition(body);
        if (bike_pair_out_of_reach(at, shape->radius, frame_b, reach_b)) continue;
        // In a pass b's parts were measured: a part that fails all their
        // bounding tests is not posed, and those of b's parts it cannot reach
        // are not tried.
        uint32_t near = ~0u;
        if (g_pass != 0 && (near = near_entries(b, shape->radius, phys_vec(at))) == 0) continue;
        int bits = bike_collide_object_near(b, shape, body, shape_pose_of_body(body), mode,
                                            online && p.reported_online, near);
        r |= bits;
        if (bits) s |= p.bit;
    }
    if (r == 0) return 0;

    if (s & r & kFrontEnd) {
        // Head on: both riders that were moving are held back.
        if (frame_speed2(a) >= 100) a->collision_timer = std::fmax(a->collision_timer, 192.0f);
        if (frame_speed2(b) >= 100) b->collision_timer = std::fmax(b->collision_timer, 192.0f);
    } else if (s & kFrontEnd) {
        rammed(a, b);
    } else if (r & kFrontEnd) {
        rammed(b, a);
    }
    // A line ridden through a collision is not credited.
    for (Bike* x : {a, b}) {
        x->last_bike_contact_tick = tick;
        for (int32_t& id : x->held_line_ids) id = 0;
    }
    return r;
}
