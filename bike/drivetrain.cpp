#include "bike/drivetrain.h"

#include "bike/phys_helpers.h"
#include "engine/race_state.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDt = float(kTick);
constexpr int kTopGear = 5;

// a wrapped into -pi..pi; an angle that is not finite has no place on the circle and becomes 0.
float wrap_pi(float a) {
    if (!std::isfinite(a)) return 0;
    if (a > kPi || a < -kPi) a -= 2 * kPi * std::floor((a + kPi) / (2 * kPi));
    return a;
}

float curve_at(const TorqueCurve& c, int i, float f) {
    int j = i + 1 < kTorquePoints ? i + 1 : kTorquePoints - 1;
    return c.p[i] + (c.p[j] - c.p[i]) * f;
}

// Sliding faster than 2 ft/s on the ground.
bool sliding(const WheelContact& w) { return w.depth > 0 && vec_length2(w.velocity) > 4; }

}  // namespace

float bike_engine_rpm(const Bike* b) { return b->engine_speed * kRadPerSecToRpm; }

int bike_gear_choice(const Bike* b, int wanted) {
    int g = wanted < 0 ? 0 : (wanted > kTopGear ? kTopGear : wanted);
    while (g > 0 && !(b->model.gear_ratios[g] > 0)) g--;
    return g;
}

float bike_overall_ratio(const Bike* b) { return b->model.gear_ratios[b->gear] * b->model.primary_ratio * b->final_drive; }

void bike_set_gear(Bike* b, int n) { b->gear = bike_gear_choice(b, n); }

void bike_shift(Bike* b, int d) {
    if (b->crash_timer >= 1 || d == b->last_shift || d <= -2 || d >= 2) return;
    b->last_shift = d;
    if (d != 0) b->gear = bike_gear_choice(b, b->gear + d);
}

float bike_engine_torque(const Bike* b) {
    // One curve point per 500 rpm.
    float x = phys_clamp(b->engine_speed * kRadPerSecToRpm * 0.002f, 0, kTorquePoints - 1);
    int i = int(x);  // x is never negative: truncation is its floor
    float f = x - float(i);
    float closed = curve_at(b->model.closed_torque, i, f);
    float full = curve_at(b->model.full_torque, i, f);
    float torque = closed + (full - closed) * phys_clamp(b->throttle, 0, 1);
    if ((b->assist_flags & kAssistWheelieTorqueCut) && !(b->wheels[kWheelFront].depth > 0) &&
        b->wheels[kWheelRear].depth > 0 && torque >= 0) {
        dVector3 w;
        dBodyID frame = b->bodies[kBodyFrame];
        const dReal* av = dBodyGetAngularVel(frame);
        dBodyVectorFromWorld(frame, av[0], av[1], av[2], w);
        // The front still rising (or not yet falling): no drive, engine braking stays.
        if (float(w[0]) > -1.0f / 32) torque = 0;
    }
    return torque;
}

float bike_clutch_engagement(const Bike* b, float clutch_torque) {
    float lever = phys_clamp(b->clutch, 0, 1);
    // Under engine braking the lever alone decides.
    if (clutch_torque < 0) return lever;
    // The automatic clutch opens below its rpm and closes over the next 2000.
    float rpm = b->engine_speed * kRadPerSecToRpm;
    float a = b->assists.auto_clutch_rpm;
    if (rpm <= a + 2000) return std::fmin(phys_clamp((rpm - a) / 2000, 0, 1), lever);
    return lever;
}

void bike_drivetrain_step(Bike* b) {
    const BikeInfo& m = b->model;
    dJointID rear_axle = b->joints[kJointRearAxle];
    float wheel_rate = float(dJointGetHingeAngleRate(rear_axle));
    const WheelContact& front = b->wheels[kWheelFront];
    const WheelContact& rear = b->wheels[kWheelRear];

    // Automatic shifting with the rear loaded, every 32 ticks, never on a sliding wheel.
    // The tick is tested before the swingarm angle: the angle is a costly read
    // the other 31 ticks do not need.
    if ((b->assist_flags & kAssistAutoShift) && (g_race.tick & 31) == 0 &&
        dJointGetHingeAngle(b->joints[kJointSwingarm]) < -0.01 && !sliding(rear)) {
        float rpm = bike_overall_ratio(b) * wheel_rate * kRadPerSecToRpm;
        if (rpm < m.downshift_rpm)
            b->gear = bike_gear_choice(b, b->gear - 1);
        else if (rpm > m.upshift_rpm)
            b->gear = bike_gear_choice(b, b->gear + 1);
    }

    float te = bike_engine_torque(b);
    float ratio = bike_overall_ratio(b);
    float wheel_angle = float(dJointGetHingeAngle(rear_axle));
    float slip = wrap_pi(b->crank_angle - wheel_angle);

    float t = m.clutch_stiffness * slip + phys_clamp(m.clutch_damping * (b->engine_speed - ratio * wheel_rate), -500, 500);
    float c = bike_clutch_engagement(b, t);
    t = phys_clamp(t, -1000000, 1000000);

    float limit = c * kPi / 4;
    if (slip > limit) b->crank_angle = wheel_angle + limit;
    if (slip < -limit) b->crank_angle = wheel_angle - limit;

    float tau = c * c * t;
    phys_add_rel_torque(b->bodies[kBodyRearWheel], {-tau, 0, 0});
    phys_add_rel_torque(b->bodies[kBodyFrame], {tau, 0, 0});

    b->engine_speed += kDt * (te - tau / ratio) / b->engine_inertia;
    // An engine speed that is not finite (a wheel spun up by a broken pose) stalls the engine.
    if (!std::isfinite(b->engine_speed)) b->engine_speed = 0;
    b->crank_angle = wrap_pi(b->crank_angle + kDt * b->engine_speed / ratio);

    float front_torque = phys_clamp(b->assists.front_brake_torque * phys_clamp(b->front_brake, 0, 1), 0, kPhysForceLimit);
    if ((b->assist_flags & kAssistFrontAbs) && sliding(front)) front_torque = 0;
    // No stoppie: the front brake lets go while the rear wheel is in the air.
    if ((b->assist_flags & kAssistWheelieFrontBrakeRelease) && front.depth > 0 && !(rear.depth > 0)) front_torque = 0;
    // The brakes are the axles' motors: aimed at rest (velocity 0, set when the
    // bike is made and never changed), the strength is the brake torque.
    dJointSetHingeParam(b->joints[kJointFrontAxle], dParamFMax, front_torque);

    float rear_torque = phys_clamp(b->assists.rear_brake_torque * phys_clamp(b->rear_brake, 0, 1), 0, kPhysForceLimit);
    if ((b->assist_flags & kAssistRearAbs) && sliding(rear)) rear_torque = 0;
    dJointSetHingeParam(rear_axle, dParamFMax, rear_torque);
}
