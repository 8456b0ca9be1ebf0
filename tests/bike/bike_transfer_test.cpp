// Moving a bike's state wholesale: turning it, carrying it on, keeping its
// velocities over a world step, and the pose export and import.
#include "bike/bike_transfer.h"
#include "bike/rotation.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// The positions at rest are recorded first, then compared after the turn with a rotation worked
// out by hand, so the test does not lean on the bike's own maths for positions.
TEST_F(PhysFixture, ATurnedBikeKeepsItsJointsAtRest) {
    Bike* b = make_bike();
    const float angle = 2.1f;
    std::array<Vec3f, kBikeBodies> rest;
    for (int i = 0; i < kBikeBodies; i++) rest[size_t(i)] = body_pos(b->bodies[i]);
    bike_rotate(b, 0, 1, 0, angle);
    Quatd want = quat_from_axis_angle({0, 1, 0}, angle);
    for (int i = 0; i < kBikeBodies; i++) {
        Vec3f p = rest[size_t(i)];
        // A turn about the y axis through the world origin, not through the bike: at 2.1 rad the
        // point (0, y, 1) goes to about (0.86, y, -0.50).
        Vec3f turned = {p.x * std::cos(angle) + p.z * std::sin(angle), p.y, -p.x * std::sin(angle) + p.z * std::cos(angle)};
        EXPECT_LT(vec_length(body_pos(b->bodies[i]) - turned), 1e-5f) << "body " << i;
        const dReal* q = dBodyGetQuaternion(b->bodies[i]);
        // Compared component by component, so the sign counts too, although q and -q are the same
        // rotation. The bodies must start unturned for the turn alone to be their whole
        // orientation.
        for (int k = 0; k < 4; k++) EXPECT_NEAR(q[k], want[size_t(k)], 1e-9) << "body " << i;
    }
    // Hinge angles are relative between two bodies, so they stay zero only if all parts turn
    // together.
    for (int j : {kJointFrontAxle, kJointRearAxle, kJointSteering, kJointSwingarm})
        EXPECT_NEAR(dJointGetHingeAngle(b->joints[j]), 0, 1e-9) << "joint " << j;
    EXPECT_NEAR(dJointGetSliderPosition(b->joints[kJointFork]), 0, 1e-9);
}

TEST_F(RideFixture, ALateBikeCarriesOnAndStaysOnTheGround) {
    const float top = 0.75f;
    use_ground(2.0f, step_ground(100, top));
    Bike* b = place_bike(60, 104);
    // The last decoded pose: where it stands, its tyres just clear of the top.
    for (int i = 0; i < kBikeBodies; i++) b->last_positions[i] = body_pos(b->bodies[i]);
    const float ring = b->model.rear.ring_radius;
    const Vec3f rear = b->last_positions[kBodyRearWheel];
    ASSERT_GT(rear.z, 100);
    ASSERT_GT(rear.y - ring, top);
    // The cases share one bike without a reset. That works because each extrapolation starts from
    // last_positions, not from where the case before left the bodies.
    struct Case {
        const char* what;
        Vec3f velocity;
        float k;
        bool held_on_top;  // the rear tyre ends on the surface
    } cases[] = {
        {"on along the top", {0, 0, -16}, 8, false},
        {"down into the top: held at its surface", {0, -8, -8}, 16, true},
        {"off the top: the ground below is far under it", {0, -1, -32}, 4 * (rear.z - 100 + 1), false},
        {"no time", {5, 5, 5}, 0, false},
    };
    for (const Case& c : cases) {
        // Only the frame is given the velocity, yet every body is expected to shift by it: the
        // bike moves as one rigid piece.
        dBodySetLinearVel(b->bodies[kBodyFrame], c.velocity.x, c.velocity.y, c.velocity.z);
        bike_extrapolate(b, c.k);
        // k counts ticks. With 128 ticks a second, 16 ticks at -8 would drop the bike by 1 unless
        // the ground stops it.
        Vec3f off = c.velocity * float(kTick * c.k);
        // The fall ends once the gap under the rear tyre is used up; the forward part of the move
        // is kept in full.
        if (c.held_on_top) off.y = top - (rear.y - ring);
        for (int i = 0; i < kBikeBodies; i++)
            EXPECT_LT(vec_length(body_pos(b->bodies[i]) - (b->last_positions[i] + off)), 1e-4f) << c.what << ", body " << i;
        EXPECT_EQ(vec_length(b->last_positions[kBodyRearWheel] - rear), 0) << "the base stays";
    }
}

TEST_F(RideFixture, KeptVelocitiesComeBackAfterTheWorldStep) {
    Bike* b = place_bike(60, 60);
    run(64);
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 3, -2, -20);
    // A spin on one wheel alone shows up a mix-up between bodies.
    dBodySetAngularVel(b->bodies[kBodyRearWheel], -20, 0, 0);
    std::array<Vec3f, kBikeBodies> v, w;
    for (int i = 0; i < kBikeBodies; i++) {
        v[size_t(i)] = body_vel(b->bodies[i]);
        w[size_t(i)] = phys_vec(dBodyGetAngularVel(b->bodies[i]));
    }
    // Saving has to come before the contacts and the step, which change the velocities.
    bike_save_velocities(b);
    bike_collide_world(b);
    phys_world_step(world);
    // Without a real change here, the restore below would pass even if it did nothing.
    ASSERT_GT(vec_length(body_vel(b->bodies[kBodyFrame]) - v[kBodyFrame]), 0.1f) << "the step changed it";
    bike_restore_velocities(b);
    for (int i = 0; i < kBikeBodies; i++) {
        // Exact equality, since the values are to be put back and not recomputed.
        EXPECT_EQ(vec_length(body_vel(b->bodies[i]) - v[size_t(i)]), 0) << "body " << i;
        EXPECT_EQ(vec_length(phys_vec(dBodyGetAngularVel(b->bodies[i])) - w[size_t(i)]), 0) << "body " << i;
    }
}

TEST_F(RideFixture, APoseMovesFromOneBikeToAnother) {
    Bike* from = place_bike(60, 60);
    Bike* to = place_bike(90, 60);
    bike_set_throttle(from, 0.5f);
    bike_set_clutch(from, 1);
    run(100);
    std::array<float, kBikePoseFloats> pose;
    bike_pose_export(from, pose);
    EXPECT_FLOAT_EQ(pose[49], from->throttle);
    // The pose carries engine speed in turns per minute, the bike in radians per second: 100 rad/s
    // is exported as about 955.
    EXPECT_NEAR(pose[50], from->engine_speed * 60 / (2 * M_PI), 0.01);

    // Read before the import, which overwrites the position that the jump is measured from.
    Vec3f before = body_pos(to->bodies[kBodyFrame]);
    ASSERT_EQ(bike_pose_import(to, pose), 1);
    for (int i = 0; i < kBikeBodies; i++) {
        EXPECT_LT(vec_length(body_pos(to->bodies[i]) - body_pos(from->bodies[i])), 1e-4f) << "body " << i;
        const dReal* qa = dBodyGetQuaternion(from->bodies[i]);
        const dReal* qb = dBodyGetQuaternion(to->bodies[i]);
        for (int k = 0; k < 4; k++) EXPECT_NEAR(qa[k], qb[k], 1e-6) << "body " << i;
    }
    // The jump of one tick as the velocity of the frame.
    Vec3f jump = (body_pos(to->bodies[kBodyFrame]) - before) * 128.0f;
    // A move of 0.5 within one tick gives a velocity of 64.
    EXPECT_LT(vec_length(body_vel(to->bodies[kBodyFrame]) - jump), 1e-2f);
    EXPECT_FLOAT_EQ(to->throttle, 0.5f);
    EXPECT_NEAR(to->engine_speed, from->engine_speed, 1e-3);

    // Nothing that is not a number, and no quaternion of no length.
    Vec3f now = body_pos(to->bodies[kBodyFrame]);
    std::array<float, kBikePoseFloats> bad = pose;
    bad[1] = NAN;
    EXPECT_EQ(bike_pose_import(to, bad), 0);
    bad = pose;
    // Each body takes seven floats, the last four being its quaternion.
    for (int k = 3; k < 7; k++) bad[size_t(7 * kBodyRider + k)] = 0;
    EXPECT_EQ(bike_pose_import(to, bad), 0);
    // Neither refused pose has moved the frame.
    EXPECT_EQ(vec_length(body_pos(to->bodies[kBodyFrame]) - now), 0);

    // A crashed bike takes no throttle.
    to->crash_timer = 100;
    ASSERT_EQ(bike_pose_import(to, pose), 1);
    // The pose still asks for 0.5 and is accepted, but the running crash timer forces the throttle
    // to zero.
    EXPECT_EQ(to->throttle, 0);
}

}  // namespace
