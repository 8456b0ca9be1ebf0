/*
 * Decides when a rider comes off, moves the loose rider and feet, and brings the rider back to the
 * seat. A velocity test starts a crash, which detaches the rider's joint and gives the feet
 * positions and velocities of their own; the crash step then either tethers a sliding rider or
 * counts down. Control turns on crash_timer: the pull to the seat begins once it has dropped below
 * kCrashTicks, and at 0 the rider is joined to the frame again. The feet are stepped separately.
 */
#include "bike/bike_crash.h"

#include "bike/bike_ground.h"
#include "bike/phys_helpers.h"
#include "bike/rider_pose.h"
#include "bike/shape_contact.h"
#include "engine/race_state.h"

#include <cmath>

namespace {

constexpr float kDt = float(kTick);
// Squared limits of the crash tests: 31 ft/s against the frame; 1376 ft/s^2.
constexpr float kSeparation2 = 961;
// 43 * 32 = 1376 ft/s^2, squared so that the test needs no root.
constexpr float kAcceleration2 = 1893376;
// The rider slides while faster than this (squared, ft/s).
constexpr float kSliding2 = 4;

Vec3f point_velocity(dBodyID body, Vec3f p) {
    dVector3 v;
    dBodyGetPointVel(body, p.x, p.y, p.z, v);
    return phys_vec(v);
}

// Both sphere sets of the rider against one part of the bike.
void rider_shape_contact(Bike* b, CollisionShape* part, int body) {
    CollisionShape* rider = b->assets.rider_shape;
    if (!part || !rider) return;
    dBodyID pb = b->bodies[body], rb = b->bodies[kBodyRider];
    contact_shape_shape(b->world, part, pb, shape_pose_of_body(pb), rider, rb, shape_pose_of_body(rb), kPairJoint);
}

// While the rider slides: held to the bars by the hands, and (until it first
// slows down) by the hips to a point 10 ft behind the bars.
void slide_tethers(Bike* b) {
    const BikeInfo& m = b->model;
    PhysWorld* w = b->world;
    dBodyID rider = b->bodies[kBodyRider], fork = b->bodies[kBodyForkUpper];
    float arm = (m.forearm + m.upper_arm) * 0.875f;
    phys_tether(w, rider, m.shoulders[0], fork, m.grips[0], arm);
    phys_tether(w, rider, m.shoulders[1], fork, m.grips[1], arm);
    // bike_crash_step only lowers the timer, so a rider who speeds up again after slowing down
    // gets the hand tethers without this one.
    if (b->crash_timer == kCrashTicks)
        phys_tether(w, rider, {0, m.hips[0].y, m.hips[0].z}, fork, {0, m.grips[0].y, m.grips[0].z + 10}, 8);
    rider_shape_contact(b, b->assets.frame_shape, kBodyFrame);
    rider_shape_contact(b, b->assets.fork_upper_shape, kBodyForkUpper);
}

void foot_step(Bike* b, Vec3f* position, Vec3f* velocity, Vec3f hip_local, Vec3f plane_point, Vec3f down) {
    const BikeInfo& m = b->model;
    dBodyID rider = b->bodies[kBodyRider];
    *position = *position + *velocity * kDt;
    Vec3f hip = body_point_world(rider, hip_local);
    velocity->y -= 32 * kDt;
    float ground = ground_height(g_bike_ground, position->x, position->z) + 0.25f;
    if (position->y < ground) {
        position->y = ground;
        *velocity = {0, 0, 0};
    }
    *velocity = *velocity * 0.9375f;
    // The plane limit comes last, so where the two limits disagree the foot ends up on the right
    // side of the plane.
    rider_foot_limit_reach(rider, m.thigh + m.shin, hip, position, velocity);
    rider_foot_limit_plane(rider, down, plane_point, position, velocity);
    // A foot that lost its numbers (a blown-up rider) waits at its hip.
    if (!phys_finite(*position) || !phys_finite(*velocity)) {
        *position = phys_finite(hip) ? hip : Vec3f{0, 0, 0};
        *velocity = {0, 0, 0};
    }
}

}  // namespace

void bike_rider_foot_points(const Bike* b, Vec3f feet[2]) { rider_pose_body(b, &feet[0], &feet[1], nullptr, nullptr); }

void bike_crash_release(Bike* b) {
    // Attaching to no bodies leaves the joint in existence, so bike_rider_seat can attach it again
    // later.
    dJointAttach(b->joints[kJointRider], nullptr, nullptr);
    Vec3f feet[2];
    bike_rider_foot_points(b, feet);
    dBodyID rider = b->bodies[kBodyRider];
    b->left_foot = feet[0];
    b->left_foot_velocity = point_velocity(rider, feet[0]);
    b->right_foot = feet[1];
    b->right_foot_velocity = point_velocity(rider, feet[1]);
}

void bike_crash_start(Bike* b) {
    bike_crash_release(b);
    b->crash_timer = kCrashTicks;
}

void bike_crash_test_velocity(Bike* b) {
    if (b->crash_timer != 0 || b->collision_timer < 0) return;
    dBodyID rider = b->bodies[kBodyRider];
    Vec3f p = phys_vec(dBodyGetPosition(rider));
    Vec3f v = phys_vec(dBodyGetLinearVel(rider));
    // The frame's velocity is taken at the rider's position, so a bike that turns with its rider
    // on it shows no separation.
    Vec3f rel = v - point_velocity(b->bodies[kBodyFrame], p);
    // 0.25 / kDt divides by the length of four ticks, and adding 32 cancels gravity: free fall
    // comes to 0, a rider at rest to 32.
    Vec3f a = (v - b->rider_velocity_ring[g_race.tick & 3]) * (0.25f / kDt) + Vec3f{0, 32, 0};
    if (vec_length2(rel) > kSeparation2 || vec_length2(a) > kAcceleration2) bike_crash_start(b);
}

void bike_crash_step(Bike* b) {
    if (b->crash_timer <= 0) return;
    dBodyID rider = b->bodies[kBodyRider];
    if (vec_length2(phys_vec(dBodyGetLinearVel(rider))) >= kSliding2)
        slide_tethers(b);
    else
        b->crash_timer--;
    if (b->crash_timer < kCrashTicks) bike_crash_remount(b);
    if (b->crash_timer == 0) bike_rider_seat(b);
}

void bike_crash_remount(Bike* b) {
    const BikeInfo& m = b->model;
    dBodyID frame = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    // The full 5 ft at 512, half at 320 ((320 - 128) / 384 = 0.5, so 2.5 ft), and 0 from 128 down.
    float g = phys_clamp(float(b->crash_timer - 128) / 384, 0, 1);
    float length = 5 * g;
    Vec3f seat = m.rider_position - m.frame_position;
    // The two raised points bring the rider upright as well.
    phys_tether(b->world, rider, {0, 0, 0}, frame, seat, length);
    phys_tether(b->world, rider, {-5, 10, 0}, frame, seat + Vec3f{-5, 10, 0}, length);
    phys_tether(b->world, rider, {5, 10, 0}, frame, seat + Vec3f{5, 10, 0}, length);

    if (b->crash_timer > kFootToPeg) return;
    float lean = phys_body_lean_angle(frame);
    // Peg 0 belongs with the left foot and peg 1 with the right; the picks of foot and velocity
    // below follow the same sign of lean.
    const Vec3f& peg = m.pegs[lean < 0 ? 0 : 1];
    Vec3f target = body_point_world(frame, {peg.x, peg.y + 3, peg.z + 1});
    Vec3f& foot = lean >= 0 ? b->right_foot : b->left_foot;
    Vec3f& velocity = lean >= 0 ? b->right_foot_velocity : b->left_foot_velocity;
    Vec3f d = (target - foot) * 32;
    float dd = vec_length2(d);
    if (!(dd > 0)) return;  // there already (or no numbers to go by)
    // Beyond 1/32 ft the vector is cut to unit length for a steady 4 ft/s; nearer, the speed falls
    // with the distance, to 2 ft/s at 1/64 ft.
    if (dd > 1) d = d * (1 / std::sqrt(dd));
    velocity = d * 4;
}

void rider_feet_step(Bike* b) {
    b->dab = std::fmax(0.0f, b->dab - 4 * kDt);
    if (b->crash_timer <= 0) return;
    const BikeInfo& m = b->model;
    dBodyID rider = b->bodies[kBodyRider];
    Vec3f down = body_vector_world(rider, {0, -1, 0});
    // One plane for both feet: the hips differ only across the body.
    Vec3f plane_point = body_point_world(rider, m.hips[0]) + down;
    foot_step(b, &b->left_foot, &b->left_foot_velocity, m.hips[0], plane_point, down);
    foot_step(b, &b->right_foot, &b->right_foot_velocity, m.hips[1], plane_point, down);
}

void rider_foot_limit_reach(dBodyID body, float length, Vec3f hip, Vec3f* position, Vec3f* velocity) {
    Vec3f d = *position - hip;
    float dd = vec_length2(d);
    // Written as negations so that NaN leaves the foot alone here; foot_step deals with it
    // afterwards.
    if (!(dd >= length * length) || !(dd > 0)) return;
    Vec3f u = d * (1 / std::sqrt(dd));
    *position = hip + u * length;
    Vec3f bv = point_velocity(body, *position);
    *velocity = *velocity + u * (vec_dot(bv, u) - vec_dot(*velocity, u));
}

void rider_foot_limit_plane(dBodyID body, Vec3f axis, Vec3f point, Vec3f* position, Vec3f* velocity) {
    // The axis must have unit length: s is then the signed distance in feet, and at s = -0.5 the
    // foot moves 0.5 ft along it.
    float s = vec_dot(*position - point, axis);
    if (!(s < 0)) return;
    *position = *position - axis * s;
    Vec3f bv = point_velocity(body, *position);
    *velocity = *velocity + axis * (vec_dot(bv, axis) - vec_dot(*velocity, axis));
}
