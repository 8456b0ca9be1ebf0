#pragma once
// Rotations in double precision, as the physics library keeps them: unit
// quaternions (w, x, y, z), row-major 3 x 3 matrices whose columns are the
// body's axes in the world, and the angular velocity that turns one
// orientation into another over one tick.
#include <array>

using Vec3d = std::array<double, 3>;
using Quatd = std::array<double, 4>;  // w, x, y, z
using Mat3d = std::array<double, 9>;  // row-major

// The standard unit-quaternion formula (q is not normalised first).
Mat3d quat_to_matrix3(double w, double x, double y, double z);
// Rotation about an axis (normalised here; none for a zero axis) by angle radians.
Quatd quat_from_axis_angle(Vec3d axis, double angle);
// a then b: the rotation b applied in a's frame (a * b).
Quatd quat_multiply(const Quatd& a, const Quatd& b);

Vec3d vec3d_cross(const Vec3d& a, const Vec3d& b);
double vec3d_dot(const Vec3d& a, const Vec3d& b);

// The rotation about `axis` that takes `from` to `to`, both first projected
// perpendicular to the axis: the angle (0..pi) and, in *unit_axis, the axis
// normalised and turned so that the rotation by the angle is right-handed.
// 0 with a zero *unit_axis when the axis or either projection has no length.
double vec_rotation_between(const Vec3d& axis, const Vec3d& from, const Vec3d& to, Vec3d* unit_axis);

// World angular velocity (rad/s) that turns orientation `previous` into `next`
// in one tick (kTick). Zero when the two are the same.
Vec3d quat_angular_velocity(const Quatd& previous, const Quatd& next);
