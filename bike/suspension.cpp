#include "bike/suspension.h"

#include "bike/bike.h"
#include "bike/phys_helpers.h"

#include <cmath>

namespace {

// The rider's share of the springs: they are given per unit of this mass.
float rider_spring_mass(const Bike* b) { return b->model.rider_mass * 16.0f / 75.0f; }

// A one-sided spring pushing the rider along normal, or against it when the error is negative.
void rider_contact(Bike* b, Vec3f at, Vec3f normal, float error, float kp, float kd) {
    // A pose or input that is not a number gives no spring for this tick rather
    // than a contact that would carry it into the world step.
    if (!std::isfinite(error) || !phys_finite(at) || !phys_finite(normal) || !std::isfinite(kp) || !std::isfinite(kd))
        return;
    dContact c = phys_soft_contact_at(at, error < 0 ? -normal : normal, std::fabs(error), 0, kp, kd);
    dJointAttach(phys_contact_create(b->world, &c), b->bodies[kBodyRider], b->bodies[kBodyFrame]);
}

}  // namespace

void bike_rider_springs(Bike* b) {
    dBodyID frame = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    const dReal* r = dBodyGetRotation(frame);
    Vec3f y = {float(r[1]), float(r[5]), float(r[9])};
    Vec3f z = {float(r[2]), float(r[6]), float(r[10])};
    Vec3f p = phys_vec(dBodyGetPosition(rider));
    Vec3f seat = b->model.rider_position - b->model.frame_position;
    dVector3 s;
    dBodyGetRelPointPos(frame, seat.x, seat.y, seat.z, s);
    Vec3f d = phys_vec(s) - p;
    float a = vec_dot(d, z);  // fore-aft offset
    float h = vec_dot(d, y);  // vertical offset
    float m = rider_spring_mass(b);

    float target = phys_clamp((b->sit_dab * 0.5f + 0.5f) * h - b->lean, -0.75f, 0.75f);
    float e = a - target;
    float kp, kd;
    // Beyond the seat's travel the rider is held hard.
    if (a < -0.75f || a >= 0.75f) {
        kp = kd = 2500;
    } else {
        kp = 100 * std::fabs(e) + 600 * b->rider_forward_spring;
        kd = 0;
    }
    if (kp * m > 0) rider_contact(b, p, z, e, kp * m, kd * m);

    e = h + 0.125f - b->sit_dab * 0.5f;
    if (h > 0.5f || h < -0.75f) {
        kp = kd = 2500;
    } else {
        kp = 400 * b->rider_vertical_spring;
        kd = 100 * b->rider_vertical_damping;
    }
    if ((kp + kd) * m > 0) rider_contact(b, p, y, e, kp * m, kd * m);

    dJointID j = b->joints[kJointRider];
    dJointSetHinge2Param(j, dParamSuspensionERP, 0);
    double cfm = 1.0 / ((30 * b->rider_forward_damping + 5) * m);
    if (std::isfinite(cfm) && cfm > 0) dJointSetHinge2Param(j, dParamSuspensionCFM, cfm);
}

void bike_fork_force(Bike* b) {
    dJointID j = b->joints[kJointFork];
    float x = float(dJointGetSliderPosition(j));  // 0 extended, -travel compressed
    float travel = b->model.fork_travel;
    // Nothing at full extension, full force from 1/32 of the travel in.
    float engaged = phys_clamp(x / (-travel / 32), 0, 1);
    if (engaged == 0) {
        // Whatever the force, scaled by 0 it leaves the motor at 100 with no
        // strength (a force that is not finite gives a NaN that counts as 0):
        // the air spring's power and the rate are not needed.
        dJointSetSliderParam(j, dParamVel, 100);
        dJointSetSliderParam(j, dParamFMax, 0);
        return;
    }
    float v = float(dJointGetSliderPositionRate(j));
    float gap = travel + b->fork_oil_level;
    float c = phys_clamp(-x, 0, travel);
    // Air trapped above the oil, compressed adiabatically.
    double air = 82.4616928 * (std::pow(double(gap / (gap - c)), double(1.4f)) - 1);
    double f = air + double((b->fork_preload - x) * b->fork_spring) - double(v * (v >= 0 ? b->fork_rebound : b->fork_compression));
    f *= engaged;
    float held = phys_force(float(f));
    dJointSetSliderParam(j, dParamVel, held >= 0 ? 100 : 0);
    dJointSetSliderParam(j, dParamFMax, std::fabs(std::fabs(f) <= kPhysForceLimit ? f : double(held)));
}

void bike_shock_force(Bike* b) {
    dJointID j = b->joints[kJointSwingarm];
    const BikeInfo& m = b->model;
    float a = float(dJointGetHingeAngle(j));  // 0 at rest, -travel compressed
    float travel = m.swingarm_travel;
    float engaged = phys_clamp(a / (-travel / 32), 0, 1);
    if (engaged == 0) {
        // At full extension the torque is 0 (or a NaN that counts as 0)
        // whatever the spring and damper make: the rate is not needed.
        dJointSetHingeParam(j, dParamVel, 100);
        dJointSetHingeParam(j, dParamFMax, 0);
        return;
    }
    float w = float(dJointGetHingeAngleRate(j));
    float k0 = m.shock_ratio_extended, k1 = m.shock_ratio_compressed;
    float s = -a / travel;
    float ratio = k0 + (k1 - k0) / travel * s;
    float xs = k0 * s + 0.5f * s * (k1 - k0) / travel * s;
    float damping = -w * (w >= 0 ? b->shock_rebound : b->shock_compression);
    float tau = engaged * (damping * ratio * ratio + (xs + b->shock_preload) * b->shock_spring * ratio);
    tau = phys_force(tau);
    dJointSetHingeParam(j, dParamVel, tau >= 0 ? 100 : 0);
    dJointSetHingeParam(j, dParamFMax, std::fabs(tau));
}
