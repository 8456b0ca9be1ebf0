#include "bike/contact_reject.h"

#include <cmath>

namespace {

constexpr float kMargin = 1.0f / 256;

}  // namespace

WheelReject geom_wheel_reject(Vec3f c, Vec3f a, float ring_r, float tube_r) {
    WheelReject w{c, a, ring_r, tube_r, 0, false};
    float aa = vec_length2(a);
    if (!(aa > 1e-12f) || !std::isfinite(aa)) return w;
    w.ah = a * (1.0f / std::sqrt(aa));
    // Below the wheel: its lowest point is the ring's lowest point less the tube.
    float flat = 1 - w.ah.y * w.ah.y;
    w.lowest = c.y - ring_r * std::sqrt(flat > 0 ? flat : 0) - tube_r;
    w.usable = true;
    return w;
}

bool geom_wheel_triangle_apart(const WheelReject& w, const GeomTriangle& tri) {
    return geom_wheel_triangle_apart_above(w, tri, 0);
}

bool geom_wheel_triangle_apart_above(const WheelReject& w, const GeomTriangle& tri, float floor) {
    if (!w.usable) return false;
    Vec3f n = vec_cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]);
    if (!(n.y > 0)) return false;  // only faces that look up
    // Every depth the kernel gives is the tube radius less a distance from
    // the ring or its disc to a point of the triangle (or more only for a
    // ring crossing or buried in it, which the tests below rule out first).
    float f = floor > 0 ? std::fmin(floor, w.tube_r) : 0;
    float top = std::fmax(tri.p[0].y, std::fmax(tri.p[1].y, tri.p[2].y));
    if (top < w.lowest + f - kMargin) return true;

    // Beside the wheel: every point of the wheel is within the tube radius of
    // its middle plane; with the centre above the triangle's plane the wheel
    // is not buried under it either.
    Vec3f c = w.c, ah = w.ah;
    float nn = std::sqrt(vec_length2(n));
    if (!(vec_dot(c - tri.p[0], n) > kMargin * nn)) return false;
    float reach = w.tube_r - f + kMargin;
    float s0 = vec_dot(tri.p[0] - c, ah), s1 = vec_dot(tri.p[1] - c, ah), s2 = vec_dot(tri.p[2] - c, ah);
    if ((s0 > reach && s1 > reach && s2 > reach) || (s0 < -reach && s1 < -reach && s2 < -reach)) return true;

    // Out of reach: no point of the wheel is farther than R + r from its centre.
    float out = w.ring_r + w.tube_r + kMargin;
    return geom_point_triangle_distance2(c, tri) > out * out;
}

bool geom_torus_triangle_apart(Vec3f c, Vec3f a, float ring_r, float tube_r, const GeomTriangle& tri) {
    return geom_wheel_triangle_apart(geom_wheel_reject(c, a, ring_r, tube_r), tri);
}
