#include "bike/contact_kernels.h"

#include <cmath>
#include <utility>

namespace {

constexpr Vec3f kUp = {0, 1, 0};
constexpr float kTiny = 1.0f / 1048576;  // 2^-20
constexpr float kNewtonFlat = 1.0f / 1073741824.0f;  // 2^-30
constexpr float kNoLength = 1e-30f;
// Well beyond the rounding of a bound on a depth against the depth itself (feet).
constexpr float kDepthBoundMargin = 1.0f / 4096;
// The disc bound: used where every coordinate lies within kDiscBoundNear ft
// of the origin, where single-precision points are within 2^-13 ft of where
// they are meant to be; each input is moved by kDiscBoundSlack (ft) towards
// less, the result by kDiscBoundRounding (relative), and a disc standing
// nearly parallel to the plane (tilt sine below kDiscBoundTilt) gains
// nothing over the plane bound.
constexpr float kDiscBoundNear = 2000;
constexpr float kDiscBoundSlack = 1.0f / 1024;
constexpr float kDiscBoundRounding = 1.0f / 65536;
constexpr float kDiscBoundTilt = 1.0f / 1024;

bool finite3(Vec3f v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v without its part along a (aa = a.a).
Vec3f off_axis(Vec3f v, Vec3f a, float aa) { return aa > kNoLength ? v - a * (vec_dot(v, a) / aa) : v; }

Vec3f face_normal(const GeomTriangle& t) { return vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]); }

Vec3f edge(const GeomTriangle& t, int i) { return t.p[(i + 1) % 3] - t.p[i]; }

// Outside edge i when on the far side of its outward normal E_i x n.
bool outside_edge(const GeomTriangle& t, int i, Vec3f n, Vec3f x) {
    return vec_dot(x - t.p[i], vec_cross(edge(t, i), n)) > 0;
}

bool inside_prism(const GeomTriangle& t, Vec3f n, Vec3f x) {
    return !outside_edge(t, 0, n, x) && !outside_edge(t, 1, n, x) && !outside_edge(t, 2, n, x);
}

float clamp01(float t) {
    if (!(t > 0)) return 0;
    return t < 1 ? t : 1;
}

// The quartic whose roots are the stationary points of the squared distance
// between the edge line and the ring; coefficients t^4 first.
struct Quartic {
    float c[5];
    float value(float t) const { return (((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]; }
    float slope(float t) const { return ((4 * c[0] * t + 3 * c[1]) * t + 2 * c[2]) * t + c[3]; }
};

// At most four accepted steps; a step that makes |Q| grow is refused.
float newton(const Quartic& q, float t) {
    float f = q.value(t);
    for (int accepted = 0; accepted < 4; accepted++) {
        float fp = q.slope(t);
        if (std::fabs(fp) < kNewtonFlat) break;
        float tn = t - f / fp;
        if (!std::isfinite(tn)) break;
        float fn = q.value(tn);
        if (std::fabs(fn) > std::fabs(f)) break;
        t = tn;
        f = fn;
    }
    return t;
}

float ring_distance(Vec3f c, Vec3f a, float ring_r, Vec3f x) {
    return vec_length(x - geom_ring_nearest_point(c, a, ring_r, x));
}

// The lowest ring point relative to the plane of n, as an offset from C of length R.
Vec3f lowest_ring_offset(Vec3f c, Vec3f a, float ring_r, Vec3f n) {
    Vec3f w = vec_cross(vec_cross(n, a), a);
    float ww = vec_length2(w);
    float scale = vec_length2(n) * vec_length2(a) * vec_length2(a);
    if (!(ww > 1e-12f * scale) || !(ww > kNoLength)) {
        // The axle stands along the face normal (a wheel lying on its side):
        // every ring point is equally low, so any one will do.
        return geom_ring_nearest_point(c, a, ring_r, c) - c;
    }
    if (vec_dot(w, n) > 0) w = -w;
    return w * (ring_r / std::sqrt(ww));
}

float edges_search(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r, const GeomTriangle& tri,
                   Vec3f n, float limit);
bool disc_farther_than(Vec3f c, Vec3f w, float ring_r, Vec3f nh, float h, const GeomTriangle& tri, float limit);

// floor: the caller keeps only a depth above it; below, any depth not above
// it will do. disc: the disc bound is tried (the plane bound always is).
float torus_triangle(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                     const GeomTriangle& tri, bool probe, float floor, bool disc = true) {
    *point = c;
    *normal = kUp;
    Vec3f n = face_normal(tri);
    float nn = vec_length2(n);
    float aa = vec_length2(a);
    // No face, no axle or no position: nothing to touch.
    if (!(nn > kNoLength) || !std::isfinite(nn) || !(aa > kNoLength) || !std::isfinite(aa) || !finite3(c))
        return 0;
    Vec3f nh = n * (1.0f / std::sqrt(nn));
    Vec3f p0 = tri.p[0];
    Vec3f w = lowest_ring_offset(c, a, ring_r, n);
    Vec3f q1 = c + w;
    Vec3f q2 = c - w;

    if (vec_dot(q1 - p0, n) > 0) {
        // The whole ring is above the plane, no part of it nearer the plane
        // (or the triangle in it) than its lowest point: a contact here is no
        // deeper than the tube less that height.
        float lowest = vec_dot(q1 - p0, nh);
        if (floor > -INFINITY && tube_r - lowest + kDepthBoundMargin <= floor) return floor;
        // Nor deeper than the tube less the disc's distance from the
        // triangle, the face under the lowest point included.
        if (disc && !probe && floor > -INFINITY && disc_farther_than(c, w, ring_r, nh, lowest, tri, tube_r - floor))
            return floor;
        if (inside_prism(tri, n, q1)) {
            Vec3f foot = q1 - n * (vec_dot(q1 - p0, n) / nn);
            *normal = nh;
            *point = geom_ring_nearest_point(c, a, ring_r, foot) - nh * tube_r;
            return tube_r - vec_length(foot - q1);
        }
    } else if (vec_dot(q2 - p0, n) > 0) {
        // The ring crosses the plane.
        Vec3f x;
        geom_ray_plane(&x, c, w, p0, n);
        if (inside_prism(tri, n, x)) {
            *normal = nh;
            *point = geom_ring_nearest_point(c, a, ring_r, q1) - nh * tube_r;
            return geom_axial_distance(p0, n, q1) + tube_r;
        }
        bool side[3];
        for (int j = 0; j < 3; j++) side[j] = vec_dot(tri.p[j] - c, a) <= 0;
        for (int i = 0; i < 3; i++) {
            if (!outside_edge(tri, i, n, x) || side[i] == side[(i + 1) % 3]) continue;
            Vec3f e = edge(tri, i);
            Vec3f y;
            geom_ray_plane(&y, tri.p[i], e, c, a);
            if (!(vec_length2(y - c) < ring_r * ring_r)) continue;
            // The edge runs through the hub inside the ring.
            Vec3f g = vec_cross(y - c, a);
            if (vec_dot(g, n) < 0) g = -g;
            Vec3f m = vec_normalize_or(vec_cross(e, g), nh);
            *normal = m;
            *point = geom_ring_nearest_point(c, a, ring_r, y) - m * tube_r;
            return tube_r - kTiny;
        }
    } else {
        // The whole ring is at or below the plane: buried when under the triangle seen from above.
        if (inside_prism(tri, kUp, c)) {
            *point = q1;
            *normal = kUp;
            return 2 * ring_r;
        }
    }
    if (probe) return 0;
    // Distances from tube_r - floor on give no depth above the floor.
    float limit = floor > -INFINITY ? tube_r - floor : INFINITY;
    return tube_r - edges_search(point, normal, c, a, ring_r, tube_r, tri, n, limit);
}

// A lower bound on the distance of the ring from the segment from p along e:
// no point of the segment is nearer the ring's plane than the segment's
// nearest approach to it, nor nearer the ring's circle within that plane than
// its radial distance from the axle allows. ah is the unit axle. Lowered by a
// margin well beyond the rounding of the bound and of the search, so that the
// search can never find a distance below it.
float edge_distance_bound(Vec3f c, Vec3f ah, float ring_r, Vec3f p, Vec3f e) {
    Vec3f d0 = p - c, d1 = p + e - c;
    float s0 = vec_dot(d0, ah), s1 = vec_dot(d1, ah);
    float axial = s0 > 0 && s1 > 0 ? geom_lower(s0, s1) : (s0 < 0 && s1 < 0 ? geom_lower(-s0, -s1) : 0);
    // The parts off the axle move linearly along the segment.
    Vec3f u0 = d0 - ah * s0, u1 = d1 - ah * s1, du = u1 - u0;
    float dd = vec_length2(du);
    float t = dd > kNoLength ? clamp01(-vec_dot(u0, du) / dd) : 0;
    float r_min = std::sqrt(vec_length2(u0 + du * t));
    // Squared lengths: no zero below +0.
    float r_max = std::sqrt(geom_upper(vec_length2(u0), vec_length2(u1)));
    float radial = r_min > ring_r ? r_min - ring_r : (r_max < ring_r ? ring_r - r_max : 0);
    float bound = std::sqrt(axial * axial + radial * radial);
    return bound * (1 - 1.0f / 65536) - 1.0f / 16384;
}

// True when no point of the wheel's disc (ring included) lies within limit
// of the triangle, for a ring wholly above the triangle's plane (lowest point
// c + w at height h over it, nh the unit face normal), so that neither the
// face under the lowest point nor the edge and vertex search could find
// anything nearer. A disc point whose chord from the
// lowest point is rho rises at least sigma rho^2 / 2R over it (sigma: the
// sine of the tilt between the disc and the plane) and moves at most rho
// along the plane, so a triangle lying d along the plane from the lowest
// point's foot is at least sqrt(h^2 + d^2 g / (1 + g)) away, g = h sigma / R.
// The inputs are taken at their least within the rounding of a track's
// coordinates (kDiscBoundNear), and the bound is made to clear the limit by
// the rounding of the search's own distances.
bool disc_farther_than(Vec3f c, Vec3f w, float ring_r, Vec3f nh, float h, const GeomTriangle& tri, float limit) {
    for (Vec3f p : {c, tri.p[0], tri.p[1], tri.p[2]})
        if (!(std::fabs(p.x) < kDiscBoundNear && std::fabs(p.y) < kDiscBoundNear && std::fabs(p.z) < kDiscBoundNear))
            return false;
    float sigma = -vec_dot(w, nh) / ring_r - kDiscBoundSlack;
    float h_lo = h - kDiscBoundSlack;
    if (!(sigma > kDiscBoundTilt) || !(h_lo > 0) || !(ring_r > 0)) return false;
    float far = std::sqrt(geom_point_triangle_distance2(c + w, tri)) - kDiscBoundSlack;
    float h_hi = h + kDiscBoundSlack;
    float along2 = far > h_hi ? (far - h_hi) * (far + h_hi) : 0;
    float g = h_lo * sigma / ring_r;
    float bound2 = (h_lo * h_lo + along2 * (g / (1 + g))) * (1 - kDiscBoundRounding);
    float need = limit + 2 * kDiscBoundSlack;
    return need > 0 && bound2 > need * need;
}

// The edge and vertex search. Distances at or beyond limit need not be
// exact: an edge whose bound reaches the limit, or lies beyond the nearest
// distance already found, is not searched (it can be neither the nearest nor
// nearer than the limit). The nearest of what is searched is what a search of
// every edge finds whenever that lies below the limit.
float edges_search(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r, const GeomTriangle& tri,
                   Vec3f n, float limit) {
    float aa = vec_length2(a);
    float ia = aa > kNoLength ? 1.0f / aa : 0;
    float dist[6];
    Vec3f nearest[3];
    float rr = ring_r * ring_r;

    // The vertices first: they are cheap and bound the edges' search.
    for (int j = 0; j < 3; j++) {
        Vec3f v = tri.p[j] - c;
        Vec3f vp = off_axis(v, a, aa);
        float vv = vec_length2(vp);
        if (vv > rr) vp = vp * (ring_r / std::sqrt(vv));
        dist[3 + j] = vec_length(c + vp - tri.p[j]);
    }
    // Lengths (no zero below +0), compared only.
    float found = geom_lower(dist[3], geom_lower(dist[4], dist[5]));

    // Then the edges, the most promising first.
    float bound[3];
    int order[3] = {0, 1, 2};
    bool bounded = aa > kNoLength && std::isfinite(aa);
    Vec3f ah = bounded ? a * (1.0f / std::sqrt(aa)) : a;
    for (int i = 0; i < 3; i++) {
        bound[i] = bounded ? edge_distance_bound(c, ah, ring_r, tri.p[i], edge(tri, i)) : -INFINITY;
        if (!(bound[i] == bound[i])) bound[i] = -INFINITY;  // a NaN bound rules nothing out
    }
    for (int i = 1; i < 3; i++)
        for (int j = i; j > 0 && bound[order[j]] < bound[order[j - 1]]; j--) std::swap(order[j], order[j - 1]);

    for (int step = 0; step < 3; step++) {
        int i = order[step];
        Vec3f p = tri.p[i];
        Vec3f e = edge(tri, i);
        Vec3f d = c - p;
        float ee = vec_dot(e, e);
        nearest[i] = p;
        if (!(ee > kNoLength) || bound[i] > found || bound[i] >= limit) {
            dist[i] = INFINITY;  // a point edge (its vertex stands for it), or one that cannot be the nearest
            continue;
        }
        float ed = vec_dot(e, d), ea = vec_dot(e, a), dd = vec_dot(d, d), da = vec_dot(d, a);
        float a2 = ee - ea * ea * ia, a1 = ed - ea * da * ia, a0 = dd - da * da * ia;
        Quartic q;
        q.c[0] = -ee * ee * a2;
        q.c[1] = 2 * ee * ee * a1 + 2 * ee * ed * a2;
        q.c[2] = rr * a2 * a2 - ee * ee * a0 - 4 * ee * ed * a1 - ed * ed * a2;
        q.c[3] = -2 * rr * a2 * a1 + 2 * ee * ed * a0 + 2 * ed * ed * a1;
        q.c[4] = rr * a1 * a1 - ed * ed * a0;

        float t0 = ed / ee;
        Vec3f qv = vec_cross(vec_cross(e, a), a);
        float qq = vec_length2(qv);
        float delta = qq >= ring_r * 1e-6f && qq > kNoLength
                          ? std::fabs(vec_dot(qv * (ring_r / std::sqrt(qq)), e)) / ee
                          : ring_r * 0.001f;
        float ta = clamp01(newton(q, t0 - delta));
        float tb = clamp01(newton(q, t0 + delta));
        Vec3f xa = p + e * ta, xb = p + e * tb;
        float da_ring = ring_distance(c, a, ring_r, xa), db_ring = ring_distance(c, a, ring_r, xb);
        if (db_ring < da_ring) {
            nearest[i] = xb;
            dist[i] = db_ring;
        } else {
            nearest[i] = xa;
            dist[i] = da_ring;
        }
        found = geom_lower(found, dist[i]);
    }
    int k = 0;
    for (int i = 1; i < 6; i++)
        if (dist[i] < dist[k]) k = i;

    if (k >= 3) {
        // A vertex beside the wheel: push along the axle, away from it.
        Vec3f v = tri.p[k - 3];
        *point = v;
        *normal = vec_dot(v - c, a) > 0 ? -a : a;
        return dist[k];
    }
    Vec3f y = nearest[k];
    Vec3f g_point = geom_ring_nearest_point(c, a, ring_r, y);
    *point = y;
    if (dist[k] > kTiny) {
        *normal = g_point - y;
        return dist[k];
    }
    // The edge runs through the ring itself: push across the edge and the ring's tangent.
    Vec3f g = vec_cross(g_point - c, a);
    if (vec_dot(g, n) < 0) g = -g;
    Vec3f m = vec_cross(edge(tri, k), g);
    if (vec_length2(m) < kTiny) m = n;
    m = vec_normalize_or(m, kUp);
    *normal = m;
    *point = g_point - m * tube_r;
    return dist[k];
}

}  // namespace

Vec3f geom_ring_nearest_point(Vec3f c, Vec3f a, float ring_r, Vec3f p) {
    float aa = vec_length2(a);
    Vec3f d = off_axis(p - c, a, aa);
    // On the axis: any ring point is nearest; take the first trial direction
    // that leaves something in the wheel plane.
    for (int k = 1; k < 8 && vec_length2(d) < ring_r * 1e-6f; k++) {
        Vec3f trial = {k & 1 ? ring_r : 0, k & 2 ? ring_r : 0, k & 4 ? ring_r : 0};
        d = off_axis(trial, a, aa);
    }
    float dd = vec_length2(d);
    if (!(dd > kNoLength) || !std::isfinite(dd)) return c;
    return c + d * (ring_r / std::sqrt(dd));
}

float geom_axial_distance(Vec3f a, Vec3f n, Vec3f b) {
    float nn = vec_length2(n);
    if (!(nn > kNoLength)) return vec_length(b - a);
    return std::fabs(vec_dot(b - a, n)) / std::sqrt(nn);
}

int geom_ray_plane(Vec3f* out, Vec3f o, Vec3f d, Vec3f q, Vec3f n) {
    float nd = vec_dot(n, d);
    if (nd != 0) {
        Vec3f hit = o + d * (vec_dot(q - o, n) / nd);
        if (finite3(hit)) {
            *out = hit;
            return 1;
        }
    }
    *out = o;
    return 0;
}

float geom_torus_triangle_depth(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri) {
    return torus_triangle(point, normal, c, a, ring_r, tube_r, tri, false, -INFINITY);
}

float geom_torus_triangle_depth_above(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                      const GeomTriangle& tri, float floor) {
    return torus_triangle(point, normal, c, a, ring_r, tube_r, tri, false, floor);
}

float geom_torus_triangle_depth_plane_above(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r,
                                            float tube_r, const GeomTriangle& tri, float floor) {
    return torus_triangle(point, normal, c, a, ring_r, tube_r, tri, false, floor, false);
}

float geom_torus_triangle_probe(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri) {
    return torus_triangle(point, normal, c, a, ring_r, tube_r, tri, true, -INFINITY);
}

float geom_torus_triangle_edges(Vec3f* point, Vec3f* normal, Vec3f c, Vec3f a, float ring_r, float tube_r,
                                const GeomTriangle& tri, Vec3f n) {
    return edges_search(point, normal, c, a, ring_r, tube_r, tri, n, INFINITY);
}

float geom_sphere_triangle_depth(Vec3f* point, Vec3f* normal, Vec3f s, float rho, const GeomTriangle& tri) {
    *point = s;
    *normal = kUp;
    Vec3f n = face_normal(tri);
    float nn = vec_length2(n);
    if (!(nn > kNoLength) || !std::isfinite(nn) || !finite3(s)) return 0;
    Vec3f nh = n * (1.0f / std::sqrt(nn));

    if (!inside_prism(tri, n, s)) {
        // Beside the triangle: the nearest point of its outline decides, edge or vertex.
        float best = INFINITY;
        Vec3f best_point = tri.p[0];
        for (int j = 0; j < 3; j++) {
            Vec3f e = edge(tri, j);
            float ee = vec_dot(e, e);
            float t = ee > kNoLength ? clamp01(vec_dot(s - tri.p[j], e) / ee) : 0;
            Vec3f x = tri.p[j] + e * t;
            float d2 = vec_length2(s - x);
            if (d2 < best) {
                best = d2;
                best_point = x;
            }
        }
        // A centre right on the outline has no direction of its own: use the face's.
        Vec3f m = vec_normalize_or(s - best_point, nh);
        *normal = m;
        *point = s - m * rho;
        return rho - std::sqrt(best);
    }
    float z = rho - vec_dot(s - tri.p[0], nh);
    if (z <= 2 * rho) {
        *normal = nh;
        *point = s - nh * rho;
        return z;
    }
    // More than a radius below the plane: only a sphere under the triangle seen from above is buried in it.
    if (!inside_prism(tri, kUp, s)) return 0;
    *normal = kUp;
    *point = s - kUp * rho;
    return z;
}

void geom_torus_surface_point(Vec3f* point, Vec3f n, Vec3f c, Vec3f a, float ring_r, float tube_r) {
    *point = geom_ring_nearest_point(c, a, ring_r, *point) - n * tube_r;
}
