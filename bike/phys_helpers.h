#pragma once
// Small physics helpers shared by the force step, the assists and the crash
// handling: a body's roll, a horizontal push toward a velocity, one-axis motors.
#include "bike/phys_world.h"
#include "bike/vec3.h"

#include <cmath>

// Roll of a body about its forward (-z) axis, radians: negative when its up
// axis tips toward its right. 0 for a body standing on its nose or tail.
float phys_body_lean_angle(dBodyID body);
// A horizontal force that pulls the body's velocity toward target, growing
// from nothing at 1/4 ft/s off to the full strength 1.5 ft/s off.
void phys_push_velocity_toward(dBodyID body, float strength, Vec3f target);
// A one-axis angular motor between the body and the world for one world step
// (in the contact group). The axis is given in world coordinates and stays
// fixed in the world (rel 0) or turns with the body (rel 1). A target velocity
// or force that is not a number counts as 0; an axis that is not finite makes
// no motor (NULL).
dJointID phys_amotor_for_tick(PhysWorld* w, dBodyID body, int rel, Vec3f axis, float velocity, float max_force);
// v held within lo..hi; a value that is not a number counts as 0 (then held),
// so no clamp of the force step passes a NaN on.
inline float phys_clamp(float v, float lo, float hi) {
    if (v != v) v = 0;
    return v < lo ? lo : (v > hi ? hi : v);
}

// The largest force (lbf) or torque (lbf ft) the force step hands to the
// library: far above anything a bike makes, it only stops runaway values.
constexpr float kPhysForceLimit = 1.0e7f;
// A force, torque or motor strength for the library: NaN counts as 0 and
// infinities are held at the limit.
inline float phys_force(float v) { return phys_clamp(v, -kPhysForceLimit, kPhysForceLimit); }
inline Vec3f phys_force(Vec3f v) { return {phys_force(v.x), phys_force(v.y), phys_force(v.z)}; }
// Every component finite. Inline: the force step and every roost particle ask.
inline bool phys_finite(Vec3f v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Adds a force or torque in world coordinates, or in the body's own ones
// (rel), through phys_force.
void phys_add_force(dBodyID body, Vec3f f);
void phys_add_torque(dBodyID body, Vec3f t);
void phys_add_rel_torque(dBodyID body, Vec3f t);
// A soft maximum distance between two body points (body-local): past length,
// one contact joint in the group pulls the points together (spring 5000,
// damper 500). Its normal is the unnormalised distance vector, so the
// pull stiffens the farther the points are apart. 1 when a joint was made.
int phys_tether(PhysWorld* w, dBodyID body1, Vec3f point1, dBodyID body2, Vec3f point2, float length);
