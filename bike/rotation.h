#pragma once
// Rotations in double precision, as the physics library keeps them: unit
// quaternions (w, x, y, z), and the angular velocity that turns one
// orientation into another over one tick.
#include <array>

using Vec3d = std::array<double, 3>;
using Quatd = std::array<double, 4>;  // w, x, y, z

// Rotation about an axis (normalised here; none for a zero axis) by angle radians.
Quatd quat_from_axis_angle(Vec3d axis, double angle);
// a then b: the rotation b applied in a's frame (a * b).
Quatd quat_multiply(const Quatd& a, const Quatd& b);

double vec3d_dot(const Vec3d& a, const Vec3d& b);

// World angular velocity (rad/s) that turns orientation `previous` into `next`
// in one tick (kTick), the short way round (at most pi). Zero when the two
// are the same rotation.
Vec3d quat_angular_velocity(const Quatd& previous, const Quatd& next);
