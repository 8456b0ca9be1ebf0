#include "bike/wheel_contact.h"

#include "bike/contact_reject.h"

#include <cmath>

namespace {

constexpr Vec3f kUp = {0, 1, 0};
// Wheels farther out than this many cells (a blown-up bike) touch nothing.
constexpr float kFarthestCell = 1e9f;
constexpr int32_t kMaxCellsPerAxis = 64;

struct CellRange {
    int32_t x0, x1, z0, z1;  // x1 and z1 excluded
};

bool axis_range(float centre, float reach, float cell, int32_t* lo, int32_t* hi) {
    float a = (centre - reach) / cell, b = (centre + reach) / cell;
    if (!(std::fabs(a) < kFarthestCell) || !(std::fabs(b) < kFarthestCell)) return false;
    *lo = int32_t(std::floor(a));
    *hi = int32_t(std::ceil(b));
    if (*hi - *lo > kMaxCellsPerAxis) *hi = *lo + kMaxCellsPerAxis;
    return true;
}

// The cells under a ball of the given reach around c; none for a position that is not a number.
bool cells_near(const GroundCells* g, Vec3f c, float reach, CellRange* r) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
    return axis_range(c.x, reach, g->cell, &r->x0, &r->x1) && axis_range(c.z, reach, g->cell, &r->z0, &r->z1);
}

// Centre of the wheel (single precision) and its axle in the world.
void wheel_pose(const WheelContact* w, Vec3f* c, Vec3f* a) {
    const dReal* p = dBodyGetPosition(w->body);
    *c = phys_vec(p);
    dVector3 tip;
    dBodyGetRelPointPos(w->body, w->axle.x, w->axle.y, w->axle.z, tip);
    *a = {float(tip[0] - double(c->x)), float(tip[1] - double(c->y)), float(tip[2] - double(c->z))};
}

// A contact never pushes the wheel down: a downward normal turns horizontal,
// or straight up when it was nearly vertical. The edge search hands over its
// normal unscaled (its length is the distance found), so the test is made on
// the unit normal.
Vec3f corrected_normal(Vec3f n) {
    n = vec_normalize_or(n, kUp);
    if (n.y < 0) {
        if (n.x * n.x + n.z * n.z >= 1.0f / 1024)
            n.y = 0;
        else
            n = kUp;
    }
    return vec_normalize_or(n, kUp);
}

// k-th index when visiting count values from the middle outwards: m, m + 1, m - 1, m + 2, ...
int32_t centre_out(int32_t first, int32_t count, int32_t k) {
    int32_t m = (count - 1) / 2;
    return (k & 1) == 0 ? first + m - k / 2 : first + m + 1 + k / 2;
}

}  // namespace

void wheel_contact_stiffness(float depth, float tube_r, float* kp, float* kd) {
    float t = depth / tube_r;
    if (!(t < 1)) t = 1;
    float m = t * t * t;
    *kp = 1000 + 24000 * m;
    *kd = 200 + 2300 * m;
}

int contact_wheel_terrain_deepest(const GroundCells* g, const WheelContact* wheel, Vec3f* point, Vec3f* normal,
                                  float* depth) {
    Vec3f c, a;
    wheel_pose(wheel, &c, &a);
    float ring_r = wheel->ring_radius, tube_r = wheel->tube_radius;
    CellRange r;
    if (!cells_near(g, c, ring_r + tube_r, &r)) return 0;
    float best = 0;
    Vec3f best_point = c, best_normal = kUp;
    for (int32_t iz = r.z0; iz < r.z1; iz++) {
        for (int32_t ix = r.x0; ix < r.x1; ix++) {
            GeomTriangle tris[2];
            ground_cell_triangles(g, ix, iz, tris);
            for (const GeomTriangle& t : tris) {
                Vec3f p, n;
                if (geom_torus_triangle_apart(c, a, ring_r, tube_r, t)) continue;  // exact: no contact there
                float d = geom_torus_triangle_depth(&p, &n, c, a, ring_r, tube_r, t);
                if (d > best) {
                    best = d;
                    best_point = p;
                    best_normal = n;
                }
            }
        }
    }
    if (!(best > 0)) return 0;
    *point = best_point;
    *normal = corrected_normal(best_normal);
    *depth = best;
    return 1;
}

int contact_wheel_terrain_probe(const GroundCells* g, const WheelContact* wheel, Vec3f* point, Vec3f* normal,
                                float* depth) {
    Vec3f c, a;
    wheel_pose(wheel, &c, &a);
    float ring_r = wheel->ring_radius, tube_r = wheel->tube_radius;
    CellRange r;
    if (!cells_near(g, c, ring_r + tube_r, &r)) return 0;
    int32_t rows = r.z1 - r.z0, cols = r.x1 - r.x0;
    for (int32_t kz = 0; kz < rows; kz++) {
        int32_t iz = centre_out(r.z0, rows, kz);
        for (int32_t kx = 0; kx < cols; kx++) {
            int32_t ix = centre_out(r.x0, cols, kx);
            GeomTriangle tris[2];
            ground_cell_triangles(g, ix, iz, tris);
            for (const GeomTriangle& t : tris) {
                Vec3f p, n;
                float d = geom_torus_triangle_probe(&p, &n, c, a, ring_r, tube_r, t);
                if (d > 0) {
                    *point = p;
                    *normal = corrected_normal(n);
                    *depth = d;
                    return 1;
                }
            }
        }
    }
    return 0;
}

int contact_wheel_terrain(PhysWorld* world, const GroundCells* g, WheelContact* wheel, float friction_scale) {
    Vec3f point, normal;
    float depth;
    if (!contact_wheel_terrain_deepest(g, wheel, &point, &normal, &depth)) {
        wheel->depth = 0;
        return 0;
    }
    dBodyID body = wheel->body;
    dVector3 pv;
    dBodyGetPointVel(body, point.x, point.y, point.z, pv);
    Vec3f v = phys_vec(pv);
    wheel->point = point;
    wheel->velocity = v;
    wheel->normal = normal;
    wheel->depth = depth;

    const TileType* tile = ground_tile_at(g, point.x, point.z);
    float kp, kd;
    wheel_contact_stiffness(depth, wheel->tube_radius, &kp, &kd);
    dContact c = {};
    c.surface.mode = kSoftContactMode;
    c.surface.mu = ground_friction(tile, vec_length2(v)) * friction_scale;
    phys_soft_contact(kp, kd, &c.surface.soft_erp, &c.surface.soft_cfm);
    c.geom.pos[0] = point.x;
    c.geom.pos[1] = point.y;
    c.geom.pos[2] = point.z;
    c.geom.normal[0] = normal.x;
    c.geom.normal[1] = normal.y;
    c.geom.normal[2] = normal.z;
    c.geom.depth = depth;

    // Grip across the slip; a wheel that hardly slips takes its rolling direction.
    Vec3f dir = vec_cross(normal, v);
    if (vec_length2(dir) < 1.0f / 1024) {
        dVector3 axle;
        dBodyVectorToWorld(body, wheel->axle.x, wheel->axle.y, wheel->axle.z, axle);
        dir = vec_cross(normal, phys_vec(axle));
    }
    float dd = vec_length2(dir);
    if (dd > 0) {
        dir = dir * (1.0f / std::sqrt(dd));
        c.surface.mode |= dContactFDir1;
        c.fdir1[0] = dir.x;
        c.fdir1[1] = dir.y;
        c.fdir1[2] = dir.z;
    }
    dJointID j = phys_contact_create(world, &c);
    dJointAttach(j, body, nullptr);
    dJointSetFeedback(j, &wheel->feedback);

    // Rolling resistance against the centre's motion along the ground, fading
    // out linearly below 1 ft/s.
    Vec3f vc = phys_vec(dBodyGetLinearVel(body));
    Vec3f vt = vc - normal * vec_dot(vc, normal);
    float s = vec_length(vt);
    float ra, rb;
    ground_roll_resistance(tile, s, &ra, &rb);
    if (s > 1) vt = vt * (1.0f / s);
    float t = depth / wheel->tube_radius;
    if (!(t < 1)) t = 1;
    Vec3f f = vt * -(ra + (rb - ra) * t);
    dBodyAddForce(body, f.x, f.y, f.z);
    return 1;
}
