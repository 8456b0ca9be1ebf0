/*
 * Works out where the rider's feet are in the world. They start at the frame's pegs, are pulled
 * toward ground targets by the dab, and last toward the bike's stored crash feet; each stage
 * blends over the one before, so their order matters. Bodies are only read, and ground heights
 * come from the shared g_bike_ground.
 */
#include "bike/rider_pose.h"

#include "bike/bike_ground.h"
#include "bike/phys_helpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The speed at which a planted foot has moved fully forward (ft/s).
constexpr float kDabSpeed = 15;

}  // namespace

Vec3f body_point_world(dBodyID body, Vec3f p) {
    dVector3 out;
    dBodyGetRelPointPos(body, p.x, p.y, p.z, out);
    return phys_vec(out);
}

Vec3f body_vector_world(dBodyID body, Vec3f v) {
    dVector3 out;
    dBodyVectorToWorld(body, v.x, v.y, v.z, out);
    return phys_vec(out);
}

void rider_pose_body(const Bike* b, Vec3f* left_foot, Vec3f* right_foot, float* left_weight, float* right_weight) {
    const BikeInfo& m = b->model;
    dBodyID frame = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    int32_t t = b->crash_timer;
    Vec3f peg[2] = {m.pegs[0], m.pegs[1]};
    if (t > 0) {
        // Early in a crash the feet are lifted, pulled back and apart; the
        // offsets shrink again once the timer falls below 128.
        float c = phys_clamp(float(t), 1, 128) / 128;
        // At a timer of 64, c is 0.5: the spread is already 0 while the lift is still the full
        // 1.75 ft.
        float a = 0.5f * phys_clamp(2 * (c - 0.5f), 0, 1);
        float lift = 1.75f * phys_clamp(2 * c, 0, 1);
        float back = phys_clamp(c * 4 / 3, 0, 1);
        peg[0] = peg[0] + Vec3f{-a, lift, back};
        peg[1] = peg[1] + Vec3f{a, lift, back};
    }
    Vec3f foot[2] = {body_point_world(frame, peg[0]), body_point_world(frame, peg[1])};
    float weight[2] = {0, 0};

    float dab = b->dab;
    // From 128 on the crash blend below takes the feet over completely, so planting them would
    // have no effect.
    if (dab != 0 && t <= 127) {
        Vec3f hip_l = body_point_world(rider, m.hips[0]), hip_r = body_point_world(rider, m.hips[1]);
        Vec3f across = hip_r - hip_l;
        Vec3f forward = -body_vector_world(frame, {0, 0, 1});
        float k = 1 - dab;
        float lean = phys_body_lean_angle(frame);
        float s = phys_clamp(vec_dot(forward, phys_vec(dBodyGetLinearVel(frame))) / kDabSpeed, 0, 1);
        float q = phys_clamp(std::fabs(lean) * 4 / kPi, 0, 1);
        // At full q the feet trail by 0.625 ft at rest, are level at 3 ft/s and lead by 2.5 ft
        // from kDabSpeed on.
        Vec3f shift = forward * ((s * 1.25f - 0.25f) * q * 2.5f);
        auto plant = [&](int side, Vec3f at, float w) {
            Vec3f target = {at.x, ground_height(g_bike_ground, at.x, at.z) + 0.125f, at.z};
            foot[side] = foot[side] + (target - foot[side]) * w;
            weight[side] = w;
        };
        // Within 0.1 rad of upright both feet are planted. The clamp is at 1 throughout this
        // branch, so the weight equals dab. The target moves from half a hip width outside the hip
        // to right below it as q reaches 1.
        if (lean > -0.1f) plant(0, hip_l + across * (0.5f * q - 0.5f) + shift, 1 - phys_clamp((lean + 0.5f) * 2.5f, 0, 1) * k);
        if (lean < 0.1f) plant(1, hip_r + across * (0.5f - 0.5f * q) + shift, 1 - phys_clamp((0.5f - lean) * 2.5f, 0, 1) * k);
    }
    if (t > 0) {
        // The crash feet rule fully from 128 up, by half at 96 and by 1/128 from 64 down.
        float g = phys_clamp(float(2 * t - 128), 1, 128) / 128;
        foot[0] = foot[0] + (b->left_foot - foot[0]) * g;
        foot[1] = foot[1] + (b->right_foot - foot[1]) * g;
        weight[0] = weight[1] = 1;
    }
    *left_foot = foot[0];
    *right_foot = foot[1];
    if (left_weight) *left_weight = weight[0];
    if (right_weight) *right_weight = weight[1];
}
