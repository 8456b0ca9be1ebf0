#include "bike/wheel_contact.h"

#include "bike/contact_reject.h"

#include <cmath>

namespace {

// Centre of the wheel (single precision) and its axle in the world.
void wheel_pose(const WheelContact* w, Vec3f* c, Vec3f* a) {
    const dReal* p = dBodyGetPosition(w->body);
    *c = phys_vec(p);
    dVector3 tip;
    dBodyGetRelPointPos(w->body, w->axle.x, w->axle.y, w->axle.z, tip);
    *a = {float(tip[0] - double(c->x)), float(tip[1] - double(c->y)), float(tip[2] - double(c->z))};
}

// k-th index when visiting count values from the middle outwards: m, m + 1, m - 1, m + 2, ...
int32_t centre_out(int32_t first, int32_t count, int32_t k) {
    int32_t m = (count - 1) / 2;
    return (k & 1) == 0 ? first + m - k / 2 : first + m + 1 + k / 2;
}

float larger(float a, float b) { return a > b ? a : b; }

// Well beyond the rounding of a cell's distance from the centre.
constexpr float kCellReachMargin = 1.0f / 256;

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
    GroundCellRange r;
    if (!ground_cells_near(g, c, ring_r + tube_r, &r)) return 0;
    const WheelReject reject = geom_wheel_reject(c, a, ring_r, tube_r);
    auto depth_of = [&](const GeomTriangle& t, Vec3f* p, Vec3f* n, float floor) {
        if (geom_wheel_triangle_apart_above(reject, t, floor)) return 0.0f;  // exact: nothing above floor there
        return geom_torus_triangle_depth_above(p, n, c, a, ring_r, tube_r, t, floor);
    };
    // A cell whose box (its square across the ground, up to its highest
    // corner) lies farther from the centre than the wheel reaches holds
    // nothing it can touch. Only a centre above the box counts its height:
    // one under the ground may be buried under a triangle however deep.
    const float reach = ring_r + tube_r + kCellReachMargin, cell = g->cell;
    auto cell_out_of_reach = [&](int32_t ix, int32_t iz, const CellCorners& k, float) {
        // Corners that are not numbers make triangles that touch nothing.
        float dx = larger(larger(float(ix) * cell - c.x, c.x - float(ix + 1) * cell), 0.0f);
        float dz = larger(larger(float(iz) * cell - c.z, c.z - float(iz + 1) * cell), 0.0f);
        float top = larger(larger(k.h[0], k.h[1]), larger(k.h[2], k.h[3]));
        float dy = larger(c.y - top, 0.0f);
        return dx * dx + dz * dz + dy * dy > reach * reach;
    };

    // The walk finds the deepest triangle, the first in walk order among
    // equals. The triangle under the centre is tried first: its depth lets
    // the others skip what cannot match it (those before it in walk order
    // must reach it, those after must pass it), and the walk stays the same.
    // The wheel nearly always touches that one, so neither the rejects nor
    // the disc bound are tried on it (what they would pass over gives no
    // depth above 0, which is no seed either way).
    int32_t seed = -1;
    float seed_depth = 0, below_seed = 0;
    Vec3f seed_point = {0, 0, 0}, seed_normal = {0, 1, 0};
    const float inv = ground_exact_reciprocal(cell);
    const float cx = ground_per_cell(c.x, cell, inv), cz = ground_per_cell(c.z, cell, inv);
    int32_t sx = int32_t(std::floor(cx)), sz = int32_t(std::floor(cz));
    if (sx >= r.x0 && sx < r.x1 && sz >= r.z0 && sz < r.z1) {
        float u = cx - float(sx), w = cz - float(sz);
        int k = ((sx + sz) & 1) == 0 ? (w >= u ? 0 : 1) : (u + w <= 1 ? 0 : 1);
        GeomTriangle tris[2];
        ground_cell_triangles(g, sx, sz, tris);
        seed_depth = geom_torus_triangle_depth_plane_above(&seed_point, &seed_normal, c, a, ring_r, tube_r, tris[k], 0);
        if (seed_depth > 0) {
            seed = ((sz - r.z0) * (r.x1 - r.x0) + (sx - r.x0)) * 2 + k;
            below_seed = std::nextafter(seed_depth, -INFINITY);
        }
    }
    auto seeded = [&](const GeomTriangle& t, Vec3f* p, Vec3f* n, float best, int32_t index) {
        if (index == seed) {
            *p = seed_point;
            *n = seed_normal;
            return seed_depth;
        }
        float floor = best;
        // Both are numbers not below +0: the larger is what fmax gives.
        if (seed >= 0 && index < seed) floor = best > below_seed ? best : below_seed;
        return depth_of(t, p, n, floor);
    };
    return ground_deepest(g, r, cell_out_of_reach, seeded, point, normal, depth);
}

int contact_wheel_terrain_probe(const GroundCells* g, const WheelContact* wheel, Vec3f* point, Vec3f* normal,
                                float* depth) {
    Vec3f c, a;
    wheel_pose(wheel, &c, &a);
    float ring_r = wheel->ring_radius, tube_r = wheel->tube_radius;
    GroundCellRange r;
    if (!ground_cells_near(g, c, ring_r + tube_r, &r)) return 0;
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
                    *normal = ground_contact_normal(n);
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
    float mu = ground_friction(tile, vec_length2(v)) * friction_scale;
    dContact c;
    phys_soft_contact_fill(&c, point, normal, depth, mu, kp, kd);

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
