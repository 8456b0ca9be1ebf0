#include "bike/bike_step.h"

#include "bike/bike_crash.h"
#include "bike/dab_assist.h"
#include "bike/drivetrain.h"
#include "bike/phys_helpers.h"
#include "bike/steering.h"
#include "bike/suspension.h"
#include "engine/race_state.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSlowSpeed = 5;  // ft/s

bool crashed(const Bike* b) { return b->crash_timer > 0; }

void mishap_test(Bike* b) {
    if (b->mishap != 0) return;
    // Nearly stopped more than 2 s after the start.
    if (!(g_race.start_tick * kTick + 2 < g_race.tick * kTick)) return;
    if (vec_length2(phys_vec(dBodyGetLinearVel(b->bodies[kBodyFrame]))) < kSlowSpeed * kSlowSpeed) b->mishap = 1;
}

void clear_forces(Bike* b) {
    for (dBodyID body : b->bodies) {
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }
}

void timers_step(Bike* b) {
    float& c = b->collision_timer;
    // A timer that is not finite would never run out, and a landing factor
    // that is not finite would never decay back to 1.
    if (!std::isfinite(c)) c = 0;
    if (!std::isfinite(b->landing_factor)) b->landing_factor = 1;
    c = c > 1 ? c - 1 : (c < -1 ? c + 1 : 0);
}

// Walking the bike backwards, or holding a stopped bike with a foot down.
void stopped_bike_helpers(Bike* b) {
    dBodyID frame = b->bodies[kBodyFrame];
    Vec3f v = phys_vec(dBodyGetLinearVel(frame));
    float v2 = vec_length2(v);
    int32_t tick = g_race.tick;
    if (b->back_up > 0 && v2 < kSlowSpeed * kSlowSpeed) {
        float push = (1 - std::cos(float(tick & 127) * 2 * kPi / 127)) / 2;
        int32_t first_push = (g_race.start_tick + 128) & ~127;
        if (tick < first_push && (tick & 384) != 0) push = 0;
        b->sit_dab = crashed(b) ? 0 : 1;
        const dReal* r = dBodyGetRotation(frame);
        Vec3f back = {float(r[2]), float(r[6]), float(r[10])};
        phys_push_velocity_toward(frame, 2000, back * (4 * push));
        phys_amotor_for_tick(b->world, frame, 0, {0, 1, 0}, -b->steer * push * kPi / 2, 2000);
        return;
    }
    if (!(b->assist_flags & kAssistDabWhenStopped)) return;
    float vmax = b->assists.max_dab_speed;
    if (b->collision_timer <= -512) vmax = std::fmax(vmax, 75.0f);
    bool idle = b->throttle == 0 || b->clutch == 0;
    if (v2 <= vmax * vmax && (idle || v2 < kSlowSpeed * kSlowSpeed || std::fabs(phys_body_lean_angle(frame)) > kPi / 16)) {
        float want = phys_clamp((std::sqrt(v2) - vmax) / (0 - vmax), 0, 1);
        b->sit_dab = crashed(b) ? 0 : phys_clamp(std::fmax(want, b->sit_dab), 0, 1);
        if (v2 < kSlowSpeed * kSlowSpeed && idle && b->wheels[kWheelFront].depth > 0 && b->wheels[kWheelRear].depth > 0) {
            b->front_brake = b->rear_brake = 1;
            phys_push_velocity_toward(frame, 1000, {0, 0, 0});
        }
    }
}

// The position of one of the bike's bodies from at (read once for the
// bodies in order); any other body's (a joint holds none) from the library.
Vec3f position_of(const Bike* b, const Vec3f at[kBikeBodies], dBodyID body) {
    for (int k = 0; k < kBikeBodies; k++)
        if (b->bodies[k] == body) return at[k];
    return phys_vec(dBodyGetPosition(body));
}

}  // namespace

void bike_balance_joint_forces(Bike* b) {
    if (g_race.tick <= 1 || b->crash_timer >= 1) return;
    // Every joint joins two of the bike's bodies: their positions are read once.
    Vec3f at[kBikeBodies];
    for (int k = 0; k < kBikeBodies; k++) at[k] = phys_vec(dBodyGetPosition(b->bodies[k]));
    dBodyID frame = b->bodies[kBodyFrame];
    Vec3f p = at[kBodyFrame];
    Vec3f f = {0, 0, 0}, t = {0, 0, 0};
    for (int i = 0; i < kBikeJoints; i++) {
        dJointID j = b->joints[i];
        dBodyID b1 = dJointGetBody(j, 0), b2 = dJointGetBody(j, 1);
        if (!b1 || !b2) return;
        const dJointFeedback& fb = b->joint_feedback[i];
        Vec3f f1 = phys_vec(fb.f1), f2 = phys_vec(fb.f2);
        Vec3f p1 = position_of(b, at, b1), p2 = position_of(b, at, b2);
        f = f + f1 + f2;
        t = t + phys_vec(fb.t1) + phys_vec(fb.t2) + vec_cross(p1 - p, f1) + vec_cross(p2 - p, f2);
    }
    phys_add_force(frame, -f);
    phys_add_torque(frame, -t);
}

void bike_step(Bike* b, int simulate) {
    mishap_test(b);
    if (!simulate) {
        clear_forces(b);
        return;
    }
    timers_step(b);
    bike_crash_test_velocity(b);
    bike_crash_step(b);

    // The helpers below may change these for this tick only.
    float sit_dab = b->sit_dab, front_brake = b->front_brake, rear_brake = b->rear_brake;
    stopped_bike_helpers(b);
    bike_rider_springs(b);
    bike_fork_force(b);
    bike_shock_force(b);
    if (b->assist_flags & kAssistArcade)
        bike_steer_arcade(b);
    else
        bike_steer_normal(b);
    bike_drivetrain_step(b);
    bike_steering_damping(b, b->assists.steering_damping);
    bike_balance_joint_forces(b);
    bike_dab_assist(b);
    b->sit_dab = sit_dab;
    b->front_brake = front_brake;
    b->rear_brake = rear_brake;

    rider_feet_step(b);
    b->rider_velocity_ring[g_race.tick & 3] = phys_vec(dBodyGetLinearVel(b->bodies[kBodyRider]));
}
