#pragma once
// Moving a bike's state wholesale: carrying a remote bike on while its frames
// are late, and a pose export and import. (Turning a bike and keeping its
// velocities over a world step are bike_rotate and bike_save_velocities, bike.h.)
#include "bike/bike.h"

#include <span>

constexpr int kBikePoseFloats = 51;  // 7 bodies x (position, quaternion w x y z), throttle, rpm

// Places every body at its last decoded position moved on by k ticks of the
// frame body's velocity, and lifted where the rear tyre would go below the ground.
void bike_extrapolate(Bike* bike, float k);
// Per body in body order its position and quaternion, then throttle (0..1) and engine rpm.
void bike_pose_export(const Bike* bike, std::span<float, kBikePoseFloats> out);
// The reverse, with velocities from the present pose to the new one (after
// tick 0). 0, and nothing changed, when a value is not finite or a
// quaternion has no length.
int bike_pose_import(Bike* bike, std::span<const float, kBikePoseFloats> in);
