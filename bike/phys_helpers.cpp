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
    Vec3f right = {-fwd.z / h, 0, fwd.x / h};
    float d = vec_dot(up, right);
    d = d < -1 ? -1 : (d > 1 ? 1 : d);
    return std::acos(d) - std::numbers::pi_v<float> / 2;
}

void phys_push_velocity_toward(dBodyID body, float strength, Vec3f target) {
    Vec3f dv = phys_vec(dBodyGetLinearVel(body)) - target;
    float dd = vec_length2(dv);
    if (dd < 0.0625f) return;
    float len = std::sqrt(dd);
    float g = (len - 0.25f) * 0.8f;
    g = g < 0 ? 0 : (g > 1 ? 1 : g);
    float s = -strength * g / len;
    dBodyAddForce(body, dv.x * s, 0, dv.z * s);
}

dJointID phys_amotor_for_tick(PhysWorld* w, dBodyID body, int rel, Vec3f axis, float velocity, float max_force) {
    dJointID j = dJointCreateAMotor(w->world, w->contacts);
    phys_group_joint_added(w);
    dJointAttach(j, body, nullptr);
    dJointSetAMotorNumAxes(j, 1);
    dJointSetAMotorAxis(j, 0, rel, axis.x, axis.y, axis.z);
    dJointSetAMotorParam(j, dParamVel, velocity);
    dJointSetAMotorParam(j, dParamFMax, max_force);
    return j;
}
