#include "bike/rotation.h"

#include "engine/race_state.h"

#include <cmath>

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

double vec3d_dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3d quat_angular_velocity(const Quatd& p, const Quatd& n) {
    // The turn from one to the other, next * conj(previous), taken the short
    // way (w >= 0): its axis and angle (0..pi) are those by which every column
    // of the one orientation's matrix, seen perpendicular to the axis, moves
    // to the other's. Reading the angle off a column fails for a column along
    // the axis (a wheel's own axle); the quaternion has no such case.
    Quatd d = quat_multiply(n, {p[0], -p[1], -p[2], -p[3]});
    if (d[0] < 0)
        for (double& c : d) c = -c;
    double w = d[0], s2 = d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    if (!(s2 > 0)) return {0, 0, 0};
    // angle / |axis part| = 2 atan(x) / s with x = s / w the tangent of half the angle.
    double k;
    if (s2 <= 0.0625 * w * w) {
        // Turns of a tick are small (x <= 1/4 up to 0.49 rad): atan(x) / x by its
        // series, whose terms past x^14 are below 4e-11 of it, saves the arc tangent.
        double x2 = s2 / (w * w);
        double q = 1 + x2 * (-1.0 / 3 + x2 * (1.0 / 5 + x2 * (-1.0 / 7 + x2 * (1.0 / 9 + x2 * (-1.0 / 11 + x2 * (1.0 / 13 + x2 * (-1.0 / 15)))))));
        k = 2 * q / (w * kTick);
    } else {
        double s = std::sqrt(s2);
        k = 2 * std::atan2(s, w) / (s * kTick);
    }
    return {d[1] * k, d[2] * k, d[3] * k};
}
