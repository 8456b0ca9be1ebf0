#pragma once
// Moving a bike's state wholesale: turning a bike at its rest pose toward its
// starting gate, carrying a remote bike on while its frames are late, keeping
// its velocities across the world step, and a pose export and import.
#include "bike/bike.h"

#include <span>

constexpr int kBikePoseFloats = 51;  // 7 bodies x (position, quaternion w x y z), throttle, rpm

// Every body's rotation becomes the rotation about axis by angle (radians), and
// its position that rotation of its position (about the world origin). For a
// bike at its rest pose, whose bodies are all unrotated.
void bike_rotate(Bike* bike, Vec3f axis, float angle);
// Places every body at its last decoded position moved on by k ticks of the
// frame body's velocity, and lifted where the rear tyre would go below the ground.
void bike_extrapolate(Bike* bike, float k);
// Before and after the world step, so that its contacts do not change a
// remote bike's motion.
void bike_save_velocities(Bike* bike);
void bike_restore_velocities(Bike* bike);
// Per body in body order its position and quaternion, then throttle (0..1) and engine rpm.
void bike_pose_export(const Bike* bike, std::span<float, kBikePoseFloats> out);
// The reverse, with velocities from the present pose to the new one (after
// tick 0). 0, and nothing changed, when a value is not finite or a
// quaternion has no length.
int bike_pose_import(Bike* bike, std::span<const float, kBikePoseFloats> in);
