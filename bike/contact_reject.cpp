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
    // floor > 0 is a number: this is fmin(floor, tube_r), a tube radius that
    // is not a number giving way.
    float f = floor > 0 ? (w.tube_r < floor ? w.tube_r : floor) : 0;
    // Compared only: the sign of a zero top does not count.
    float top = geom_upper(tri.p[0].y, geom_upper(tri.p[1].y, tri.p[2].y));
    if (top < w.lowest + f - kMargin) return true;

    // Beside the wheel: every point of the wheel is within the tube radius of
    // its middle plane. Out of reach: no point of the wheel is farther than
    // R + r from its centre. Either holds only with the centre above the
    // triangle's plane (then the wheel is not buried under it), tried last:
    // most triangles that are neither beside nor out of reach go on to the
    // kernel, and need not pay for it.
    Vec3f c = w.c, ah = w.ah;
    float reach = w.tube_r - f + kMargin;
    float s0 = vec_dot(tri.p[0] - c, ah), s1 = vec_dot(tri.p[1] - c, ah), s2 = vec_dot(tri.p[2] - c, ah);
    bool beside = (s0 > reach && s1 > reach && s2 > reach) || (s0 < -reach && s1 < -reach && s2 < -reach);
    if (!beside) {
        float out = w.ring_r + w.tube_r + kMargin;
        if (!(geom_point_triangle_distance2(c, tri) > out * out)) return false;
    }
    float nn = std::sqrt(vec_length2(n));
    return vec_dot(c - tri.p[0], n) > kMargin * nn;
}

bool geom_torus_triangle_apart(Vec3f c, Vec3f a, float ring_r, float tube_r, const GeomTriangle& tri) {
    return geom_wheel_triangle_apart(geom_wheel_reject(c, a, ring_r, tube_r), tri);
}
