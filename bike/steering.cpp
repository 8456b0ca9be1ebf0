/*
 * Turns the steer input and the bike's motion into torques about the fork axis, put on the front
 * wheel with the opposite torque on the frame. The arcade routine drives the lean itself with a
 * motor and aims the wheel by a servo. The normal one adds a direct command to a stabilising
 * torque and clamps the sum to limits that a slip limiter can shift. Both do nothing while
 * crash_timer is above 0. landing_factor carries over between calls: it is reloaded while the
 * front wheel is light or barely turning, and falls back toward 1 once it rolls on the ground.
 */
#include "bike/steering.h"

#include "bike/bike_ground.h"
#include "bike/phys_helpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = float(kTick);

// v moved by step toward 0; 0 when within step of it.
float toward_zero(float v, float step) {
    if (v > step) return v - step;
    if (v < -step) return v + step;
    return 0;
}

Vec3f steering_axis_local(const Bike* b) {
    return vec_normalize_or(b->model.fork_upper_position - b->model.fork_lower_position, {0, 1, 0});
}


// The steering torque t about the steering axis s (in the frame).
void add_steer_torque(Bike* b, Vec3f s, float t) {
    dVector3 w;
    dBodyVectorToWorld(b->bodies[kBodyFrame], s.x, s.y, s.z, w);
    Vec3f torque = phys_vec(w) * t;
    phys_add_torque(b->bodies[kBodyFrontWheel], torque);
    phys_add_torque(b->bodies[kBodyFrame], -torque);
}

// The front slip angle with the steering axis s (in the frame).
float front_slip_angle(const Bike* b, Vec3f s) {
    // q is square to the axis in the frame's fore-aft plane. An upright axis {0, 1, 0} gives {0,
    // 0, 1}, and since forward is -z, rolling ahead makes along negative.
    Vec3f q = {0, -s.z, s.y};
    const dReal* lv = dBodyGetLinearVel(b->bodies[kBodyFrontWheel]);
    dVector3 v;
    dBodyVectorFromWorld(b->bodies[kBodyForkUpper], lv[0], lv[1], lv[2], v);
    float across = float(v[0]);
    float along = vec_dot(phys_vec(v), q);
    // Written as a negated test so that a NaN velocity also gives 0.
    if (!(across * across + along * along > 1)) return 0;
    return -std::atan2(across, -along);
}

}  // namespace

void bike_add_steer_torque(Bike* b, float t) { add_steer_torque(b, steering_axis_local(b), t); }

float bike_front_slip_angle(const Bike* b) { return front_slip_angle(b, steering_axis_local(b)); }

float bike_steer_servo(const Bike* b, float target) {
    dJointID j = b->joints[kJointSteering];
    float e = phys_clamp(target - float(dJointGetHingeAngle(j)), -0.25f, 0.25f);
    // Errors within 1/32 rad ask for no turn; larger ones lose that much, so the result has no
    // jump at the edge.
    e = toward_zero(e, 1.0f / 32);
    // The remaining error sets a wanted hinge rate. At rest, an error of 0.1 leaves 0.06875, asks
    // for 0.55 rad/s and returns about 0.275.
    float w = toward_zero(8 * e - float(dJointGetHingeAngleRate(j)), 1.0f / 2400);
    return phys_clamp(w / 2, -2.0f / 3, 2.0f / 3);
}

void bike_steering_damping(Bike* b, float k) {
    dBodyID wheel = b->bodies[kBodyFrontWheel];
    Vec3f omega = phys_vec(dBodyGetAngularVel(wheel));
    dVector3 axle;
    dBodyVectorToWorld(wheel, 1, 0, 0, axle);
    Vec3f a = phys_vec(axle);
    // Subtracting omega from its own part along the axle leaves only the turning across the axle,
    // reversed, so rolling is not braked.
    Vec3f t = (a * vec_dot(a, omega) - omega) * k;
    phys_add_torque(wheel, t);
    phys_add_torque(b->bodies[kBodyFrame], -t);
}

float bike_lean_range(float v2, float limit, float vmax) {
    float vmax2 = vmax * vmax;
    // Tested before vmax, so a bike at rest gets no range even when vmax is 0.
    if (v2 == 0) return 0;
    if (v2 >= vmax2) return 2 * kPi;
    if (v2 <= 225) {
        float u = 1 - phys_clamp(v2 / vmax2, 0, 1);
        // Rises steeply at first: with vmax 20 and a speed of 10, u is 0.75 and the range is
        // already 0.68 of the limit.
        return (1 - u * u * u * u) * limit;
    }
    // Above 15 ft/s the range opens toward a full turn.
    return limit + (2 * kPi - limit) * phys_clamp((v2 - 225) / (vmax2 - 225), 0, 1);
}

void bike_steer_arcade(Bike* b) {
    if (b->crash_timer > 0) return;
    const BikeAssists& s = b->assists;
    dBodyID frame = b->bodies[kBodyFrame];
    float lean = phys_body_lean_angle(frame);
    float k = phys_clamp((s.roll_damping - 40) * 0.025f, 0, 1);
    float target = -b->steer * kPi / 4;
    float m = std::fmin(std::fabs(lean - target), 1.0f / 16);
    // Full rate is 1.5 rad/s, or 1 at the highest damping, and tapers to 0 over the last 1/16 rad
    // so the lean settles without overshooting back and forth.
    float rate = (1.5f - 0.5f * k) * m * 16;
    if (lean >= target) rate = -rate;
    const dReal* r = dBodyGetRotation(frame);
    phys_amotor_for_tick(b->world, frame, 1, {float(r[2]), float(r[6]), float(r[10])}, rate, 1000);

    Vec3f axis = steering_axis_local(b);
    // Adding the slip angle makes the servo aim relative to the direction of travel, not to the
    // frame.
    add_steer_torque(b, axis, s.steering_strength * bike_steer_servo(b, -b->steer * 0.5f + front_slip_angle(b, axis)));

    // A drag far behind the frame keeps the tail following the nose.
    dVector3 v;
    dBodyGetRelPointVel(frame, 0, 0, 20, v);
    dReal drag[3];
    for (int i = 0; i < 3; i++) {
        drag[i] = -0.25 * v[i];
        // The negated test catches NaN as well as oversized forces; the others keep double
        // precision.
        if (!(std::fabs(drag[i]) <= kPhysForceLimit)) drag[i] = phys_force(float(drag[i]));
    }
    dBodyAddForceAtRelPos(frame, drag[0], drag[1], drag[2], 0, 0, 20);
}

void bike_steer_normal(Bike* b) {
    if (b->crash_timer > 0) return;
    const BikeAssists& s = b->assists;
    const BikeInfo& m = b->model;
    dBodyID frame = b->bodies[kBodyFrame];

    float hi = s.max_steering_force, lo = -hi;
    float direct = s.steering_strength * b->steer * s.direct_steering;
    float wheel_rate = float(dJointGetHingeAngleRate(b->joints[kJointFrontAxle]));
    float u = (m.front.ring_radius + m.front.tube_radius) * wheel_rate;

    // Full lock at walking pace, narrowing to the restricted lock with speed.
    float sp = std::fmax(u, 1.0f);
    float fl = s.full_lock_speed;
    // Kept at least 1 above fl so the divisor below cannot be 0.
    float rl = std::fmax(s.restricted_lock_speed, fl + 1);
    // Linear in 1/speed: with fl 10 and rl 40, a speed of 20 gives t = 1/3.
    float t = phys_clamp((1 / sp - 1 / rl) / (1 / fl - 1 / rl), 0, 1);
    float lock = s.restricted_lock_angle + (kPi / 4 - s.restricted_lock_angle) * t;

    // Near the ground the limiter pushes the bars back from a slip beyond the
    // lock; a wheel that is not rolling needs neither its height nor its slip.
    Vec3f axis = steering_axis_local(b);
    if (u > 1) {
        Vec3f wheel = phys_vec(dBodyGetPosition(b->bodies[kBodyFrontWheel]));
        float h = wheel.y - ground_height(g_bike_ground, wheel.x, wheel.z) - m.front.ring_radius - m.front.tube_radius;
        if (h < 0.5f) {
            float slip = front_slip_angle(b, axis);
            // The lock opens to 45 degrees as the wheel rises to half a foot.
            float lock2 = lock + (kPi / 4 - lock) * phys_clamp(2 * h, 0, 1);
            float l = 1.125f * lock2 + 0.015f;
            // At lock2 the bound is unchanged; at l it has become -0.25 * lo, a positive minimum
            // that forces the bars back. With lock2 0.4, l is 0.465, and a slip of 0.4325 leaves
            // 0.375 of lo.
            if (slip > lock2) lo = (1.25f * phys_clamp((slip - l) / (lock2 - l), 0, 1) - 0.25f) * lo;
            if (slip < -lock2) hi = (1.25f * phys_clamp((slip + l) / (l - lock2), 0, 1) - 0.25f) * hi;
        }
    }

    float stabilise;
    if (!(b->wheels[kWheelFront].depth > 0) || wheel_rate <= kPi / 4) {
        // Front light or barely turning: only centre the bars.
        b->landing_factor = s.landing_damping_factor;
        stabilise = -50 * float(dJointGetHingeAngle(b->joints[kJointSteering]));
        if (!(b->assist_flags & kAssistKeepDirectSteering)) direct = 0;
    } else {
        const dReal* av = dBodyGetAngularVel(frame);
        dVector3 wl;
        dBodyVectorFromWorld(frame, av[0], av[1], av[2], wl);
        float roll_rate = float(wl[2]);
        float q = roll_rate * s.roll_damping * b->landing_factor;
        if (b->landing_factor > 1) {
            // A zero falloff ends the boost at once and avoids dividing by 0. Otherwise a factor
            // of 3 with falloff 0.5 loses 4 per second.
            if (s.landing_damping_falloff == 0)
                b->landing_factor = 1;
            else
                b->landing_factor = std::fmax(
                    1.0f, b->landing_factor - (s.landing_damping_factor - 1) * kDt / s.landing_damping_falloff);
        }
        Vec3f vel = phys_vec(dBodyGetLinearVel(frame));
        float v2 = vec_length2(vel);
        float v = std::sqrt(v2);
        float lean = phys_body_lean_angle(frame);
        float level = s.leveling * lean;
        if (v < s.slow_damping_speed) {
            float g = s.slow_damping_factor + (1 - s.slow_damping_factor) * phys_clamp(v / s.slow_damping_speed, 0, 1);
            level *= g;
            q *= g;
        }
        // Rolling further out past the roll limit: damp harder.
        bool outward = (roll_rate < 0 && lean < 0) || (roll_rate >= 0 && lean >= 0);
        if (outward && std::fabs(lean) > s.roll_limit_angle)
            q *= 1 + (std::fabs(lean) - s.roll_limit_angle) * s.roll_limit_factor;
        stabilise = q + level;

        if (s.direct_steering < 1) {
            float range = bike_lean_range(v2, s.roll_limit_angle, s.max_dab_speed);
            float e = (range * -b->steer - lean) * 2.5f;
            bool back_up = (lean >= 0 && e < 0) || (lean < 0 && e >= 0);
            // Returning toward upright may ask for 2.5 times the roll rate allowed when leaning
            // further.
            float cap = back_up ? 25 * kPi / 8 : 5 * kPi / 4;
            e = phys_clamp(e, -cap, cap);
            float c = s.steering_strength *
                      phys_clamp(4 * (roll_rate - e + phys_clamp(e - roll_rate, -0.125f, 0.125f)), -1, 1);
            direct = (direct - c) * s.direct_steering + c;
        }
    }

    // After a bike contact the stabilising torque is held back, or turned round for a rammer.
    float ct = b->collision_timer;
    if (ct > 192) {
        // Fully reversed at 256, half at 224, and nothing at 192, where the cap below also starts
        // from 0. At 96 that cap is 100.
        stabilise = -phys_clamp((ct - 192) / 64, 0, 1) * stabilise;
    } else if (ct > 0) {
        float cap = 200 * phys_clamp((ct - 192) / -192, 0, 1);
        stabilise = phys_clamp(stabilise, -cap, cap);
    }
    // The gain comes before the clamp, so lo and hi bound the torque actually applied.
    add_steer_torque(b, axis, phys_clamp((direct + stabilise) * 1.5f, lo, hi));
}
