// Contact kernels: the worked cases, the degenerate poses that must never give
// NaN, and random wheels and spheres against a brute-force reference.
//
// The reference wheel is solid: the disc of radius R inside the ring, swept
// by a ball of the tube radius (the kernels treat the hub as part of the
// wheel). Its clearance from a triangle is the disc-to-triangle distance minus
// r, found by dense sampling of the ring against the exact point-triangle
// distance and by a convex search along each edge against the exact
// point-disc distance.
#include "bike/contact_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr float kEps = 1e-5f;

void expect_vec_near(Vec3f v, Vec3f e, float tol = kEps) {
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

bool finite3(Vec3f v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3f unit(Vec3f v) { return v * (1.0f / vec_length(v)); }

// A flat triangle at height y, large around the origin, facing up.
GeomTriangle flat(float y = 0, float size = 20) {
    return {{{-size, y, -size}, {-size, y, 2 * size}, {2 * size, y, -size}}};
}

// ---- worked cases -----------------------------------------------------------

struct TorusCase {
    const char* what;
    Vec3f c, a;
    float ring_r, tube_r;
    GeomTriangle tri;
    float depth;
    Vec3f normal;  // unit direction expected
    bool check_point;
    Vec3f point;
};

// The kernels' inline larger and smaller give what std::fmax and std::fmin
// give: the same bits, a value that is not a number giving way to the other,
// both not numbers giving one that is not; only two zeros may come back
// with either sign.
TEST(GeomMinMax, TheInlineCopiesGiveWhatTheLibraryGives) {
    const float values[] = {0.0f,      -0.0f,  1,         -1,          0.25f,    1e-40f, -1e-40f,
                            3.4e38f,   -3.4e38f, INFINITY, -INFINITY,   NAN,      -NAN,   std::nextafter(1.0f, 2.0f)};
    for (float a : values)
        for (float b : values) {
            const float got[2] = {geom_upper(a, b), geom_lower(a, b)};
            const float want[2] = {std::fmax(a, b), std::fmin(a, b)};
            for (int k = 0; k < 2; k++) {
                if (std::isnan(want[k])) {
                    EXPECT_TRUE(std::isnan(got[k])) << a << " " << b;
                } else if (a == 0 && b == 0) {
                    EXPECT_EQ(got[k], 0.0f) << a << " " << b;
                } else {
                    EXPECT_TRUE(std::memcmp(&got[k], &want[k], sizeof got[k]) == 0) << k << ": " << a << " " << b;
                }
            }
        }
}

TEST(TorusTriangle, WorkedCases) {
    const Vec3f z = {0, 0, 1};
    // The big triangle's nearest edge runs along x = 0.3 on the ground.
    GeomTriangle edge_at_03 = {{{0.3f, 0, -2}, {0.3f, 0, 2}, {3, 0, 0}}};
    const TorusCase cases[] = {
        {"ring above the face", {0, 1.4f, 0}, z, 1, 0.5f, flat(), 0.1f, {0, 1, 0}, true, {0, -0.1f, 0}},
        {"ring crossing the face", {0, 0.6f, 0}, z, 1, 0.5f, flat(), 0.9f, {0, 1, 0}, false, {}},
        {"buried under the face", {0, -1.5f, 0}, z, 1, 0.5f, flat(), 2, {0, 1, 0}, true, {0, -2.5f, 0}},
        {"ring top exactly in the plane counts as buried", {0, -1, 0}, z, 1, 0.5f, flat(), 2, {0, 1, 0}, false, {}},
        {"edge beside the lowest point", {0, 1.2f, 0}, z, 1, 0.5f, edge_at_03, 1.5f - std::sqrt(1.53f),
         unit({-0.3f, 1.2f, 0}), false, {}},
        {"bike on its side over flat ground", {0, 0.3f, 0}, {0, 1, 0}, 1, 0.5f, flat(), 0.2f, {0, 1, 0}, false, {}},
        {"bike on its side, tilted normal", {0, 0.3f, 0}, {0, -1, 0}, 1, 0.5f, flat(), 0.2f, {0, 1, 0}, false, {}},
        {"no ring radius acts as a sphere", {0, 0.3f, 0}, z, 0, 0.5f, flat(), 0.2f, {0, 1, 0}, false, {}},
        {"clear of the face", {0, 2, 0}, z, 1, 0.5f, flat(), -0.5f, {0, 1, 0}, false, {}},
    };
    for (const TorusCase& t : cases) {
        SCOPED_TRACE(t.what);
        Vec3f p, n;
        float d = geom_torus_triangle_depth(&p, &n, t.c, t.a, t.ring_r, t.tube_r, t.tri);
        EXPECT_NEAR(d, t.depth, 1e-4f);
        // An edge along the axle is a double root of the edge search's quartic, so
        // its four Newton steps land a little beside the nearest edge point.
        bool axle_edge = std::strcmp(t.what, "edge beside the lowest point") == 0;
        expect_vec_near(unit(n), t.normal, axle_edge ? 5e-3f : 1e-5f);
        if (t.check_point) expect_vec_near(p, t.point, 1e-4f);
    }
}

TEST(TorusTriangle, EdgeThroughTheRingPushesAcrossIt) {
    // Ground at y = -0.6 under a wheel in the xy plane; the triangle lies beyond
    // the ring point (0.8, -0.6, 0), its edge running through that point aslant.
    GeomTriangle tri = {{{0.3f, -0.6f, -0.5f}, {1.3f, -0.6f, 0.5f}, {1.5f, -0.6f, -0.5f}}};
    Vec3f p, n;
    float d = geom_torus_triangle_depth(&p, &n, {0, 0, 0}, {0, 0, 1}, 1, 0.5f, tri);
    EXPECT_NEAR(d, 0.5f, 1e-5f);
    // Across the edge (1, 0, 1) and the ring's tangent (0.6, 0.8, 0) there.
    expect_vec_near(n, unit({-0.8f, 0.6f, 0.8f}), 1e-4f);
    expect_vec_near(p, Vec3f{0.8f, -0.6f, 0} - n * 0.5f, 1e-4f);
}

TEST(TorusTriangle, VertexBesideTheDiscPushesAlongTheAxle) {
    // A spike whose tip stands 0.3 from the wheel plane, inside the disc's outline.
    Vec3f tip = {0.2f, -0.3f, 0.3f};
    GeomTriangle tri = {{tip, {-1, -3, 4}, {2, -3, 4}}};
    Vec3f c = {0, 0, 0}, a = {0, 0, 1};
    Vec3f n0 = vec_cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]);
    if (vec_dot(c - tip, n0) < 0) std::swap(tri.p[1], tri.p[2]);
    Vec3f p, n;
    float d = geom_torus_triangle_depth(&p, &n, c, a, 1, 0.5f, tri);
    EXPECT_NEAR(d, 0.2f, 1e-5f);
    expect_vec_near(unit(n), {0, 0, -1}, 1e-5f);
    expect_vec_near(p, tip, 1e-6f);
}

TEST(TorusTriangle, HubPiercingEdgeIsAContact) {
    // A narrow ridge poking up into the hub between the ring's lowest point and
    // the centre, never touching the tube: the solid wheel sits on it.
    GeomTriangle tri = {{{0.3f, 0.5f, -0.4f}, {0.3f, 0.5f, 0.4f}, {2, -1, 0}}};
    Vec3f n0 = vec_cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]);
    if (n0.y < 0) std::swap(tri.p[1], tri.p[2]);
    Vec3f p, n;
    float d = geom_torus_triangle_depth(&p, &n, {0, 1, 0}, {0, 0, 1}, 1, 0.4f, tri);
    EXPECT_NEAR(d, 0.4f, 1e-5f);
    EXPECT_TRUE(finite3(p) && finite3(n));
    EXPECT_NEAR(vec_length(n), 1, 1e-5f);
    EXPECT_NEAR(geom_torus_triangle_probe(&p, &n, {0, 1, 0}, {0, 0, 1}, 1, 0.4f, tri), d, 0);
}

TEST(RingNearestPoint, OnAndOffTheAxis) {
    Vec3f c = {1, 2, 3};
    expect_vec_near(geom_ring_nearest_point(c, {0, 0, 1}, 2, c), {3, 2, 3});
    expect_vec_near(geom_ring_nearest_point(c, {0, 0, 1}, 2, {1, 2, 10}), {3, 2, 3});
    // Axis along x: the first trial lies on the axis, the second does not.
    expect_vec_near(geom_ring_nearest_point(c, {1, 0, 0}, 2, c), {1, 4, 3});
    expect_vec_near(geom_ring_nearest_point(c, {0, 0, 1}, 2, {1, -5, 7}), {1, 0, 3});
    // No axis, no radius, no number: still a point.
    EXPECT_TRUE(finite3(geom_ring_nearest_point(c, {0, 0, 0}, 2, c)));
    expect_vec_near(geom_ring_nearest_point(c, {0, 0, 1}, 0, {5, 5, 5}), c);
    EXPECT_TRUE(finite3(geom_ring_nearest_point(c, {0, 0, 1}, 2, {NAN, 0, 0})));
}

TEST(RayPlaneAndAxialDistance, Cases) {
    Vec3f out;
    EXPECT_EQ(geom_ray_plane(&out, {0, 5, 0}, {0, -2, 0}, {0, 1, 0}, {0, 3, 0}), 1);
    expect_vec_near(out, {0, 1, 0});
    EXPECT_EQ(geom_ray_plane(&out, {0, 5, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}), 0);
    expect_vec_near(out, {0, 5, 0});
    EXPECT_EQ(geom_ray_plane(&out, {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}), 0);
    EXPECT_EQ(geom_ray_plane(&out, {0, 5, 0}, {1e-30f, 1e-30f, 0}, {0, -1e30f, 0}, {0, 1e-8f, 0}), 0);
    EXPECT_TRUE(finite3(out));
    EXPECT_FLOAT_EQ(geom_axial_distance({0, 1, 0}, {0, 5, 0}, {3, -2, 7}), 3);
    EXPECT_FLOAT_EQ(geom_axial_distance({0, 0, 0}, {0, 0, 0}, {3, 4, 0}), 5);
}

TEST(TorusSurfacePoint, MovesToTheTube) {
    Vec3f p = {0, -3, 0};
    geom_torus_surface_point(&p, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, 1, 0.25f);
    expect_vec_near(p, {0, -1.25f, 0});
}

TEST(SphereTriangle, WorkedCases) {
    GeomTriangle unit_tri = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}};
    const float k = 0.3f / std::sqrt(2.0f);
    struct Case {
        const char* what;
        Vec3f s;
        float rho;
        GeomTriangle tri;
        float depth;
        Vec3f normal;
    } cases[] = {
        // Beside vertex P0 the first edge with its parameter in range is P1->P2,
        // which would give -0.5; the nearest feature is the vertex.
        {"0.3 from a vertex, beside the triangle", {-k, 0, -k}, 0.5f, unit_tri, 0.2f, unit({-1, 0, -1})},
        {"beside an edge, above", {0.5f, 0.3f, -0.4f}, 0.5f, unit_tri, 0.5f - 0.5f, unit({0, 0.3f, -0.4f})},
        {"sunk 0.7 below, under the triangle", {0, -0.7f, 0}, 0.5f, flat(), 1.2f, {0, 1, 0}},
        {"resting 0.1 into the face", {0.2f, 0.4f, 0.2f}, 0.5f, unit_tri, 0.1f, {0, 1, 0}},
        {"centre on an edge", {0.5f, 0, 0}, 0.5f, unit_tri, 0.5f, {0, 1, 0}},
        {"centre on a vertex", {1, 0, 0}, 0.5f, unit_tri, 0.5f, {0, 1, 0}},
        {"just outside an edge", {0.5f, 0, -1e-6f}, 0.5f, unit_tri, 0.5f, {0, 0, -1}},
        {"no radius", {0.2f, 0.1f, 0.2f}, 0, unit_tri, -0.1f, {0, 1, 0}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Vec3f p, n;
        float d = geom_sphere_triangle_depth(&p, &n, t.s, t.rho, t.tri);
        EXPECT_NEAR(d, t.depth, 1e-5f);
        expect_vec_near(n, t.normal, 1e-5f);
        expect_vec_near(p, t.s - t.normal * t.rho, 1e-5f);
    }
}

TEST(Kernels, DegenerateInputsGiveNoNumberTrouble) {
    GeomTriangle line = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
    GeomTriangle point = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    const GeomTriangle tris[] = {flat(), line, point, {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}};
    const Vec3f axes[] = {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {1e-20f, 0, 0}, {NAN, 0, 0}};
    const Vec3f centres[] = {{0, 0.5f, 0}, {0, 0, 0}, {1, 0, 0}, {0, -0.5f, 0}, {INFINITY, 0, 0}, {NAN, 1, 1}};
    const float radii[] = {0, 1};
    for (const GeomTriangle& t : tris)
        for (Vec3f a : axes)
            for (Vec3f c : centres)
                for (float rr : radii) {
                    Vec3f p, n;
                    float d = geom_torus_triangle_depth(&p, &n, c, a, rr, 0.5f, t);
                    EXPECT_TRUE(std::isfinite(d));
                    if (finite3(c)) {
                        EXPECT_TRUE(finite3(p) && finite3(n));
                    }
                    d = geom_torus_triangle_probe(&p, &n, c, a, rr, 0.5f, t);
                    EXPECT_TRUE(std::isfinite(d));
                    d = geom_sphere_triangle_depth(&p, &n, c, rr, t);
                    EXPECT_TRUE(std::isfinite(d));
                    if (finite3(c)) {
                        EXPECT_TRUE(finite3(p) && finite3(n));
                    }
                }
    Vec3f p, n;
    EXPECT_EQ(geom_torus_triangle_depth(&p, &n, {0, 0.5f, 0}, {0, 0, 0}, 1, 0.5f, flat()), 0);
    EXPECT_EQ(geom_torus_triangle_depth(&p, &n, {0, 0.5f, 0}, {0, 0, 1}, 1, 0.5f, point), 0);
}

// ---- brute-force reference ----------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 d3(Vec3f v) { return {v.x, v.y, v.z}; }

// Exact closest point of a triangle (Voronoi regions of vertices, edges, face).
V3 closest_on_triangle(V3 p, V3 a, V3 b, V3 c) {
    V3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    V3 bp = p - b;
    double d3v = dot(ab, bp), d4 = dot(ac, bp);
    if (d3v >= 0 && d4 <= d3v) return b;
    double vc = d1 * d4 - d3v * d2;
    if (vc <= 0 && d1 >= 0 && d3v <= 0) return a + ab * (d1 / (d1 - d3v));
    V3 cp = p - c;
    double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    double va = d3v * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3v) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3v) / ((d4 - d3v) + (d5 - d6)));
    double denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct RefWheel {
    V3 c, a, u, v;  // a unit; u, v span the wheel plane
    double ring_r;
};

RefWheel ref_wheel(Vec3f c, Vec3f a, float ring_r) {
    RefWheel w;
    w.c = d3(c);
    w.a = d3(a) * (1 / len(d3(a)));
    V3 t = std::fabs(w.a.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0};
    w.u = cross(w.a, t);
    w.u = w.u * (1 / len(w.u));
    w.v = cross(w.a, w.u);
    w.ring_r = ring_r;
    return w;
}

double point_disc_distance(const RefWheel& w, V3 x) {
    V3 d = x - w.c;
    double ax = dot(d, w.a);
    double rad = len(d - w.a * ax);
    if (rad <= w.ring_r) return std::fabs(ax);
    return std::sqrt((rad - w.ring_r) * (rad - w.ring_r) + ax * ax);
}

template <class F>
double golden_min(F f, double lo, double hi, int steps = 60) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < steps; i++) {
        if (f1 < f2) {
            hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = f(x1);
        } else {
            lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = f(x2);
        }
    }
    return std::min({f1, f2, f(lo), f(hi)});
}

// Distance between the wheel's disc and the triangle.
double disc_triangle_distance(const RefWheel& w, const GeomTriangle& tri) {
    V3 p[3] = {d3(tri.p[0]), d3(tri.p[1]), d3(tri.p[2])};
    auto ring_to_tri = [&](double th) {
        V3 x = w.c + w.u * (w.ring_r * std::cos(th)) + w.v * (w.ring_r * std::sin(th));
        return len(x - closest_on_triangle(x, p[0], p[1], p[2]));
    };
    constexpr int kSamples = 720;
    const double step = 2 * M_PI / kSamples;
    double samples[kSamples];
    for (int i = 0; i < kSamples; i++) samples[i] = ring_to_tri(i * step);
    double best = 1e30;
    for (int i = 0; i < kSamples; i++) {
        double prev = samples[(i + kSamples - 1) % kSamples], next = samples[(i + 1) % kSamples];
        if (samples[i] <= prev && samples[i] <= next)
            best = std::min(best, golden_min(ring_to_tri, (i - 1) * step, (i + 1) * step));
    }
    // Distance to the convex disc is convex along each edge.
    for (int i = 0; i < 3; i++) {
        V3 a = p[i], e = p[(i + 1) % 3] - p[i];
        best = std::min(best, golden_min([&](double t) { return point_disc_distance(w, a + e * t); }, 0, 1, 80));
    }
    return best;
}

float rnd(std::mt19937& g, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(g); }

Vec3f random_unit(std::mt19937& g) {
    for (;;) {
        Vec3f v = {rnd(g, -1, 1), rnd(g, -1, 1), rnd(g, -1, 1)};
        float l = vec_length(v);
        if (l > 0.1f && l <= 1) return v * (1 / l);
    }
}

struct FuzzCase {
    Vec3f c, a;
    float ring_r, tube_r;
    GeomTriangle tri;
};

// A wheel and a triangle near it, the wheel's centre on the face's side.
FuzzCase random_case(std::mt19937& g) {
    FuzzCase f;
    f.c = {rnd(g, -1, 1), rnd(g, -1, 1), rnd(g, -1, 1)};
    // Every tenth wheel lies exactly on its side against the triangle below.
    f.ring_r = rnd(g, 0.5f, 1.2f);
    f.tube_r = rnd(g, 0.15f, 0.5f);
    Vec3f n0 = random_unit(g);
    f.a = g() % 10 == 0 ? n0 : random_unit(g);
    Vec3f t1 = vec_normalize_or(vec_cross(n0, {0.3f, 0.8f, 0.5f}), {1, 0, 0});
    Vec3f t2 = vec_cross(n0, t1);
    float reach = f.ring_r + f.tube_r;
    Vec3f centre = f.c + n0 * -rnd(g, 0, reach + 0.3f) + t1 * rnd(g, -reach, reach) + t2 * rnd(g, -reach, reach);
    float size = rnd(g, 0.3f, 4.0f);
    for (Vec3f& p : f.tri.p) p = centre + t1 * rnd(g, -size, size) + t2 * rnd(g, -size, size);
    Vec3f n = vec_cross(f.tri.p[1] - f.tri.p[0], f.tri.p[2] - f.tri.p[0]);
    if (vec_dot(f.c - f.tri.p[0], n) < 0) std::swap(f.tri.p[1], f.tri.p[2]);
    return f;
}

Vec3f mirror(Vec3f v) { return {-v.x, v.y, v.z}; }

// The lowest disc point stands above the face, inside the triangle: the
// clearance is a plain height and the kernel must give it exactly.
bool face_case(const FuzzCase& f) {
    V3 p0 = d3(f.tri.p[0]), p1 = d3(f.tri.p[1]), p2 = d3(f.tri.p[2]);
    V3 n = cross(p1 - p0, p2 - p0);
    V3 a = d3(f.a) * (1 / len(d3(f.a)));
    V3 w = n - a * dot(a, n);
    if (len(w) < 1e-3 * len(n)) return false;  // lying flat: any ring point is lowest
    V3 q1 = d3(f.c) - w * (f.ring_r / len(w));
    if (dot(q1 - p0, n) <= 0) return false;
    V3 pts[3] = {p0, p1, p2};
    for (int i = 0; i < 3; i++)
        if (dot(q1 - pts[i], cross(pts[(i + 1) % 3] - pts[i], n)) > 0) return false;
    return true;
}

TEST(TorusTriangle, AgreesWithBruteForceOnRandomWheels) {
    std::mt19937 g(20240611);
    constexpr int kCases = 20000;
    // The edge search stops after four Newton steps per start; where an edge
    // passes close to the ring square to its radius the quartic has a near
    // double root and the search stops short, under-reporting the depth by up
    // to a few hundredths of a foot. It never over-reports.
    constexpr double kEdgeSlack = 0.06;
    int contacts = 0, clear = 0, faces = 0;
    double worst = 0;
    for (int i = 0; i < kCases; i++) {
        FuzzCase f = random_case(g);
        Vec3f n0 = vec_cross(f.tri.p[1] - f.tri.p[0], f.tri.p[2] - f.tri.p[0]);
        if (vec_length2(n0) < 1e-4f) continue;  // sliver: no stable reference
        Vec3f p, n;
        float depth = geom_torus_triangle_depth(&p, &n, f.c, f.a, f.ring_r, f.tube_r, f.tri);
        ASSERT_TRUE(std::isfinite(depth) && finite3(p) && finite3(n)) << i;
        double disc = disc_triangle_distance(ref_wheel(f.c, f.a, f.ring_r), f.tri);
        double clearance = disc - f.tube_r;
        bool face = face_case(f);
        SCOPED_TRACE(::testing::Message() << "case " << i << " clearance " << clearance << " depth " << depth);
        if (clearance < -0.01) {
            ASSERT_GT(depth, 0);
            contacts++;
        }
        if (clearance > 0.01) {
            ASSERT_LE(depth, 0);
            clear++;
        }
        if (face) {
            ASSERT_NEAR(depth, -clearance, 1e-3);
            faces++;
        } else if (disc > 1e-3) {
            // Disc and triangle apart: the depth is the clearance, give or take the edge search.
            ASSERT_LE(depth, -clearance + 2e-4);
            ASSERT_GE(depth, -clearance - kEdgeSlack);
            worst = std::max(worst, -clearance - depth);
        }
        if (depth > 0) {
            ASSERT_GT(vec_length2(n), 0);
        }

        // The probe either agrees or leaves the case to the edge search.
        Vec3f pp, pn;
        float probe = geom_torus_triangle_probe(&pp, &pn, f.c, f.a, f.ring_r, f.tube_r, f.tri);
        ASSERT_TRUE(probe == 0 || probe == depth);
        if (face) {
            ASSERT_EQ(probe, depth);
        }

        // The mirror image (x negated, winding restored) gives the same depth.
        GeomTriangle m = {{mirror(f.tri.p[0]), mirror(f.tri.p[2]), mirror(f.tri.p[1])}};
        float md = geom_torus_triangle_depth(&pp, &pn, mirror(f.c), mirror(f.a), f.ring_r, f.tube_r, m);
        ASSERT_NEAR(md, depth, face ? 1e-5 : kEdgeSlack);
    }
    // The random cases cover every side well.
    EXPECT_GT(contacts, kCases / 10);
    EXPECT_GT(clear, kCases / 10);
    EXPECT_GT(faces, kCases / 20);
    RecordProperty("worst_edge_shortfall", std::to_string(worst));
}

TEST(SphereTriangle, AgreesWithExactDistanceOnRandomSpheres) {
    std::mt19937 g(777);
    for (int i = 0; i < 20000; i++) {
        GeomTriangle tri;
        for (Vec3f& p : tri.p) p = {rnd(g, -2, 2), rnd(g, -1, 1), rnd(g, -2, 2)};
        Vec3f n = vec_cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]);
        if (vec_length2(n) < 1e-3f) continue;
        Vec3f s = {rnd(g, -3, 3), rnd(g, -2, 2), rnd(g, -3, 3)};
        // Keep the centre on the face's side; below it a sphere counts as sunk, not as clear.
        if (vec_dot(s - tri.p[0], n) < 0) std::swap(tri.p[1], tri.p[2]);
        // Every fifth centre sits right on the outline.
        if (i % 5 == 0) {
            int k = int(g() % 3);
            float t = i % 10 == 0 ? 0 : rnd(g, 0, 1);
            s = tri.p[k] + (tri.p[(k + 1) % 3] - tri.p[k]) * t;
        }
        float rho = rnd(g, 0, 1);
        Vec3f p, nn;
        float depth = geom_sphere_triangle_depth(&p, &nn, s, rho, tri);
        ASSERT_TRUE(std::isfinite(depth) && finite3(p) && finite3(nn)) << i;
        double dist = len(d3(s) - closest_on_triangle(d3(s), d3(tri.p[0]), d3(tri.p[1]), d3(tri.p[2])));
        ASSERT_NEAR(depth, rho - dist, 1e-5) << i;
        ASSERT_NEAR(vec_length(nn), 1, 1e-5) << i;
        ASSERT_NEAR(vec_length(p - s), rho, 1e-5) << i;
    }
}

}  // namespace
