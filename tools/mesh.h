#pragma once
// Triangle meshes built from parametric primitives for the data set's models:
// sweeps (tubes and lofted shells along a path), lathes (shapes turned about an
// axis), boxes, ellipsoids and extruded outlines. Normals are smooth within a
// primitive and sharp between primitives; texture coordinates map each
// primitive into one rectangle of its texture. Triangles wind counter-clockwise
// seen from outside.
#include "bike/vec3.h"

#include <cstdint>
#include <functional>
#include <vector>

constexpr int kMeshMaxInfluences = 3;

// One bone's share of a vertex (skinned models only).
struct BoneShare {
    int32_t bone;
    float weight;
};

// The bones a vertex follows; count 0 for rigid models.
struct Influence {
    int32_t count = 0;
    BoneShare share[kMeshMaxInfluences] = {};
};
// One bone, or a blend of two (t = share of b).
Influence influence_one(int32_t bone);
Influence influence_blend(int32_t a, int32_t b, float t);

struct MeshVertex {
    Vec3f p, n;
    float u, v;  // v counts from the image's top row
    Influence w;
};

struct Mesh {
    std::vector<MeshVertex> verts;
    std::vector<int32_t> tris;  // 3 per triangle

    int32_t add(const MeshVertex& v);
    void triangle(int32_t a, int32_t b, int32_t c);
    void append(const Mesh& other);
    // Moves every vertex by d (a body's rest position is subtracted so that
    // the model sits in its body's coordinates).
    void translate(Vec3f d);
    // The copy mirrored across x = 0 (windings turned so they stay outward).
    Mesh mirrored_x() const;
};

// A rectangle of a texture: u0..u1 across, v0..v1 down from the top row.
struct UvRect {
    float u0, v0, u1, v1;
};
constexpr UvRect kUvAll{0, 0, 1, 1};

// How a primitive's surface takes its texture coordinates.
struct UvMap {
    UvRect rect = kUvAll;
    // 0: by the primitive's own parameters (around, along).
    // 1: projected from the side: u from z (lo..hi), v from y (hi..lo).
    int mode = 0;
    float lo_a = 0, hi_a = 1, lo_b = 0, hi_b = 1;
    bool swap = false;  // mode 0: u along, v around instead
};
UvMap uv_rect(UvRect r);
UvMap uv_side(UvRect r, float z0, float z1, float y0, float y1);

// A grid of rows x cols points (row-major), wrapped around in cols when
// closed; each vertex gets the influence of its row. Normals come from the
// faces around each point, turned outward when outward says so (-1 inward,
// +1 as given, 0 turned toward away from the grid's centroid).
void mesh_grid(Mesh* m, const std::vector<Vec3f>& pts, int rows, int cols, bool closed, const UvMap& uv,
               const std::vector<Influence>* row_influence = nullptr, int outward = 0);

// One cross-section of a sweep: centre, the section's width direction (side),
// half width and height, a superellipse exponent (2 round, larger is squarer),
// and arch (the section's edges bend down by arch at |x| = rx).
struct Station {
    Vec3f c;
    float rx, ry;
    float squareness = 2;
    float arch = 0;
    Influence w;
};

// A closed tube through the stations; side is the direction that the
// sections' width follows (projected off the path at each station). Caps
// close the ends with flat fans.
void mesh_sweep(Mesh* m, const std::vector<Station>& path, Vec3f side, int sides, const UvMap& uv, bool cap_start,
                bool cap_end);
// A round tube of one radius along a polyline (with optional rounded corners).
void mesh_tube(Mesh* m, const std::vector<Vec3f>& pts, float radius, int sides, const UvMap& uv, bool caps = true,
               Vec3f side = {1, 0, 0});

// Turns a profile of (radius, height) pairs about the axis through origin.
// ref is the direction of angle 0 (perpendicular to axis). The profile runs
// from one end to the other; a radius of 0 closes that end.
struct ProfilePoint {
    float r, h;
};
void mesh_lathe(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                int segments, const UvMap& uv, Influence w = {});
// The same over the angles a0..a1 only (radians from ref toward axis x ref),
// an open surface whose texture spans the arc once.
void mesh_lathe_arc(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                    float a0, float a1, int segments, const UvMap& uv);
// A lathe whose profile has a sharp edge at every point: one strip per
// profile segment, each with its own normals.
void mesh_lathe_sharp(Mesh* m, const std::vector<ProfilePoint>& profile, Vec3f origin, Vec3f axis, Vec3f ref,
                      int segments, const UvMap& uv);

// A box: centre, three unit axes and half sizes; flat faces.
void mesh_box(Mesh* m, Vec3f centre, Vec3f ax, Vec3f ay, Vec3f az, Vec3f half, const UvMap& uv, Influence w = {});
// Axis-aligned box between two corners.
void mesh_aabb(Mesh* m, Vec3f lo, Vec3f hi, const UvMap& uv);
// An ellipsoid with the given axes' radii.
void mesh_ellipsoid(Mesh* m, Vec3f centre, Vec3f ax, Vec3f ay, Vec3f az, Vec3f radii, int rings, int segments,
                    const UvMap& uv, Influence w = {});

// An outline (a simple polygon, counter-clockwise in the plane of (ax, ay))
// extruded by thickness along ax x ay, centred on the plane through origin.
// The front face (toward ax x ay) takes the map over the outline's bounds;
// the back and the edges take edge_uv when given (else the same map).
void mesh_extrude(Mesh* m, const std::vector<std::pair<float, float>>& outline, Vec3f origin, Vec3f ax, Vec3f ay,
                  float thickness, const UvMap& uv, Influence w = {}, const UvRect* edge_uv = nullptr);
// Triangles (index triples into outline) of a simple counter-clockwise polygon.
std::vector<int> triangulate(const std::vector<std::pair<float, float>>& outline);
// A flat ring between two outlines of the same point count (outer
// counter-clockwise), extruded like mesh_extrude: sprockets, brake discs.
void mesh_ring_extrude(Mesh* m, const std::vector<std::pair<float, float>>& outer,
                       const std::vector<std::pair<float, float>>& inner, Vec3f origin, Vec3f ax, Vec3f ay,
                       float thickness, const UvMap& uv);

// A parametric surface p(s, t), s and t in 0..1, rows x cols samples, closed
// in s when closed; normals from the faces (outward as for mesh_grid).
void mesh_surface(Mesh* m, const std::function<Vec3f(float, float)>& p, int rows, int cols, bool closed,
                  const UvMap& uv, int outward = 0);

// Per-vertex normals from the triangles that use each vertex, for vertices
// from first on (after a primitive was bent out of shape).
void mesh_recompute_normals(Mesh* m, size_t first);
// Mirrors texture u inside rect for the vertices from first on that take their
// coordinates from rect (a decal that must read the right way round on the
// other side); other vertices keep theirs.
void mesh_flip_u(Mesh* m, size_t first, UvRect rect);
// The same for v (a picture whose top belongs at the primitive's other end).
void mesh_flip_v(Mesh* m, size_t first, UvRect rect);

// Helpers.
Vec3f vnorm(Vec3f a);
Vec3f vlerp(Vec3f a, Vec3f b, float t);
// Points along a Catmull-Rom curve through the control points, count per span.
std::vector<Vec3f> spline(const std::vector<Vec3f>& ctrl, int per_span);
