// Bike against bike: which contacts push, the collision timers that hold a
// rammer back, and two bikes driven into each other.
#include "bike/bike_collide.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct BikePair : RideFixture {
    std::vector<std::unique_ptr<TestShape>> kept;

    // A ring of spheres on the tyre, as the stock wheel shapes are made.
    CollisionShape* wheel_shape(const WheelContact& w) {
        std::vector<ShapeSphere> s;
        for (int i = 0; i < 12; i++) {
            float a = float(i) * 2 * float(M_PI) / 12;
            s.push_back({0, w.ring_radius * std::cos(a), w.ring_radius * std::sin(a), w.tube_radius, 1, 25000, 2500});
        }
        kept.push_back(std::make_unique<TestShape>(shp(s)));
        return kept.back()->instance();
    }
    // A bike with every part shaped, heading -z at (x, z).
    Bike* shaped_bike(float x, float z, float heading = 0) {
        Bike* b = place_bike(x, z, heading);
        b->assets.front_wheel_shape = wheel_shape(b->wheels[kWheelFront]);
        b->assets.rear_wheel_shape = wheel_shape(b->wheels[kWheelRear]);
        return b;
    }
    static void set_speed(Bike* b, float vz) {
        for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, vz);
    }
    // The gap that puts a's front tyre 0.2 ft into b's rear tyre, b ahead of a.
    static float nose_to_tail(const Bike* a) {
        const BikeInfo& m = a->model;
        float reach = m.front.ring_radius + m.front.tube_radius + m.rear.ring_radius + m.rear.tube_radius;
        return m.rear.position.z - m.front.position.z + reach - 0.2f;
    }
    // The gap that puts a's front tyre 0.2 ft into the front tyre of b, turned about.
    static float nose_to_nose(const Bike* a) {
        const BikeInfo& m = a->model;
        return 2 * (m.front.ring_radius + m.front.tube_radius) - 2 * m.front.position.z - 0.2f;
    }
    // The deepest overlap of any two shape spheres of the two bikes.
    static float deepest_overlap(Bike* a, Bike* b) {
        float worst = 0;
        auto parts = [](Bike* x) {
            BikeAssets& s = x->assets;
            return std::vector<std::pair<CollisionShape*, dBodyID>>{
                {s.front_wheel_shape, x->bodies[kBodyFrontWheel]}, {s.rear_wheel_shape, x->bodies[kBodyRearWheel]},
                {s.frame_shape, x->bodies[kBodyFrame]},           {s.fork_upper_shape, x->bodies[kBodyForkUpper]},
                {s.fork_lower_shape, x->bodies[kBodyForkLower]},  {s.swingarm_shape, x->bodies[kBodySwingarm]},
                {s.rider_shape, x->bodies[kBodyRider]}};
        };
        for (auto [sa, ba] : parts(a))
            for (auto [sb, bb] : parts(b)) {
                shape_move_to_pose(sa, shape_pose_of_body(ba));
                shape_move_to_pose(sb, shape_pose_of_body(bb));
                for (int i = 0; i < sa->count; i++)
                    for (int j = 0; j < sb->count; j++) {
                        const ShapeSphere &p = sa->spheres[i], &q = sb->spheres[j];
                        float d = vec_length(Vec3f{p.x - q.x, p.y - q.y, p.z - q.z});
                        worst = std::fmax(worst, p.radius + q.radius - d);
                    }
            }
        return worst;
    }
};

// The timer rules, one meeting each, the bikes posed nose to tail or nose to nose.
TEST_F(BikePair, TheCollisionTimers) {
    struct Case {
        const char* what;
        float speed_a, speed_b;  // ft/s toward -z
        float timer_b;
        bool head_on;
        float want_a, want_b;
    };
    const Case cases[] = {
        {"ramming a moving bike holds the rammer back", 20, 6, 0, false, 256, 0},
        {"and deepens a victim's protection", 20, 6, -100, false, 256, -640},
        {"a slow rammer is not held back", 8, 6, -100, false, 0, -640},
        {"ramming a standing bike changes no timer", 20, 0, -100, false, 0, -100},
        {"head on both moving riders are held back", 15, -15, 0, true, 192, 192},
        {"head on a standing rider is not", 15, 0, 0, true, 192, 0},
    };
    for (const Case& c : cases) {
        Bike* a = shaped_bike(60, 60);
        Bike* b = c.head_on ? shaped_bike(60, 60 - nose_to_nose(a), float(M_PI)) : shaped_bike(60, 60 - nose_to_tail(a));
        set_speed(a, -c.speed_a);
        set_speed(b, -c.speed_b);
        b->collision_timer = c.timer_b;
        b->held_line_ids[2] = 7;
        int bits = bike_collide_bikes(a, b, 0);
        ASSERT_NE(bits, 0) << c.what;
        EXPECT_EQ(bits & (c.head_on ? kPartFrontWheel : kPartRearWheel), c.head_on ? kPartFrontWheel : kPartRearWheel)
            << c.what;
        EXPECT_EQ(a->collision_timer, c.want_a) << c.what;
        EXPECT_EQ(b->collision_timer, c.want_b) << c.what;
        EXPECT_EQ(b->held_line_ids[2], 0) << c.what;
        EXPECT_EQ(a->last_bike_contact_tick, g_race.tick);
        EXPECT_EQ(b->last_bike_contact_tick, g_race.tick);
        phys_world_empty_contacts(world);
        for (Bike* x : bikes) bike_free(x);
        bikes.clear();
    }
}

// Three bikes touching in one tick: the first pair gets contact joints, a
// later pair with either of them spring forces only.
TEST_F(BikePair, JointsOnlyAtTheFirstMeetingOfATick) {
    Bike* a = shaped_bike(60, 60);
    Bike* b = shaped_bike(60, 60 - nose_to_tail(a));
    Bike* c = shaped_bike(60, 60 - 2 * nose_to_tail(a));
    int before = world->pending_joints;
    ASSERT_NE(bike_collide_bikes(a, b, 0), 0);
    EXPECT_GT(world->pending_joints, before);
    before = world->pending_joints;
    for (dBodyID body : c->bodies) dBodySetForce(body, 0, 0, 0);
    ASSERT_NE(bike_collide_bikes(b, c, 0), 0);
    EXPECT_EQ(world->pending_joints, before) << "springs, no joints";
    const dReal* f = dBodyGetForce(c->bodies[kBodyRearWheel]);
    EXPECT_GT(std::fabs(f[2]), 0) << "the spring pushes";
    // Apart, nothing at all.
    Bike* far = shaped_bike(20, 20);
    EXPECT_EQ(bike_collide_bikes(a, far, 0), 0);
    EXPECT_EQ(far->last_bike_contact_tick, -1);
    phys_world_empty_contacts(world);
}

// Within a pair pass the pair test passes over what cannot touch: a pair
// whose reach balls do not meet (the tick does not call it) and the parts
// that fail every bounding test of the other bike's parts. Neither may lose
// anything: b is moved away from a, from tyres overlapping to beyond the
// reach, in steps of 1/32 ft, ahead, beside, above and turned about, and at
// each step the test in a pass gives what the full test outside one gives
// (bits and joints), and a pair passed over is one the full test leaves
// without a contact, a joint, a timer or a dropped line. A part without a
// shape leaves a gap in the list of the other side's parts tried: b then
// starts where a stands, every part in every other, and is moved out.
TEST_F(BikePair, WhatAPairPassPassesOverWouldTouchNothing) {
    struct Case {
        const char* what;
        float dx, dy, dz;  // the direction b is moved in
        float heading;
        bool unshaped;  // b without a frame shape, a without a lower fork shape
    };
    const Case cases[] = {
        {"ahead", 0, 0, -1, 0, false},
        {"beside", 1, 0, 0, 0, false},
        {"turned about, ahead", 0, 0, -1, float(M_PI), false},
        {"above and ahead", 0, 0.6f, -0.8f, 0, false},
        {"through, beside, parts without shapes", 1, 0, 0, 0, true},
        {"through, above, parts without shapes", 0, 1, 0, 0, true},
        {"through, turned about, ahead, parts without shapes", 0, 0, -1, float(M_PI), true},
    };
    auto fresh = [](Bike* a, Bike* b) {
        for (Bike* x : {a, b}) {
            x->last_bike_contact_tick = -1;
            x->collision_timer = 0;
            x->held_line_ids[1] = 7;
        }
    };
    for (const Case& c : cases) {
        Bike* a = shaped_bike(60, 60);
        float gap = c.unshaped ? 0 : c.heading != 0 ? nose_to_nose(a) : nose_to_tail(a);
        Bike* b = shaped_bike(60, 60 - gap, c.heading);
        set_speed(a, -20);
        set_speed(b, -6);
        CollisionShape* frame = b->assets.frame_shape;
        CollisionShape* fork = a->assets.fork_lower_shape;
        if (c.unshaped) b->assets.frame_shape = a->assets.fork_lower_shape = nullptr;
        int apart = 0, touching = 0;
        for (int step = 0; step < 12 * 32; step++) {
            fresh(a, b);
            int full = bike_collide_bikes(a, b, 0);
            int full_joints = world->pending_joints;
            bool untouched = b->held_line_ids[1] == 7 && a->collision_timer == 0 && b->last_bike_contact_tick == -1;
            phys_world_empty_contacts(world);
            fresh(a, b);
            bike_pairs_begin();
            bool passed_over = bike_pair_apart(bike_pair_reach(a), bike_pair_reach(b));
            int bits = bike_collide_bikes(a, b, 0);
            bike_pairs_end();
            ASSERT_EQ(bits, full) << c.what << " step " << step;
            ASSERT_EQ(world->pending_joints, full_joints) << c.what << " step " << step;
            phys_world_empty_contacts(world);
            touching += full != 0;
            if (passed_over) {
                apart++;
                ASSERT_EQ(full, 0) << c.what << " step " << step;
                ASSERT_EQ(full_joints, 0) << c.what << " step " << step;
                ASSERT_TRUE(untouched) << c.what << " step " << step;
            }
            bike_translate(b, c.dx / 32, c.dy / 32, c.dz / 32);
        }
        EXPECT_GT(touching, 0) << c.what;
        EXPECT_GT(apart, 0) << c.what;
        b->assets.frame_shape = frame;
        a->assets.fork_lower_shape = fork;
        for (Bike* x : bikes) bike_free(x);
        bikes.clear();
    }
    // A bike whose numbers are lost is never passed over.
    Bike* a = shaped_bike(60, 60);
    Bike* b = shaped_bike(20, 20);
    bike_pairs_begin();
    EXPECT_TRUE(bike_pair_apart(bike_pair_reach(a), bike_pair_reach(b)));
    bike_pairs_end();
    dBodySetPosition(b->bodies[kBodyFrame], NAN, 0, 20);
    bike_pairs_begin();
    EXPECT_FALSE(bike_pair_apart(bike_pair_reach(a), bike_pair_reach(b)));
    bike_pairs_end();
}

// Online the remote rider's front end only reports meeting the local bike.
TEST_F(BikePair, OnlineARemoteFrontWheelPushesNothing) {
    Bike* remote = shaped_bike(60, 60);
    Bike* local = shaped_bike(60, 60 - nose_to_tail(remote));
    for (dBodyID body : local->bodies) dBodySetForce(body, 0, 0, 0);
    int before = world->pending_joints;
    int bits = bike_collide_bikes(local, remote, 1);
    EXPECT_EQ(bits & kPartFrontWheel, kPartFrontWheel);
    EXPECT_EQ(world->pending_joints, before);
    const dReal* f = dBodyGetForce(local->bodies[kBodyRearWheel]);
    EXPECT_EQ(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 0);
    // Offline the same meeting pushes (as a first meeting of the tick again).
    local->last_bike_contact_tick = remote->last_bike_contact_tick = -1;
    EXPECT_NE(bike_collide_bikes(local, remote, 0), 0);
    EXPECT_GT(world->pending_joints, before);
    phys_world_empty_contacts(world);
}

// A bike riding into the back of a slower one: they meet, stay out of each
// other, part again, and the rammer is held back while its victim is not.
TEST_F(BikePair, TwoBikesDrivenIntoEachOtherSeparate) {
    g_race.start_tick = 1 << 20;
    Bike* a = shaped_bike(60, 200);
    Bike* b = shaped_bike(60, 200 - nose_to_tail(a) - 6);
    set_speed(a, -20);
    set_speed(b, -6);
    float worst = 0, highest_timer = 0;
    int contact_ticks = 0;
    for (int i = 0; i < 2 * 128; i++) {
        for (Bike* x : {a, b}) {
            bike_set_sit_dab(x, 1);
            bike_collide_world(x);
        }
        // Fastest first, as race control orders the pairs.
        float va = vec_length(body_vel(a->bodies[kBodyFrame])), vb = vec_length(body_vel(b->bodies[kBodyFrame]));
        if (va >= vb ? bike_collide_bikes(a, b, 0) : bike_collide_bikes(b, a, 0)) contact_ticks++;
        phys_world_step(world);
        for (Bike* x : {a, b}) bike_step(x, 1);
        g_race.tick++;
        worst = std::fmax(worst, deepest_overlap(a, b));
        highest_timer = std::fmax(highest_timer, a->collision_timer);
        EXPECT_GE(b->collision_timer, 0);
    }
    EXPECT_GT(contact_ticks, 0);
    EXPECT_LT(worst, 0.3f) << "no part sinks into the other bike";
    EXPECT_GE(highest_timer, 255);
    EXPECT_EQ(b->collision_timer, 0) << "the victim's protection is never started";
    // Parted: the rammer slowed, the victim pushed on.
    EXPECT_LT(body_pos(b->bodies[kBodyFrame]).z, body_pos(a->bodies[kBodyFrame]).z - 2);
    EXPECT_GT(-body_vel(b->bodies[kBodyFrame]).z, 6);
}

}  // namespace
