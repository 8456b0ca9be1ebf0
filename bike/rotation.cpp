#include "bike/rotation.h"

#include "engine/race_state.h"

#include <algorithm>
#include <cmath>

Mat3d quat_to_matrix3(double w, double x, double y, double z) {
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

Quatd quat_from_axis_angle(Vec3d a, double angle) {
    double len = std::sqrt(vec3d_dot(a, a));
    if (!(len > 0)) return {1, 0, 0, 0};
    double s = std::sin(angle / 2) / len;
    return {std::cos(angle / 2), a[0] * s, a[1] * s, a[2] * s};
}

Quatd quat_multiply(const Quatd& a, const Quatd& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] + a[2] * b[0] + a[3] * b[1] - a[1] * b[3],
            a[0] * b[3] + a[3] * b[0] + a[1] * b[2] - a[2] * b[1]};
}

Vec3d vec3d_cross(const Vec3d& a, const Vec3d& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double vec3d_dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

namespace {

Vec3d scaled(const Vec3d& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3d minus(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3d column(const Mat3d& m, int k) { return {m[size_t(k)], m[size_t(3 + k)], m[size_t(6 + k)]}; }

}  // namespace

double vec_rotation_between(const Vec3d& axis, const Vec3d& from, const Vec3d& to, Vec3d* unit_axis) {
    *unit_axis = {0, 0, 0};
    double len = std::sqrt(vec3d_dot(axis, axis));
    if (!(len > 0)) return 0;
    Vec3d u = scaled(axis, 1 / len);
    Vec3d a = minus(from, scaled(u, vec3d_dot(from, u)));
    Vec3d b = minus(to, scaled(u, vec3d_dot(to, u)));
    double la = std::sqrt(vec3d_dot(a, a)), lb = std::sqrt(vec3d_dot(b, b));
    if (!(la > 0 && lb > 0)) return 0;
    double c = std::clamp(vec3d_dot(a, b) / (la * lb), -1.0, 1.0);
    *unit_axis = vec3d_dot(vec3d_cross(a, b), u) < 0 ? scaled(u, -1) : u;
    return std::acos(c);
}

Vec3d quat_angular_velocity(const Quatd& p, const Quatd& n) {
    Mat3d before = quat_to_matrix3(p[0], p[1], p[2], p[3]);
    Mat3d after = quat_to_matrix3(n[0], n[1], n[2], n[3]);
    Vec3d d[3];
    for (int k = 0; k < 3; k++) d[k] = minus(column(after, k), column(before, k));
    // Every column moves perpendicular to the rotation axis, so the cross
    // product of two of the moves lies along it; the longest is the best conditioned.
    Vec3d candidates[3] = {vec3d_cross(d[0], d[1]), vec3d_cross(d[1], d[2]), vec3d_cross(d[2], d[0])};
    int best = 0;
    for (int k = 1; k < 3; k++)
        if (vec3d_dot(candidates[k], candidates[k]) > vec3d_dot(candidates[best], candidates[best])) best = k;
    if (!(vec3d_dot(candidates[best], candidates[best]) > 0)) return {0, 0, 0};
    // The angle is measured on the column that moved furthest: one that lies
    // along the axis (the wheel's own axle) does not move and has no angle.
    int col = 0;
    for (int k = 1; k < 3; k++)
        if (vec3d_dot(d[k], d[k]) > vec3d_dot(d[col], d[col])) col = k;
    Vec3d axis;
    double angle = vec_rotation_between(candidates[best], column(before, col), column(after, col), &axis);
    return scaled(axis, angle / kTick);
}
