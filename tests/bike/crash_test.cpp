// Crashes: what throws the rider, the crash run from the throw to the
// re-mount, and the free feet.
#include "bike/bike_crash.h"
#include "bike/rider_pose.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Crash : RideFixture {
    // The rider body given a velocity, the frame still; the velocity ring as
    // it would be four ticks ago.
    static void throw_rider(Bike* b, Vec3f velocity, Vec3f four_ticks_ago) {
        dJointAttach(b->joints[kJointRider], nullptr, nullptr);  // so the joint cannot undo it
        dBodySetLinearVel(b->bodies[kBodyRider], velocity.x, velocity.y, velocity.z);
        b->rider_velocity_ring[g_race.tick & 3] = four_ticks_ago;
    }
    static bool rider_attached(const Bike* b) {
        dJointID j = b->joints[kJointRider];
        return dJointGetBody(j, 0) == b->bodies[kBodyRider] && dJointGetBody(j, 1) == b->bodies[kBodyFrame];
    }
};

TEST_F(Crash, TheTestsThrowTheRiderPastTheirLimits) {
    struct Case {
        const char* what;
        Vec3f velocity, four_ticks_ago;
        float collision_timer;
        bool crashes;
    };
    const Case cases[] = {
        {"30 ft/s off the frame", {30, 0, 0}, {30, 0, 0}, 0, false},
        {"32 ft/s off the frame", {0, 0, 32}, {0, 0, 32}, 0, true},
        {"42 ft/s change in four ticks", {20, 0, 0}, {-22, 0, 0}, 0, false},
        {"43 ft/s change in four ticks", {20, 0, 0}, {-23, 0, 0}, 0, true},
        {"free fall reads nothing", {0, -4, 0}, {0, -4 + 32 * 4.0f / 128, 0}, 0, false},
        {"protected by a negative collision timer", {0, 0, 60}, {0, 0, -60}, -1, false},
        {"a positive collision timer protects nothing", {0, 0, 60}, {0, 0, 60}, 5, true},
    };
    for (const Case& c : cases) {
        Bike* b = place_bike(60, 60);
        throw_rider(b, c.velocity, c.four_ticks_ago);
        b->collision_timer = c.collision_timer;
        bike_crash_test_velocity(b);
        EXPECT_EQ(b->crash_timer, c.crashes ? kCrashTicks : 0) << c.what;
        bike_free(b);
        bikes.clear();
    }
}

// The whole run: a rider thrown off at speed slides, comes to rest, is pulled
// back onto the seat and rides away again.
TEST_F(Crash, ACrashedRiderGetsBackOnAndRidesAway) {
    g_race.start_tick = 1 << 20;
    Bike* b = place_bike(60, 40);
    bike_set_sit_dab(b, 1);
    run(128);
    // Thrown forward and to the side at 25 ft/s.
    bike_crash_start(b);
    dBodySetLinearVel(b->bodies[kBodyRider], 8, 6, -23);
    ASSERT_EQ(b->crash_timer, kCrashTicks);
    EXPECT_FALSE(rider_attached(b));
    bike_set_throttle(b, 1);
    EXPECT_EQ(b->throttle, 0) << "no throttle while crashed";

    int held = 0, ticks = 0;
    float lowest_foot = INFINITY, farthest_foot = 0;
    const float leg = b->model.thigh + b->model.shin;
    while (b->crash_timer > 0 && ticks < 30 * 128) {
        int before = b->crash_timer;
        bike_set_sit_dab(b, 1);  // the controls as the rider holds them: refused
        tick();
        ticks++;
        if (b->crash_timer == kCrashTicks) held++;
        // The timer never climbs back, and only ever steps down by one.
        ASSERT_LE(b->crash_timer, before);
        ASSERT_GE(b->crash_timer, before - 1);
        for (int side = 0; side < 2; side++) {
            Vec3f foot = side ? b->right_foot : b->left_foot;
            Vec3f hip = body_point_world(b->bodies[kBodyRider], b->model.hips[side]);
            lowest_foot = std::fmin(lowest_foot, foot.y - ground_height(g_bike_ground, foot.x, foot.z));
            farthest_foot = std::fmax(farthest_foot, vec_length(foot - hip));
        }
    }
    EXPECT_GT(held, 16) << "the timer waits while the rider slides";
    ASSERT_EQ(b->crash_timer, 0) << "the crash ends";
    EXPECT_LT(ticks, 12 * 128);
    EXPECT_TRUE(rider_attached(b));
    EXPECT_GE(lowest_foot, 0.25f - 1e-3f) << "feet stop on the ground";
    // Within a leg's reach; the plane below the hips, applied after the
    // reach, may push a foot out by a little.
    EXPECT_LE(farthest_foot, leg * 1.05f) << "feet stay within a leg's reach";
    // Seated at its rest place on the frame.
    Vec3f seat = body_point_world(b->bodies[kBodyFrame], b->model.rider_position - b->model.frame_position);
    EXPECT_LT(vec_length(body_pos(b->bodies[kBodyRider]) - seat), 1e-3f);

    // Ridable again: the controls act, the bike gets up and rides off.
    Vec3f start = body_pos(b->bodies[kBodyFrame]);
    bike_set_clutch(b, 1);
    for (int i = 0; i < 4 * 128; i++) {
        bike_set_sit_dab(b, 1);
        if (i > 2 * 128) bike_set_throttle(b, 0.5f);
        tick();
    }
    EXPECT_GT(b->throttle, 0);
    EXPECT_GT(vec_length(body_pos(b->bodies[kBodyFrame]) - start), 10.0f);
    EXPECT_EQ(b->crash_timer, 0);
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    EXPECT_GT(r[5], 0.8) << "on its wheels";
}

// A rider who keeps sliding keeps the timer at the crash: the re-mount waits.
TEST_F(Crash, ASlidingRiderHoldsTheTimer) {
    Bike* b = place_bike(60, 60);
    bike_crash_start(b);
    for (int i = 0; i < 64; i++) {
        dBodySetLinearVel(b->bodies[kBodyRider], 0, 0, -2);
        bike_crash_step(b);
        ASSERT_EQ(b->crash_timer, kCrashTicks);
    }
    dBodySetLinearVel(b->bodies[kBodyRider], 0, 0, -1.99);
    bike_crash_step(b);
    EXPECT_EQ(b->crash_timer, kCrashTicks - 1);
    phys_world_empty_contacts(world);
}

TEST_F(Crash, TheFeet) {
    Bike* b = place_bike(60, 60);
    bike_crash_start(b);
    // Where the riding pose had them, moving with the rider.
    Vec3f pegs[2] = {body_point_world(b->bodies[kBodyFrame], b->model.pegs[0]),
                     body_point_world(b->bodies[kBodyFrame], b->model.pegs[1])};
    EXPECT_LT(vec_length(b->left_foot - pegs[0]), 1e-5f);
    EXPECT_LT(vec_length(b->right_foot - pegs[1]), 1e-5f);

    // A foot dropped below the ground is put 0.25 ft above it, at rest (the
    // rider lying low, so that the ground lies within a leg of the hips).
    dBodyID rider = b->bodies[kBodyRider];
    Vec3f at = body_pos(rider);
    dBodySetPosition(rider, at.x, ground_height(g_bike_ground, at.x, at.z) + 2.5, at.z);
    b->left_foot = body_point_world(rider, b->model.hips[0]);
    float ground = ground_height(g_bike_ground, b->left_foot.x, b->left_foot.z);
    b->left_foot.y = ground - 1;
    b->left_foot_velocity = {0, -10, 0};
    b->dab = 0.5f;
    rider_feet_step(b);
    EXPECT_FLOAT_EQ(b->left_foot.y, ground + 0.25f);
    EXPECT_FLOAT_EQ(b->dab, 0.5f - 4.0f / 128);

    // A foot flung away comes back to a leg's reach of its hip, taking the
    // body's speed along the leg; a foot above the plane is put onto it.
    Vec3f hip = body_point_world(rider, b->model.hips[1]);
    dBodySetLinearVel(rider, 1, 2, 3);
    Vec3f foot = hip + Vec3f{0, 0, 20}, velocity = {5, 5, 5};
    rider_foot_limit_reach(rider, 3, hip, &foot, &velocity);
    EXPECT_NEAR(vec_length(foot - hip), 3, 1e-5f);
    EXPECT_NEAR(velocity.z, 3, 1e-5f);
    EXPECT_EQ(velocity.x, 5);
    foot = hip + Vec3f{0, 0.5f, 0};
    velocity = {5, 5, 5};
    rider_foot_limit_plane(rider, {0, -1, 0}, hip + Vec3f{0, -1, 0}, &foot, &velocity);
    EXPECT_NEAR(foot.y, hip.y - 1, 1e-5f);
    EXPECT_NEAR(velocity.y, 2, 1e-5f);
    EXPECT_EQ(velocity.z, 5);
    // Within reach and below the plane nothing moves.
    Vec3f inside = hip + Vec3f{0, -2, 0};
    foot = inside;
    rider_foot_limit_reach(rider, 3, hip, &foot, &velocity);
    rider_foot_limit_plane(rider, {0, -1, 0}, hip + Vec3f{0, -1, 0}, &foot, &velocity);
    EXPECT_EQ(foot.y, inside.y);
}

// From 319 down the foot on the high side steps up to its peg.
TEST_F(Crash, TheHighFootGoesToItsPeg) {
    Bike* b = place_bike(60, 60);
    bike_crash_start(b);
    b->crash_timer = kFootToPeg;
    b->right_foot = body_point_world(b->bodies[kBodyFrame], b->model.pegs[1]) + Vec3f{0.5f, -1, 2};
    bike_crash_remount(b);
    float speed = vec_length(b->right_foot_velocity);
    EXPECT_NEAR(speed, 4, 1e-4f);
    Vec3f target = body_point_world(b->bodies[kBodyFrame], b->model.pegs[1] + Vec3f{0, 3, 1});
    EXPECT_GT(vec_dot(b->right_foot_velocity, target - b->right_foot), 0.99f * speed * vec_length(target - b->right_foot));
    phys_world_empty_contacts(world);
}

}  // namespace
