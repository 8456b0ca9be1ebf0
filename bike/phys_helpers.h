#pragma once
// Small physics helpers shared by the force step, the assists and the crash
// handling: a body's roll, a horizontal push toward a velocity, one-axis motors.
#include "bike/phys_world.h"
#include "bike/vec3.h"

// Roll of a body about its forward (-z) axis, radians: negative when its up
// axis tips toward its right. 0 for a body standing on its nose or tail.
float phys_body_lean_angle(dBodyID body);
// A horizontal force that pulls the body's velocity toward target, growing
// from nothing at 1/4 ft/s off to the full strength 1.5 ft/s off.
void phys_push_velocity_toward(dBodyID body, float strength, Vec3f target);
// A one-axis angular motor between the body and the world for one world step
// (in the contact group). The axis is given in world coordinates and stays
// fixed in the world (rel 0) or turns with the body (rel 1).
dJointID phys_amotor_for_tick(PhysWorld* w, dBodyID body, int rel, Vec3f axis, float velocity, float max_force);
// v held within lo..hi.
inline float phys_clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
