/*
 * Wraps the physics library's force, torque and joint calls so that bad numbers are filtered
 * before they reach it. Forces and torques pass through phys_force, while the motor and the tether
 * check their geometry first and create no joint when it is unusable.
 */
#include "bike/phys_helpers.h"

#include <cmath>
#include <numbers>

float phys_body_lean_angle(dBodyID body) {
    const dReal* r = dBodyGetRotation(body);
    Vec3f up = {float(r[1]), float(r[5]), float(r[9])};
    Vec3f fwd = {-float(r[2]), -float(r[6]), -float(r[10])};
    float h = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    // Pointing straight up or down (a looped wheelie) the roll has no meaning.
    if (!(h >= 1e-6f)) return 0;
    // Horizontal and square to forward: facing (0, 0, -1) gives (1, 0, 0).
    Vec3f right = {-fwd.z / h, 0, fwd.x / h};
    // Rounding can carry the dot product just past 1, where acos gives NaN.
    float d = phys_clamp(vec_dot(up, right), -1, 1);
    // Upright gives acos(0), a quarter turn, hence 0; tipping 0.1 rad to the right gives -0.1.
    return std::acos(d) - std::numbers::pi_v<float> / 2;
}

void phys_add_force(dBodyID body, Vec3f f) {
    f = phys_force(f);
    dBodyAddForce(body, f.x, f.y, f.z);
}

void phys_add_torque(dBodyID body, Vec3f t) {
    t = phys_force(t);
    dBodyAddTorque(body, t.x, t.y, t.z);
}

void phys_add_rel_torque(dBodyID body, Vec3f t) {
    t = phys_force(t);
    dBodyAddRelTorque(body, t.x, t.y, t.z);
}

void phys_push_velocity_toward(dBodyID body, float strength, Vec3f target) {
    Vec3f dv = phys_vec(dBodyGetLinearVel(body)) - target;
    float dd = vec_length2(dv);
    // Nothing for a velocity that is not a number or not finite: no direction to push in.
    if (!(dd >= 0.0625f) || !std::isfinite(dd)) return;
    float len = std::sqrt(dd);
    // The ramp at 1 ft/s off is 0.75 * 0.8 = 0.6 of the strength. The vertical difference counts
    // in len, though only x and z are pushed.
    float g = phys_clamp((len - 0.25f) * 0.8f, 0, 1);
    float s = -strength * g / len;
    phys_add_force(body, {dv.x * s, 0, dv.z * s});
}

dJointID phys_amotor_for_tick(PhysWorld* w, dBodyID body, int rel, Vec3f axis, float velocity, float max_force) {
    if (!phys_finite(axis)) return nullptr;
    velocity = phys_force(velocity);
    max_force = phys_clamp(max_force, 0, kPhysForceLimit);
    dJointID j = dJointCreateAMotor(w->world, phys_tick_group(w));
    phys_group_joint_added(w);
    // Attached before the axis is set, because with rel 1 the library reads the axis against this
    // body.
    dJointAttach(j, body, nullptr);
    dJointSetAMotorNumAxes(j, 1);
    dJointSetAMotorAxis(j, 0, rel, axis.x, axis.y, axis.z);
    dJointSetAMotorParam(j, dParamVel, velocity);
    dJointSetAMotorParam(j, dParamFMax, max_force);
    return j;
}

int phys_tether(PhysWorld* w, dBodyID body1, Vec3f point1, dBodyID body2, Vec3f point2, float length) {
    dVector3 a, b;
    dBodyGetRelPointPos(body1, point1.x, point1.y, point1.z, a);
    dBodyGetRelPointPos(body2, point2.x, point2.y, point2.z, b);
    Vec3f p1 = phys_vec(a), d = phys_vec(b) - p1;
    float dd = vec_length2(d);
    // Comparing squares spares the root while the tether is slack, and the negated test also turns
    // NaN away.
    if (!(dd > length * length) || !std::isfinite(dd) || !phys_finite(p1)) return 0;
    // The contact gets the stretch past length: points 5 apart with length 3 give 2.
    dContact c = phys_soft_contact_at(p1, d, std::sqrt(dd) - length, 0, 5000, 500);
    // The first body attached is pushed along the normal: toward the second.
    dJointAttach(phys_contact_create(w, &c), body1, body2);
    return 1;
}
