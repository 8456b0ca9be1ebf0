#pragma once
// Contact geometry of one wheel or sphere against one triangle. Pure single
// precision: no state, no allocation, never NaN. Each depth is positive when
// penetrating; point and normal say where and which way to push.
//
// A wheel is a torus: centre C, axle a (unit), ring radius R, tube radius r.
// It behaves as a solid wheel: the flat disc of radius R inside the ring
// counts as part of it, so a ridge poking into the hub is a contact too.
// Triangles have the face normal (P1 - P0) x (P2 - P0), pointing up for terrain.
#include "bike/vec3.h"

struct GeomTriangle {
    Vec3f p[3];
};

// std::fmax and std::fmin without their library calls (which they are under
// the project's flags): one that is not a number gives way to the other, as
// there; of two zeros either may come back, so the kernels use them where
// the sign of a zero cannot count.
inline float geom_upper(float a, float b) { return a > b || b != b ? a : b; }
inline float geom_lower(float a, float b) { return a < b || b != b ? a : b; }

// Point of the ring (centre c, axis a, radius R) nearest p. A point on the axis
// gets a fixed ring point found from trial directions.
Vec3f geom_ring_nearest_point(Vec3f c, Vec3f a, float ring_r, Vec3f p);

// Squared distance from p to the nearest point of the triangle (0 for a
// degenerate one, which claims nothing). Inline: the rejects try it on most
// triangles in a wheel's reach.
inline float geom_point_triangle_distance2(Vec3f p, const GeomTriangle& t) {
    Vec3f a = t.p[0], b = t.p[1], c = t.p[2];
    Vec3f ab = b - a, ac = c - a, ap = p - a;
    float d1 = vec_dot(ab, ap), d2 = vec_dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return vec_length2(ap);
    Vec3f bp = p - b;
    float d3 = vec_dot(ab, bp), d4 = vec_dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return vec_length2(bp);
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        float v = d1 / (d1 - d3);
        return vec_length2(ap - ab * v);
    }
    Vec3f cp = p - c;
    float d5 = vec_dot(ab, cp), d6 = vec_dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return vec_length2(cp);
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        float w = d2 / (d2 - d6);
        return vec_length2(ap - ac * w);
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return vec_length2(bp - (c - b) * w);
    }
    float denom = va + vb + vc;
    if (!(denom > 0)) return 0;  // degenerate: claim nothing
    float v = vb / denom, w = vc / denom;
    return vec_length2(ap - ab * v - ac * w);
}

// Distance of b from the plane through a with normal n (n need not be unit);
// |b - a| when n has no length.
float geom_axial_distance(Vec3f a, Vec3f n, Vec3f b);

// Ray o + t*d against the plane through q with normal n: 1 and the hit point,
// or 0 and o when the ray runs parallel to the plane.
int geom_ray_plane(Vec3f* out, Vec3f o, Vec3f d, Vec3f q, Vec3f n);

// Wheel against triangle: depth (> 0 penetrating), with point and normal
// (normal not always unit: callers normalise). Out values are always written.
float geom_torus_triangle_depth(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri);
// The same wherever that depth lies above floor; elsewhere some depth not
// above floor (the walks keep only a contact deeper than their best so far,
// and this skips the search that could not give one).
float geom_torus_triangle_depth_above(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                      const GeomTriangle& tri, float floor);
// The same with only the bound by the ring's height over the plane tried, not
// the disc's distance from the triangle: for a triangle the wheel most likely
// touches (the one under its centre), where the disc bound would only cost.
float geom_torus_triangle_depth_plane_above(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r,
                                            float tube_r, const GeomTriangle& tri, float floor);
// The same, but 0 wherever the edge and vertex search would be needed: only
// face contacts, plane crossings, hub-piercing edges and buried wheels.
float geom_torus_triangle_probe(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri);
// Smallest distance of the edges to the ring and of the vertices to the
// wheel's disc; n is the triangle's face normal.
float geom_torus_triangle_edges(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri, Vec3f n);

// Sphere (centre s, radius rho) against triangle: depth, point, unit normal.
float geom_sphere_triangle_depth(Vec3f* point, Vec3f* normal, Vec3f s, float rho, const GeomTriangle& tri);

// Replaces *point by the ring point nearest it, moved by -n * tube_r.
void geom_torus_surface_point(Vec3f* point, Vec3f n, Vec3f c, Vec3f a, float ring_r, float tube_r);
