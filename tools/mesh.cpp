/*
 * Builds triangle meshes with normals, texture coordinates and bone influences from simple shapes,
 * each appended to a Mesh. Tubes become sweeps; sweeps, lathes, ellipsoids and surfaces lay out
 * rows of points that mesh_grid turns into vertices and triangles, while boxes and extrusions add
 * their flat faces directly. A triangle's outside is the side from which its corners run
 * counter-clockwise, and the shapes keep normals and winding in step. As shapes only append, a
 * caller can note the vertex count beforehand and pass it as "first" to the functions that rework
 * normals or texture coordinates.
 */
#include "tools/mesh.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

// Texture coordinates of a point by the map; s and t are the primitive's own
// parameters in 0..1.
void map_uv(const UvMap& uv, Vec3f p, float s, float t, float* u, float* v) {
    // Mode 1 overwrites both values below, so swap has an effect only in the other modes.
    float a = uv.swap ? t : s, b = uv.swap ? s : t;
    if (uv.mode == 1) {
        // A side view: the position alone decides, not s and t. With z from -1 to 1, z = 0.5 gives
        // a = 0.75; giving the two ends in reverse order mirrors the picture. The spans must not
        // be zero.
        a = (p.z - uv.lo_a) / (uv.hi_a - uv.lo_a);
        // Counted down from the top, so the highest point lands on v0.
        b = (uv.hi_b - p.y) / (uv.hi_b - uv.lo_b);
    }
    // Points beyond the mapped span take the rectangle's edge instead of reaching into whatever
    // lies next to it in the texture.
    a = clamp01(a);
    b = clamp01(b);
    *u = uv.rect.u0 + (uv.rect.u1 - uv.rect.u0) * a;
    *v = uv.rect.v0 + (uv.rect.v1 - uv.rect.v0) * b;
}

MeshVertex vertex(Vec3f p, Vec3f n, const UvMap& uv, float s, float t, Influence w) {
    MeshVertex v{p, n, 0, 0, w};
    map_uv(uv, p, s, t, &v.u, &v.v);
    return v;
}

}  // namespace

Influence influence_one(int32_t bone) {
    Influence w;
    w.count = 1;
    w.share[0] = {bone, 1};
    return w;
}

// The two shares add up to 1. At either end the result is a single influence, so no bone is listed
// with a share of zero.
Influence influence_blend(int32_t a, int32_t b, float t) {
    t = clamp01(t);
    if (t <= 0) return influence_one(a);
    if (t >= 1) return influence_one(b);
    Influence w;
    w.count = 2;
    w.share[0] = {a, 1 - t};
    w.share[1] = {b, t};
    return w;
}

Vec3f vnorm(Vec3f a) { return vec_normalize_or(a, {0, 1, 0}); }
// t is not clamped: values outside 0..1 carry on along the line.
Vec3f vlerp(Vec3f a, Vec3f b, float t) { return a + (b - a) * t; }

// The returned index stays valid while vertices are only appended.
int32_t Mesh::add(const MeshVertex& v) {
    verts.push_back(v);
    return int32_t(verts.size() - 1);
}

// Corners are stored three in a row without a range check; mirrored_x and mesh_recompute_normals
// step through the list in threes and rely on that.
void Mesh::triangle(int32_t a, int32_t b, int32_t c) {
    tris.push_back(a);
    tris.push_back(b);
    tris.push_back(c);
}

void Mesh::append(const Mesh& other) {
    // Taken before the insert: the other mesh's indices count from its own first vertex and must
    // move up by this many.
    int32_t base = int32_t(verts.size());
    verts.insert(verts.end(), other.verts.begin(), other.verts.end());
    for (int32_t i : other.tris) tris.push_back(base + i);
}

void Mesh::translate(Vec3f d) {
    for (MeshVertex& v : verts) v.p = v.p + d;
}

// Bones and texture coordinates are copied unchanged, so a mirrored part still follows the
// source's bones until the caller changes them.
Mesh Mesh::mirrored_x() const {
    Mesh m = *this;
    for (MeshVertex& v : m.verts) {
        v.p.x = -v.p.x;
        v.n.x = -v.n.x;
    }
    // A reflection turns each triangle inside out; swapping two corners restores its outside.
    for (size_t i = 0; i < m.tris.size(); i += 3) std::swap(m.tris[i + 1], m.tris[i + 2]);
    return m;
}

UvMap uv_rect(UvRect r) {
    UvMap m;
    m.rect = r;
    return m;
}
UvMap uv_side(UvRect r, float z0, float z1, float y0, float y1) {
    UvMap m;
    m.rect = r;
    m.mode = 1;
    m.lo_a = z0;
    m.hi_a = z1;
    m.lo_b = y0;
    m.hi_b = y1;
    return m;
}

// Turns rows x cols points, stored row by row, into a smooth surface. A closed grid joins its last
// column to the first. outward 1 keeps the side from which column direction, then row direction,
// turns counter-clockwise; -1 takes the other side, and 0 picks the side facing away from the
// points' centre. row_influence, when given, needs an entry for each row. Fewer than two rows or
// columns, or too few points, add nothing.
void mesh_grid(Mesh* m, const std::vector<Vec3f>& pts, int rows, int cols, bool closed, const UvMap& uv,
               const std::vector<Influence>* row_influence, int outward) {
    if (rows < 2 || cols < 2 || pts.size() < size_t(rows) * size_t(cols)) return;
    auto P = [&](int r, int c) { return pts[size_t(r) * size_t(cols) + size_t(c)]; };
    const int spans = closed ? cols : cols - 1;

    // Face normals (area weighted) gathered at the corners.
    std::vector<Vec3f> acc(size_t(rows) * size_t(cols), Vec3f{0, 0, 0});
    Vec3f centroid{0, 0, 0};
    for (const Vec3f& p : pts) centroid = centroid + p;
    centroid = centroid * (1.0f / float(rows * cols));
    float facing = 0;
    for (int r = 0; r + 1 < rows; r++)
        for (int c = 0; c < spans; c++) {
            int c1 = (c + 1) % cols;
            Vec3f a = P(r, c), b = P(r, c1), cc = P(r + 1, c1), d = P(r + 1, c);
            // The cross product of the diagonals is twice the quad's area along its normal. It
            // still works when one edge has shrunk to a point, as at the pole of an ellipsoid,
            // where one corner's edges would give zero.
            Vec3f n = vec_cross(cc - a, d - b);
            Vec3f mid = (a + b + cc + d) * 0.25f;
            // Positive when the quad faces away from the centre; the sum lets the larger faces
            // outvote small dents.
            facing += vec_dot(mid - centroid, n);
            for (auto [rr, ci] : {std::pair{r, c}, {r, c1}, {r + 1, c1}, {r + 1, c}}) {
                Vec3f& s = acc[size_t(rr) * size_t(cols) + size_t(ci)];
                s = s + n;
            }
        }
    float sign = outward == 0 ? (facing >= 0 ? 1.0f : -1.0f) : float(outward);

    // Row parameter by the distance between row centres.
    std::vector<float> along(size_t(rows), 0.0f);
    // Even steps in t would stretch the texture where rows lie far apart. Rows whose centres are 1
    // and then 3 apart get t = 0, 0.25 and 1.
    for (int r = 1; r < rows; r++) {
        Vec3f a{0, 0, 0}, b{0, 0, 0};
        for (int c = 0; c < cols; c++) {
            a = a + P(r - 1, c);
            b = b + P(r, c);
        }
        along[size_t(r)] = along[size_t(r - 1)] + vec_length(b - a) / float(cols);
    }
    float total = along.back();
    // A closed grid repeats its first column, so that s can reach 1 at the seam instead of running
    // back to 0 across the last quad. Eight columns give nine vertices per row, the ninth with the
    // position and normal of the first.
    const int out_cols = closed ? cols + 1 : cols;
    const int32_t base = int32_t(m->verts.size());
    for (int r = 0; r < rows; r++) {
        // Concentric rows, as in a flat disc, share one centre and leave a total of zero; they are
        // spaced evenly instead.
        float t = total > 0 ? along[size_t(r)] / total : float(r) / float(rows - 1);
        Influence w = row_influence ? (*row_influence)[size_t(r)] : Influence{};
        for (int c = 0; c < out_cols; c++) {
            int ci = c % cols;
            Vec3f n = vec_normalize_or(acc[size_t(r) * size_t(cols) + size_t(ci)] * sign, {0, 1, 0});
            float s = float(c) / float(out_cols - 1);
            m->add(vertex(P(r, ci), n, uv, s, t, w));
        }
    }
    for (int r = 0; r + 1 < rows; r++)
        for (int c = 0; c < spans; c++) {
            // Indices step by out_cols, not cols, because of the repeated seam column; b = a + 1
            // therefore needs no wrap.
            int32_t a = base + r * out_cols + c, b = a + 1, d = a + out_cols, cc = d + 1;
            // Split along the shorter diagonal: a long thin skewed quad split the
            // other way folds one of its triangles over.
            if (vec_length2(m->verts[size_t(cc)].p - m->verts[size_t(a)].p) >
                vec_length2(m->verts[size_t(d)].p - m->verts[size_t(b)].p)) {
                if (sign > 0) {
                    m->triangle(a, b, d);
                    m->triangle(b, cc, d);
                } else {
                    m->triangle(a, d, b);
                    m->triangle(b, d, cc);
                }
                continue;
            }
            if (sign > 0) {
                m->triangle(a, b, cc);
                m->triangle(a, cc, d);
            } else {
                m->triangle(a, cc, b);
                m->triangle(a, d, cc);
            }
        }
}

// Carries a cross-section along the path and skins it. Each station gives the section's centre,
// half-axes, shape and influence; side says which way the section's x axis should point as far as
// the path allows. Fewer than two stations or three sides add nothing.
void mesh_sweep(Mesh* m, const std::vector<Station>& path, Vec3f side, int sides, const UvMap& uv, bool cap_start,
                bool cap_end) {
    const int n = int(path.size());
    if (n < 2 || sides < 3) return;
    std::vector<Vec3f> pts;
    std::vector<Influence> w;
    std::vector<Vec3f> tangents, sides_at, ups;
    Vec3f last_side = side;
    for (int i = 0; i < n; i++) {
        // The direction runs from the previous station to the next, which halves the turn at a
        // bend; the clamped indices make it one-sided at the ends.
        Vec3f d = path[size_t(std::min(i + 1, n - 1))].c - path[size_t(std::max(i - 1, 0))].c;
        Vec3f t = vec_normalize_or(d, {0, 0, 1});
        // Removing the part along the path leaves the section square to it.
        Vec3f s = side - t * vec_dot(side, t);
        // Where side gives nothing usable, the previous station's side is carried on, which keeps
        // the section from twisting suddenly.
        if (vec_length2(s) < 1e-6f) s = last_side - t * vec_dot(last_side, t);
        if (vec_length2(s) < 1e-6f) {
            // The path runs along the side direction: any perpendicular will do.
            Vec3f other = std::fabs(t.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{0, 0, 1};
            s = vec_cross(other, t);
        }
        s = vec_normalize_or(s, {1, 0, 0});
        last_side = s;
        Vec3f up = vnorm(vec_cross(s, t));
        tangents.push_back(t);
        sides_at.push_back(s);
        ups.push_back(up);
        const Station& st = path[size_t(i)];
        for (int k = 0; k < sides; k++) {
            float a = 2 * kPi * float(k) / float(sides);
            float ca = std::cos(a), sa = std::sin(a);
            // The exponent of a superellipse: squareness 2 gives 1, a plain ellipse, and 4 gives
            // 0.5, which pushes the 45 degree point from 0.71 of each half-axis out to 0.84. The
            // floor of 0.5 keeps the exponent at 4 or less.
            float e = 2.0f / std::max(st.squareness, 0.5f);
            float x = st.rx * std::copysign(std::pow(std::fabs(ca), e), ca);
            float y = st.ry * std::copysign(std::pow(std::fabs(sa), e), sa);
            // The arch bends the section down by a parabola: nothing at the middle, the full arch
            // at x = rx, a quarter of it halfway.
            if (st.rx > 0) y -= st.arch * (x / st.rx) * (x / st.rx);
            pts.push_back(st.c + s * x + up * y);
        }
        w.push_back(st.w);
    }
    // The section runs from side towards up, and up is side x tangent, so the grid's own normals
    // point inward; hence -1.
    mesh_grid(m, pts, n, sides, true, uv, &w, -1);
    // A cap is the section's outline, cut into triangles (arched sections are
    // not star-shaped about their centre).
    auto cap = [&](int i, bool start) {
        // Caps get vertices of their own, with the path direction as normal, so the rim stays a
        // hard edge.
        Vec3f nrm = tangents[size_t(i)] * (start ? -1.0f : 1.0f);
        int32_t first = int32_t(m->verts.size());
        std::vector<std::pair<float, float>> outline;
        for (int k = 0; k < sides; k++) {
            Vec3f p = pts[size_t(i) * size_t(sides) + size_t(k)];
            Vec3f d = p - path[size_t(i)].c;
            // Back to section coordinates, measured after squareness and arch, because triangulate
            // works in two dimensions.
            outline.push_back({vec_dot(d, sides_at[size_t(i)]), vec_dot(d, ups[size_t(i)])});
            m->add(vertex(p, nrm, uv, float(k) / float(sides), start ? 0.0f : 1.0f, path[size_t(i)].w));
        }
        // Counter-clockwise in (side, up) faces -t: the start cap's way round.
        std::vector<int> tri = triangulate(outline);
        for (size_t k = 0; k + 2 < tri.size(); k += 3) {
            if (start)
                m->triangle(first + tri[k], first + tri[k + 1], first + tri[k + 2]);
            else
                m->triangle(first + tri[k], first + tri[k + 2], first + tri[k + 1]);
        }
    };
    if (cap_start) cap(0, true);
    if (cap_end) cap(n - 1, false);
}

// A sweep with the same radius at every station; caps opens or closes both ends together.
void mesh_tube(Mesh* m, const std::vector<Vec3f>& pts, float radius, int sides, const UvMap& uv, bool caps,
               Vec3f side) {
    std::vector<Station> path;
    for (const Vec3f& p : pts) path.push_back({p, radius, radius, 2, 0, {}});
    mesh_sweep(m, path, side, sides, uv, caps, caps);
}

// Turns the profile (r from the axis, h along it) round the axis. The order of its points decides
// the outside: with h rising the wall faces away from the axis, with h falling towards it; at
// constant h, a shrinking r makes a disc that faces along the axis.
void mesh_lathe(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                int segments, const UvMap& uv, Influence w) {
    if (profile.size() < 2 || segments < 3) return;
    axis = vnorm(axis);
    // ref only sets where the seam lies; its part along the axis is dropped so that the circle
    // stays square to the axis.
    ref = vnorm(ref - axis * vec_dot(ref, axis));
    Vec3f ref2 = vec_cross(axis, ref);
    std::vector<Vec3f> pts;
    for (const ProfilePoint& q : profile)
        for (int k = 0; k < segments; k++) {
            float a = 2 * kPi * float(k) / float(segments);
            pts.push_back(origin + axis * q.h + (ref * std::cos(a) + ref2 * std::sin(a)) * q.r);
        }
    std::vector<Influence> rows(profile.size(), w);
    mesh_grid(m, pts, int(profile.size()), segments, true, uv, &rows, 1);
}

// As mesh_lathe, but over the angles a0 to a1 in radians and left open, so both end columns are
// real points: segments + 1 of them.
void mesh_lathe_arc(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                    float a0, float a1, int segments, const UvMap& uv) {
    if (profile.size() < 2 || segments < 1) return;
    axis = vnorm(axis);
    ref = vnorm(ref - axis * vec_dot(ref, axis));
    Vec3f ref2 = vec_cross(axis, ref);
    std::vector<Vec3f> pts;
    for (const ProfilePoint& q : profile)
        for (int k = 0; k <= segments; k++) {
            float a = a0 + (a1 - a0) * float(k) / float(segments);
            pts.push_back(origin + axis * q.h + (ref * std::cos(a) + ref2 * std::sin(a)) * q.r);
        }
    // Sweeping backwards reverses the column order, so the sign is turned to keep the same
    // outside.
    mesh_grid(m, pts, int(profile.size()), segments + 1, false, uv, nullptr, a1 > a0 ? 1 : -1);
}

// Each pair of neighbouring points becomes a lathe of its own. The ring between two bands exists
// twice, so its normals are not averaged and the edge stays crisp. Each band also spans the whole
// texture rectangle.
void mesh_lathe_sharp(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                      int segments, const UvMap& uv) {
    for (size_t i = 0; i + 1 < profile.size(); i++)
        mesh_lathe(m, {profile[i], profile[i + 1]}, origin, axis, ref, segments, uv);
}

// Rebuilds smooth normals for the vertices from first on, for use after points have been moved.
// Vertices are joined by index, not by position, so seams and hard edges made of repeated vertices
// stay split.
void mesh_recompute_normals(Mesh* m, size_t first) {
    std::vector<Vec3f> acc(m->verts.size(), Vec3f{0, 0, 0});
    for (size_t i = 0; i < m->tris.size(); i += 3) {
        int32_t a = m->tris[i], b = m->tris[i + 1], c = m->tris[i + 2];
        // A triangle with just one corner in the range still counts, as it shapes that corner's
        // normal.
        if (size_t(a) < first && size_t(b) < first && size_t(c) < first) continue;
        Vec3f n = vec_cross(m->verts[size_t(b)].p - m->verts[size_t(a)].p, m->verts[size_t(c)].p - m->verts[size_t(a)].p);
        for (int32_t k : {a, b, c}) acc[size_t(k)] = acc[size_t(k)] + n;
    }
    // The old normal is passed as the fallback for a vertex whose triangles add up to nothing.
    for (size_t i = first; i < m->verts.size(); i++) m->verts[i].n = vec_normalize_or(acc[i], m->verts[i].n);
}

// Mirrors the picture within one rectangle, whose edges count as inside: with u from 0.25 to 0.5,
// 0.3 becomes 0.45. Vertices mapped elsewhere keep their coordinates, so u0 must not exceed u1,
// nor v0 exceed v1.
void mesh_flip_u(Mesh* m, size_t first, UvRect rect) {
    for (size_t i = first; i < m->verts.size(); i++) {
        MeshVertex& v = m->verts[i];
        if (v.u >= rect.u0 && v.u <= rect.u1 && v.v >= rect.v0 && v.v <= rect.v1) v.u = rect.u0 + rect.u1 - v.u;
    }
}

void mesh_flip_v(Mesh* m, size_t first, UvRect rect) {
    for (size_t i = first; i < m->verts.size(); i++) {
        MeshVertex& v = m->verts[i];
        if (v.u >= rect.u0 && v.u <= rect.u1 && v.v >= rect.v0 && v.v <= rect.v1) v.v = rect.v0 + rect.v1 - v.v;
    }
}

// ax, ay and az must be unit length and right-handed: they serve as the normals directly, and the
// winding follows from their order.
void mesh_box(Mesh* m, Vec3f centre, Vec3f ax, Vec3f ay, Vec3f az, Vec3f half, const UvMap& uv, Influence w) {
    const Vec3f axes[3] = {ax * half.x, ay * half.y, az * half.z};
    const Vec3f dirs[3] = {ax, ay, az};
    for (int f = 0; f < 6; f++) {
        int i = f / 2;
        float sgn = (f % 2) ? -1.0f : 1.0f;
        Vec3f n = dirs[i] * sgn;
        // Taking the next two axes in cyclic order makes u x v point along axis i.
        Vec3f u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
        Vec3f c = centre + axes[i] * sgn;
        // Corners counter-clockwise seen from outside.
        Vec3f q[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
        // The opposite face needs the reverse order. The texture corners stay in place, so on
        // these faces s follows v and t follows u.
        if (sgn < 0) std::swap(q[1], q[3]);
        int32_t first = int32_t(m->verts.size());
        const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; k++) m->add(vertex(q[k], n, uv, st[k][0], st[k][1], w));
        m->triangle(first, first + 1, first + 2);
        m->triangle(first, first + 2, first + 3);
    }
}

void mesh_aabb(Mesh* m, Vec3f lo, Vec3f hi, const UvMap& uv) {
    mesh_box(m, (lo + hi) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, (hi - lo) * 0.5f, uv);
}

// Rings run from the -ay pole to the +ay pole, and each pole is a whole row of points in one spot.
// mesh_grid spaces t by row centres, so the texture follows height, not angle: with four rings the
// first ring after the pole gets t = 0.15, not 0.25.
void mesh_ellipsoid(Mesh* m, Vec3f centre, Vec3f ax, Vec3f ay, Vec3f az, Vec3f radii, int rings, int segments,
                    const UvMap& uv, Influence w) {
    std::vector<Vec3f> pts;
    for (int r = 0; r <= rings; r++) {
        float th = kPi * float(r) / float(rings);
        for (int k = 0; k < segments; k++) {
            float ph = 2 * kPi * float(k) / float(segments);
            pts.push_back(centre + ax * (radii.x * std::sin(th) * std::cos(ph)) - ay * (radii.y * std::cos(th)) +
                          az * (radii.z * std::sin(th) * std::sin(ph)));
        }
    }
    std::vector<Influence> rows(size_t(rings + 1), w);
    // The axes may be left- or right-handed, so the outside is found from the shape itself.
    mesh_grid(m, pts, rings + 1, segments, true, uv, &rows, 0);
}

// Returns index triples into the outline, which must run counter-clockwise without crossing
// itself. From three points up there are n - 2 triangles, wound like the outline; fewer points
// give none. For a unit square from (0,0), the corner at 0 goes first as {3, 0, 1}, leaving {1, 2,
// 3}.
std::vector<int> triangulate(const std::vector<std::pair<float, float>>& outline) {
    std::vector<int> out, idx;
    const int n = int(outline.size());
    for (int i = 0; i < n; i++) idx.push_back(i);
    auto cross = [&](int a, int b, int c) {
        auto [ax, ay] = outline[size_t(a)];
        auto [bx, by] = outline[size_t(b)];
        auto [cx, cy] = outline[size_t(c)];
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    auto inside = [&](int p, int a, int b, int c) {
        // Points on the border count as inside, so an ear is not cut along an edge that touches
        // another point.
        return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
    };
    // Ear clipping: cut off a convex corner with no other point inside it.
    int guard = n * n + 8;
    while (idx.size() > 3 && guard-- > 0) {
        bool cut = false;
        for (size_t k = 0; k < idx.size(); k++) {
            int a = idx[(k + idx.size() - 1) % idx.size()], b = idx[k], c = idx[(k + 1) % idx.size()];
            // Reflex and straight corners can't be ears.
            if (cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (int p : idx)
                if (p != a && p != b && p != c && inside(p, a, b, c)) empty = false;
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            idx.erase(idx.begin() + long(k));
            cut = true;
            break;
        }
        if (!cut) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    else  // not simple: a fan keeps every point covered
        for (size_t k = 1; k + 1 < idx.size(); k++) out.insert(out.end(), {idx[0], idx[k], idx[k + 1]});
    return out;
}

// Makes a plate from a counter-clockwise outline in the ax, ay plane, half the thickness to either
// side of origin. Front, back and walls have separate vertices, which keeps the edges hard.
// edge_uv, when given, maps the back and the walls, leaving uv to the front alone.
void mesh_extrude(Mesh* m, const std::vector<std::pair<float, float>>& outline, Vec3f origin, Vec3f ax, Vec3f ay,
                  float thickness, const UvMap& uv, Influence w, const UvRect* edge_uv) {
    const int n = int(outline.size());
    if (n < 3) return;
    Vec3f nrm = vnorm(vec_cross(ax, ay));
    float x0 = outline[0].first, x1 = x0, y0 = outline[0].second, y1 = y0;
    for (auto [x, y] : outline) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const UvMap back = edge_uv ? uv_rect(*edge_uv) : uv;
    auto at = [&](int i, float side) {
        return origin + ax * outline[size_t(i)].first + ay * outline[size_t(i)].second + nrm * (side * thickness / 2);
    };
    auto st = [&](int i, float* s, float* t) {
        *s = x1 > x0 ? (outline[size_t(i)].first - x0) / (x1 - x0) : 0.5f;
        *t = y1 > y0 ? (y1 - outline[size_t(i)].second) / (y1 - y0) : 0.5f;
    };
    const std::vector<int> tri = triangulate(outline);
    // Both faces take s from the same x, so the picture on the back appears mirrored from behind.
    // Only the winding is turned.
    for (float side : {1.0f, -1.0f}) {
        int32_t first = int32_t(m->verts.size());
        for (int i = 0; i < n; i++) {
            float s, t;
            st(i, &s, &t);
            m->add(vertex(at(i, side), nrm * side, side > 0 ? uv : back, s, t, w));
        }
        for (size_t k = 0; k < tri.size(); k += 3) {
            if (side > 0)
                m->triangle(first + tri[k], first + tri[k + 1], first + tri[k + 2]);
            else
                m->triangle(first + tri[k], first + tri[k + 2], first + tri[k + 1]);
        }
    }
    float perimeter = 0;
    for (int i = 0; i < n; i++) {
        auto [xa, ya] = outline[size_t(i)];
        auto [xb, yb] = outline[size_t((i + 1) % n)];
        perimeter += std::hypot(xb - xa, yb - ya);
    }
    float run = 0;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        Vec3f b0 = at(i, -1), b1 = at(j, -1), t1 = at(j, 1), t0 = at(i, 1);
        // For a counter-clockwise outline, edge x normal points out of the plate.
        Vec3f en = vnorm(vec_cross(b1 - b0, nrm));
        float len = std::hypot(outline[size_t(j)].first - outline[size_t(i)].first,
                               outline[size_t(j)].second - outline[size_t(i)].second);
        // The walls wrap the texture once round the outline by length: on a unit square the second
        // edge runs from s = 0.25 to 0.5, and the last ends at 1.
        float s0 = perimeter > 0 ? run / perimeter : 0, s1 = perimeter > 0 ? (run + len) / perimeter : 1;
        run += len;
        int32_t first = int32_t(m->verts.size());
        m->add(vertex(b0, en, back, s0, 1, w));
        m->add(vertex(b1, en, back, s1, 1, w));
        m->add(vertex(t1, en, back, s1, 0, w));
        m->add(vertex(t0, en, back, s0, 0, w));
        m->triangle(first, first + 1, first + 2);
        m->triangle(first, first + 2, first + 3);
    }
}

// A plate with a hole. Point i of inner is joined to point i of outer, so both loops need the same
// count, the same counter-clockwise direction and matching starts.
void mesh_ring_extrude(Mesh* m, const std::vector<std::pair<float, float>>& outer,
                       const std::vector<std::pair<float, float>>& inner, Vec3f origin, Vec3f ax, Vec3f ay,
                       float thickness, const UvMap& uv) {
    const int n = int(outer.size());
    if (n < 3 || inner.size() != outer.size()) return;
    Vec3f nrm = vnorm(vec_cross(ax, ay));
    // The texture is centred on the outline's (0, 0), and the farthest outer point sets its scale:
    // a point at x = reach gets s = 1, one at -reach gets 0.
    float reach = 0;
    for (auto [x, y] : outer) reach = std::max(reach, std::hypot(x, y));
    if (reach <= 0) return;
    auto at = [&](const std::pair<float, float>& q, float side) {
        return origin + ax * q.first + ay * q.second + nrm * (side * thickness / 2);
    };
    auto add = [&](const std::pair<float, float>& q, float side, Vec3f n) {
        return m->add(vertex(at(q, side), n, uv, 0.5f + 0.5f * q.first / reach, 0.5f - 0.5f * q.second / reach, {}));
    };
    for (float side : {1.0f, -1.0f}) {
        int32_t first = int32_t(m->verts.size());
        for (int i = 0; i < n; i++) {
            add(outer[size_t(i)], side, nrm * side);
            add(inner[size_t(i)], side, nrm * side);
        }
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            // Outer and inner vertices alternate, so pair i starts at first + 2i.
            int32_t o0 = first + 2 * i, i0 = o0 + 1, o1 = first + 2 * j, i1 = o1 + 1;
            if (side > 0) {
                m->triangle(o0, o1, i1);
                m->triangle(o0, i1, i0);
            } else {
                m->triangle(o0, i1, o1);
                m->triangle(o0, i0, i1);
            }
        }
    }
    // Edges: the outer wall faces out, the inner wall faces the hole.
    for (int wall = 0; wall < 2; wall++) {
        const auto& loop = wall == 0 ? outer : inner;
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            Vec3f b0 = at(loop[size_t(i)], -1), b1 = at(loop[size_t(j)], -1);
            Vec3f en = vnorm(vec_cross(b1 - b0, nrm)) * (wall == 0 ? 1.0f : -1.0f);
            int32_t first = int32_t(m->verts.size());
            add(loop[size_t(i)], -1, en);
            add(loop[size_t(j)], -1, en);
            add(loop[size_t(j)], 1, en);
            add(loop[size_t(i)], 1, en);
            if (wall == 0) {
                m->triangle(first, first + 1, first + 2);
                m->triangle(first, first + 2, first + 3);
            } else {
                m->triangle(first, first + 2, first + 1);
                m->triangle(first, first + 3, first + 2);
            }
        }
    }
}

// Samples p(s, t) into a grid, with s along the columns and t along the rows.
void mesh_surface(Mesh* m, const std::function<Vec3f(float, float)>& p, int rows, int cols, bool closed,
                  const UvMap& uv, int outward) {
    std::vector<Vec3f> pts;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            // A closed surface stops one step short of s = 1, as mesh_grid joins the ends itself.
            // Four columns give 0, 0.25, 0.5 and 0.75 when closed, but 0, 1/3, 2/3 and 1 when
            // open.
            float s = closed ? float(c) / float(cols) : float(c) / float(cols - 1);
            pts.push_back(p(s, float(r) / float(rows - 1)));
        }
    mesh_grid(m, pts, rows, cols, closed, uv, nullptr, outward);
}

// A Catmull-Rom curve through all control points, with per_span points for each span plus the last
// one: four controls at 3 per span give 10 points.
std::vector<Vec3f> spline(const std::vector<Vec3f>& ctrl, int per_span) {
    std::vector<Vec3f> out;
    const int n = int(ctrl.size());
    if (n < 2) return ctrl;
    per_span = std::max(per_span, 1);
    for (int i = 0; i + 1 < n; i++) {
        // At the ends the missing neighbour is replaced by the end point itself.
        Vec3f p0 = ctrl[size_t(std::max(i - 1, 0))], p1 = ctrl[size_t(i)], p2 = ctrl[size_t(i + 1)];
        Vec3f p3 = ctrl[size_t(std::min(i + 2, n - 1))];
        for (int k = 0; k < per_span; k++) {
            float t = float(k) / float(per_span), t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    // Each span stops before t = 1, where the next one begins, so the final control point is added
    // here.
    out.push_back(ctrl.back());
    return out;
}
