// The rider's limbs, torso and helmet posed from the bodies: joint placement,
// limb lengths, bone frames and the lean-back, all without GL.
#include "bike/phys_helpers.h"
#include "bike/rider_pose.h"

#include "bike_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_near(Vec3f a, Vec3f b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(TwoBoneSolve, PlacesTheMiddleJoint) {
    struct Case {
        Vec3f target, pole;
        float a, b;
        Vec3f joint;
    };
    const float r2 = std::sqrt(2.0f), h = std::sqrt(1 - 0.95f * 0.95f);
    const Case cases[] = {
        // Reachable: the joint at both lengths, bent toward the pole.
        {{r2, 0, 0}, {0, 5, 0}, 1, 1, {r2 / 2, r2 / 2, 0}},
        {{r2, 0, 0}, {0, 0, -3}, 1, 1, {r2 / 2, 0, -r2 / 2}},
        // Beyond reach: the limb stops at 0.95 (a + b), bent a little.
        {{3, 0, 0}, {0, 5, 0}, 1, 1, {0.95f, h, 0}},
        // Nearer than |a - b|: fully bent back along the line.
        {{0.5f, 0, 0}, {0, 5, 0}, 2, 1, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3f j = ik_two_bone_solve({0, 0, 0}, c.a, c.target, c.b, c.pole);
        expect_near(j, c.joint, 1e-5f);
    }
    // A pole on the limb's line and a target on the root still give a joint at length a.
    for (Vec3f target : {Vec3f{2, 0, 0}, Vec3f{0, 0, 0}}) {
        Vec3f j = ik_two_bone_solve({0, 0, 0}, 1, target, 1, {5, 0, 0});
        EXPECT_TRUE(std::isfinite(j.x) && std::isfinite(j.y) && std::isfinite(j.z));
        EXPECT_NEAR(vec_length(j), 1, 1e-5f);
    }
}

struct Pose : PhysFixture {
    Bike* b = nullptr;
    void SetUp() override {
        PhysFixture::SetUp();
        b = make_bike();
        ASSERT_NE(b, nullptr);
    }
    static void expect_frame(const RiderBonePose& p, int bone) {
        const Vec3f* a = p.axis[bone];
        for (int i = 0; i < 3; i++) EXPECT_NEAR(vec_length(a[i]), 1, 1e-4f) << "bone " << bone;
        EXPECT_NEAR(vec_dot(a[0], a[1]), 0, 1e-4f) << "bone " << bone;
        EXPECT_NEAR(vec_dot(a[1], a[2]), 0, 1e-4f) << "bone " << bone;
        expect_near(vec_cross(a[0], a[1]), a[2], 1e-4f);  // right-handed: no mirrored limb
    }
};

TEST_F(Pose, LimbsReachTheGripsAndPegsWithTheirLengths) {
    const BikeInfo& m = b->model;
    RiderPlacement r = rider_placement(b);
    RiderBonePose p;
    rider_pose_bones(b, r, &p);
    for (int bone = 0; bone < kRiderBones; bone++) expect_frame(p, bone);

    Vec3f feet[2];
    rider_pose_body(b, &feet[0], &feet[1], nullptr, nullptr);
    for (int s = 0; s < 2; s++) {
        const int upper = s ? kBoneRightUpperArm : kBoneLeftUpperArm, fore = s ? kBoneRightForearm : kBoneLeftForearm;
        const int thigh = s ? kBoneRightThigh : kBoneLeftThigh, shin = s ? kBoneRightShin : kBoneLeftShin;
        const Vec3f grip = body_point_world(b->bodies[kBodyForkUpper], m.grips[s]);
        expect_near(p.position[upper], rider_point(r, m.shoulders[s]), 1e-5f);
        expect_near(p.position[thigh], rider_point(r, m.hips[s]), 1e-5f);
        EXPECT_NEAR(vec_length(p.position[fore] - p.position[upper]), m.upper_arm, 1e-4f);
        EXPECT_NEAR(vec_length(p.position[shin] - p.position[thigh]), m.thigh, 1e-4f);
        // The riding pose is within reach: the hands are on the grips, the feet on the pegs.
        EXPECT_NEAR(vec_length(grip - p.position[fore]), m.forearm, 1e-3f);
        EXPECT_NEAR(vec_length(feet[s] - p.position[shin]), m.shin, 1e-3f);
        // Elbows bend down and out, knees forward (the bike rides toward -z).
        const Vec3f forward = -r.axis[2];
        const Vec3f mid_leg = (p.position[thigh] + feet[s]) * 0.5f;
        EXPECT_GT(vec_dot(p.position[shin] - mid_leg, forward), 0.1f);
        const Vec3f mid_arm = (p.position[upper] + grip) * 0.5f;
        EXPECT_GT(vec_dot(p.position[fore] - mid_arm, r.axis[0]) * (s ? 1 : -1), 0.1f) << "elbows out";
        // Each forearm and shin bone turns its rest hand or foot direction onto the limb.
        EXPECT_NEAR(std::fabs(vec_dot(p.axis[fore][0], vec_normalize_or(grip - p.position[fore], {}))), 1, 1e-4f);
        EXPECT_NEAR(vec_dot(p.axis[shin][1], vec_normalize_or(p.position[shin] - feet[s], {})), 1, 1e-4f);
    }
    // The torso from the hip centre toward the shoulders.
    expect_near(p.position[kBoneTorso], rider_point(r, {0, m.hips[0].y, m.hips[0].z}), 1e-5f);
    expect_near(p.axis[kBoneTorso][0], r.axis[0], 1e-5f);
}

TEST_F(Pose, CrashedLegsReachForTheCrashFeet) {
    const BikeInfo& m = b->model;
    b->crash_timer = 512;
    const Vec3f hip = body_point_world(b->bodies[kBodyRider], m.hips[0]);
    b->left_foot = hip + Vec3f{-0.5f, -2.0f, 1.0f};
    b->right_foot = body_point_world(b->bodies[kBodyRider], m.hips[1]) + Vec3f{0.5f, -2.0f, 1.0f};
    RiderPlacement r = rider_placement(b);
    RiderBonePose p;
    rider_pose_legs(b, r, &p);
    EXPECT_NEAR(vec_length(b->left_foot - p.position[kBoneLeftShin]), m.shin, 1e-3f);
    EXPECT_NEAR(vec_length(b->right_foot - p.position[kBoneRightShin]), m.shin, 1e-3f);
    for (int bone : {kBoneLeftShin, kBoneRightShin, kBoneLeftThigh, kBoneRightThigh}) expect_frame(p, bone);
}

TEST_F(Pose, TheHelmetLooksWhereTheBikeGoesWithItsFaceTippedDown) {
    RiderPlacement r = rider_placement(b);
    Vec3f at;
    float slow[9], fast[9], sliding[9];
    r.velocity = -r.axis[2] * 10;  // ft/s forward
    rider_pose_head(b, r, &at, slow);
    expect_near(at, rider_point(r, b->model.head_point), 1e-5f);
    r.velocity = -r.axis[2] * 50;
    rider_pose_head(b, r, &at, fast);
    r.velocity = -r.axis[2] * 20 + r.axis[0] * 10;  // forward and to the right
    rider_pose_head(b, r, &at, sliding);
    for (const float* m : {slow, fast, sliding}) {
        const Vec3f x = {m[0], m[3], m[6]}, y = {m[1], m[4], m[7]}, z = {m[2], m[5], m[8]};
        EXPECT_NEAR(vec_dot(x, y), 0, 1e-4f);
        EXPECT_NEAR(vec_dot(y, z), 0, 1e-4f);
        EXPECT_NEAR(vec_length(z), 1, 1e-4f);
        EXPECT_GT(y.y, 0.5f);                      // upright
        EXPECT_GT(vec_dot(z, r.axis[2]), 0.3f);  // the back of the helmet stays behind
    }
    // The backward axis rises (the face looks at the ground ahead), most at low speed.
    EXPECT_GT(fast[5], 0.2f);
    EXPECT_GT(slow[5], fast[5] + 0.05f);
    // Going to the right, the face turns right: the backward axis to the left.
    EXPECT_LT(sliding[2] * r.axis[0].x + sliding[5] * r.axis[0].y + sliding[8] * r.axis[0].z, -0.05f);
}

TEST_F(Pose, LeanBackTiltsACopyAndKeepsTheLeftHip) {
    const BikeInfo& m = b->model;
    RiderPlacement r = rider_placement(b);
    r.position = r.position + r.axis[2] * 2;  // 2 ft back: far enough from the bars
    EXPECT_EQ(rider_lean_back(b, &r), 0);

    // The rider slid forward until the shoulders come near the grips.
    const dReal* p0 = dBodyGetPosition(b->bodies[kBodyRider]);
    const Vec3f before = {float(p0[0]), float(p0[1]), float(p0[2])};
    const Vec3f grips = body_point_world(b->bodies[kBodyForkUpper], {0, m.grips[0].y, m.grips[0].z});
    RiderPlacement near = rider_placement(b);
    const Vec3f shoulders = rider_point(near, {0, m.shoulders[0].y, m.shoulders[0].z});
    near.position = near.position + (grips - shoulders) * 0.9f;
    const Vec3f hip = rider_point(near, m.hips[0]);
    RiderPlacement tilted = near;
    ASSERT_EQ(rider_lean_back(b, &tilted), 1);
    expect_near(rider_point(tilted, m.hips[0]), hip, 1e-4f);
    EXPECT_GT(vec_dot(tilted.axis[1], near.axis[2]), 0.05f);  // the back leans backward
    EXPECT_NEAR(vec_dot(tilted.axis[1], tilted.axis[2]), 0, 1e-5f);
    // The physics body is untouched.
    expect_near(body_pos(b->bodies[kBodyRider]), before, 0);
}

}  // namespace
