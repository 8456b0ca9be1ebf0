#include "bike/shape_contact.h"

#include <cmath>
#include <cstring>

namespace {

constexpr Vec3f kUp = {0, 1, 0};
// A sphere whose lowest point is this far above every sample of its cells
// cannot touch them: an upward-facing triangle is nowhere higher than its
// corners. The margin covers the rounding of centres and kernels.
constexpr float kAboveMargin = 1.0f / 256;
// Within this of the origin (feet) the rounding of a cell range's bounds stays
// well under half that margin.
constexpr float kRoundedNear = 8192;

// True when the ball (s, rho) lies inside the ball (c, reach) by more than
// the rounding of the cell ranges' bounds near the origin, so its cell range
// lies inside the other's.
bool ball_inside(Vec3f s, float rho, Vec3f c, float reach) {
    double room = double(reach) - double(rho) - double(kAboveMargin) / 2;
    if (!(room > 0)) return false;
    double dx = double(s.x) - c.x, dy = double(s.y) - c.y, dz = double(s.z) - c.z;
    return dx * dx + dy * dy + dz * dz < room * room;
}

Vec3f centre(const ShapeSphere& s) { return {s.x, s.y, s.z}; }

Vec3f point_velocity(dBodyID body, Vec3f p) {
    if (!body) return {0, 0, 0};
    dVector3 v;
    dBodyGetPointVel(body, p.x, p.y, p.z, v);
    return phys_vec(v);
}

void add_force_if_enabled(dBodyID body, Vec3f f, Vec3f at) {
    if (body && dBodyIsEnabled(body)) dBodyAddForceAtPos(body, f.x, f.y, f.z, at.x, at.y, at.z);
}

int sphere_terrain_joint(PhysWorld* w, const GroundCells* g, Vec3f s, float rho, float mu, dBodyID body,
                         const float* mu2, const Vec3f* direction) {
    Vec3f point, normal;
    float depth;
    if (!contact_sphere_terrain(g, s, rho, &point, &normal, &depth)) return 0;
    if (!body) return 1;
    dContact c;
    phys_soft_contact_fill(&c, point, normal, depth, mu, kShapeGroundKp, kShapeGroundKd);
    if (direction) {
        Vec3f d = vec_cross(normal, *direction);
        float dd = vec_length2(d);
        if (dd > 0) {
            d = d * (1.0f / std::sqrt(dd));
            c.surface.mode |= dContactMu2 | dContactFDir1;
            c.surface.mu2 = *mu2;
            c.fdir1[0] = d.x;
            c.fdir1[1] = d.y;
            c.fdir1[2] = d.z;
        }
    }
    dJointAttach(phys_contact_create(w, &c), body, nullptr);
    return 1;
}

}  // namespace

ShapePose shape_pose_of_body(dBodyID body) {
    ShapePose p;
    p.position = phys_vec(dBodyGetPosition(body));
    const dReal* r = dBodyGetRotation(body);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) p.rot[i * 3 + j] = float(r[i * 4 + j]);
    return p;
}

ShapePose shape_pose_of(const float position[3], const float rotation[3][3]) {
    ShapePose p;
    p.position = {position[0], position[1], position[2]};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) p.rot[i * 3 + j] = rotation[i][j];
    return p;
}

ShapePose shape_pose_identity(const float position[3]) {
    static constexpr float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return shape_pose_of(position, kIdentity);
}

void shape_move_to_pose(CollisionShape* shape, const ShapePose& pose) {
    const CollisionShape* local = shape->source;
    if (!local) return;  // a template has no world centres of its own
    // Moved to the same pose (bit for bit) the spheres are where they stand:
    // a bike's parts meet the ground, the objects and every other bike in a
    // tick at one pose.
    static_assert(sizeof shape->posed_at == sizeof pose.position + sizeof pose.rot);
    float at[12] = {pose.position.x, pose.position.y, pose.position.z};
    std::memcpy(at + 3, pose.rot, sizeof pose.rot);
    if (shape->posed != 0 && std::memcmp(at, shape->posed_at, sizeof at) == 0) return;
    std::memcpy(shape->posed_at, at, sizeof at);
    shape->posed = 1;
    int32_t n = shape->count < local->count ? shape->count : local->count;
    const float* r = pose.rot;
    for (int32_t i = 0; i < n; i++) {
        const ShapeSphere& l = local->spheres[i];
        ShapeSphere& s = shape->spheres[i];
        s.x = r[0] * l.x + r[1] * l.y + r[2] * l.z + pose.position.x;
        s.y = r[3] * l.x + r[4] * l.y + r[5] * l.z + pose.position.y;
        s.z = r[6] * l.x + r[7] * l.y + r[8] * l.z + pose.position.z;
    }
}

int contact_sphere_terrain(const GroundCells* g, Vec3f s, float rho, Vec3f* point, Vec3f* normal, float* depth) {
    GroundCellRange r;
    if (!g || !ground_cells_near(g, s, rho, &r)) return 0;
    if (s.y - rho > ground_cells_top(g, r) + kAboveMargin) return 0;
    auto clear_cell = [&](int32_t, int32_t, const CellCorners& k, float) {
        return s.y - rho > ground_corners_top(k) + kAboveMargin;
    };
    auto sphere = [&](const GeomTriangle& t, Vec3f* p, Vec3f* n, float, int32_t) {
        return geom_sphere_triangle_depth(p, n, s, rho, t);
    };
    return ground_deepest(g, r, clear_cell, sphere, point, normal, depth);
}

int contact_sphere_terrain_joint(PhysWorld* w, const GroundCells* g, Vec3f s, float rho, float mu, dBodyID body) {
    return sphere_terrain_joint(w, g, s, rho, mu, body, nullptr, nullptr);
}

int contact_sphere_terrain_joint_fdir(PhysWorld* w, const GroundCells* g, Vec3f s, float rho, float mu, float mu2,
                                      Vec3f direction, dBodyID body) {
    return sphere_terrain_joint(w, g, s, rho, mu, body, &mu2, &direction);
}

int contact_sphere_sphere(PhysWorld* w, const ShapeSphere& a, dBodyID body_a, const ShapeSphere& b, dBodyID body_b,
                          int mode, ContactRecord* record) {
    Vec3f ca = centre(a), cb = centre(b);
    Vec3f d = cb - ca;
    float reach = a.radius + b.radius;
    float dd = vec_length2(d);
    if (!(dd < reach * reach)) return 0;
    if (!body_a && !body_b) return 1;

    float dist = std::sqrt(dd);
    // Concentric spheres have no direction of their own: push straight up.
    Vec3f normal = dist > 0 ? d * (1.0f / dist) : kUp;
    float depth = reach - dist;
    Vec3f point = ca + normal * (a.radius - depth * 0.5f);
    if (record) {
        record->point = point;
        record->velocity = point_velocity(body_a, point);
        record->normal = normal;
        record->depth = depth;
    }
    if (mode == kPairReport) return 1;

    float mu = a.mu < b.mu ? a.mu : b.mu;
    float kp = a.kp < b.kp ? a.kp : b.kp;
    float kd = a.kd < b.kd ? a.kd : b.kd;
    if (mode == kPairJoint) {
        // A shape file's spring or damper below zero counts as none; a pair with
        // neither holds nothing (its ERP would be 0/0, a negative one unstable).
        kp = kp > 0 ? kp : 0;
        kd = kd > 0 ? kd : 0;
        if (!(kp > 0 || kd > 0)) return 1;
        dContact c;
        phys_soft_contact_fill(&c, point, normal, depth, mu, kp, kd);
        // The second body first: the normal points into the first body attached.
        dJointAttach(phys_contact_create(w, &c), body_b, body_a);
        return 1;
    }
    Vec3f va = point_velocity(body_a, point), vb = point_velocity(body_b, point);
    float f = vec_dot(va - vb, normal) * kd + depth * kp;
    f = f < -kPairForceLimit ? -kPairForceLimit : (f > kPairForceLimit ? kPairForceLimit : f);
    add_force_if_enabled(body_b, normal * f, point);
    add_force_if_enabled(body_a, normal * -f, point);
    return 1;
}

namespace {

// The reach of a shape's spheres as they stand round p; measured once for
// each pose an instance is moved to.
double posed_reach(CollisionShape* b, Vec3f p) {
    double reach = 0;
    for (int32_t j = 0; j < b->count; j++) {
        const ShapeSphere& s = b->spheres[j];
        double r = vec_length(centre(s) - p) + double(s.radius);
        // No numbers to go by, or a sphere below zero radius (whose pairs
        // meet by the square of a negative reach): every sphere stays in.
        if (std::isnan(r) || s.radius < 0) {
            reach = HUGE_VAL;
            break;
        }
        if (r > reach) reach = r;
    }
    if (b->posed == 1) {
        b->posed_reach = reach;
        b->posed = 2;
    }
    return reach;
}

}  // namespace

// Over the exact reach of the sphere-pair test: covers single-precision
// rounding of the centres' differences far from the origin of the track.
constexpr double kSphereSkipMargin = 1.0 / 16;

// B's spheres a shape_shape pass keeps a list of (those that may meet A at
// all); a shape with more walks every sphere.
constexpr int32_t kNearSpheresMax = 256;

int contact_shape_shape(PhysWorld* w, CollisionShape* a, dBodyID body_a, const ShapePose& pose_a, CollisionShape* b,
                        dBodyID body_b, const ShapePose& pose_b, int mode) {
    float bound = a->radius + b->radius;
    if (!(vec_length2(pose_b.position - pose_a.position) < bound * bound)) return 0;
    shape_move_to_pose(a, pose_a);
    shape_move_to_pose(b, pose_b);
    // B's spheres as they stand lie within b_reach of B's origin: a sphere of
    // A that cannot reach that ball meets none of them, so B's spheres are
    // passed over for it (the margin covers the rounding of the tests below).
    // The same holds the other way round: a sphere of B out of reach of A's
    // ball meets no sphere of A, so only the others are listed and tried, in
    // their order. A radius below zero (whose pairs meet by the square of a
    // negative reach) bounds nothing: such a sphere, or shape, is tried in full.
    Vec3f pb = pose_b.position;
    double b_reach = b->posed == 2 ? b->posed_reach : posed_reach(b, pb);
    int32_t near[kNearSpheresMax];
    int32_t near_count = -1;  // -1: not listed yet; -2: every sphere is tried
    int hit = 0;
    for (int32_t i = 0; i < a->count; i++) {
        const ShapeSphere& s = a->spheres[i];
        double reach = b_reach + s.radius + kSphereSkipMargin;
        Vec3f d = centre(s) - pb;
        if (s.radius >= 0 && double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z >= reach * reach) continue;
        if (near_count == -1) {
            Vec3f pa = pose_a.position;
            double a_reach = a->posed == 2 ? a->posed_reach : posed_reach(a, pa);
            near_count = -2;
            if (b->count <= kNearSpheresMax && a_reach < HUGE_VAL && b_reach < HUGE_VAL) {
                near_count = 0;
                for (int32_t j = 0; j < b->count; j++) {
                    const ShapeSphere& t = b->spheres[j];
                    double r = a_reach + t.radius + kSphereSkipMargin;
                    Vec3f e = centre(t) - pa;
                    if (double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z >= r * r) continue;
                    near[near_count++] = j;
                }
                if (near_count == 0) return 0;
            }
        }
        if (near_count >= 0) {
            for (int32_t k = 0; k < near_count; k++)
                hit |= contact_sphere_sphere(w, s, body_a, b->spheres[near[k]], body_b, mode, nullptr);
        } else {
            for (int32_t j = 0; j < b->count; j++)
                hit |= contact_sphere_sphere(w, s, body_a, b->spheres[j], body_b, mode, nullptr);
        }
    }
    return hit;
}

int contact_wheel_shape(PhysWorld* w, CollisionShape* shape, dBodyID body, const ShapePose& pose, WheelContact* wheel,
                        int mode) {
    Vec3f c = phys_vec(dBodyGetPosition(wheel->body));
    if (!shape_within_reach(pose.position, c, wheel->tube_radius + wheel->ring_radius + shape->radius)) return 0;
    shape_move_to_pose(shape, pose);
    // The axle in the world, turned at the first sphere that needs it.
    Vec3f a;
    bool turned = false;

    int hit = 0;
    ContactRecord best = {};
    // Every ring point lies within the ring radius of the centre (and the
    // nearest point as computed, within its rounding): a sphere farther from
    // the centre than ring + tube + its radius, with the margin, meets no tyre
    // sphere, so its nearest point is not sought. Near the origin only, where
    // that rounding stays far under the margin, and for radii not below zero.
    bool near_origin = std::fabs(c.x) < kRoundedNear && std::fabs(c.y) < kRoundedNear && std::fabs(c.z) < kRoundedNear &&
                       wheel->ring_radius >= 0 && wheel->tube_radius >= 0;
    double wheel_reach = double(wheel->ring_radius) + wheel->tube_radius + kSphereSkipMargin;
    for (int32_t i = 0; i < shape->count; i++) {
        const ShapeSphere& s = shape->spheres[i];
        if (near_origin && s.radius >= 0) {
            double r = wheel_reach + s.radius;
            Vec3f e = centre(s) - c;
            if (double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z >= r * r) continue;
        }
        if (!turned) {
            dVector3 axle;
            dBodyVectorToWorld(wheel->body, wheel->axle.x, wheel->axle.y, wheel->axle.z, axle);
            a = phys_vec(axle);
            turned = true;
        }
        Vec3f k = geom_ring_nearest_point(c, a, wheel->ring_radius, centre(s));
        ShapeSphere tyre = {k.x, k.y, k.z, wheel->tube_radius, kTyreMu, kTyreKp, kTyreKd};
        ContactRecord r = {};
        if (!contact_sphere_sphere(w, tyre, wheel->body, s, body, mode, &r)) continue;
        hit = 1;
        if (r.depth > best.depth) best = r;
    }
    // The ground's contact of this tick wins over an object's.
    if (best.depth > 0 && !(wheel->depth > 0)) {
        wheel->point = best.point;
        wheel->velocity = best.velocity;
        wheel->normal = best.normal;
        wheel->depth = best.depth;
        std::memset(&wheel->feedback, 0, sizeof wheel->feedback);
    }
    return hit;
}

namespace {

// The shape at position at: the whole shape high above the ground (the usual
// case) touches nothing; its pose (pose_of()) is made and its spheres moved
// only when one may touch.
template <class PoseOf>
int shape_terrain(PhysWorld* w, const GroundCells* g, CollisionShape* shape, dBodyID body, Vec3f at, PoseOf pose_of) {
    if (!g || !std::isfinite(at.y)) return 0;
    GroundCellRange r;
    const float reach = shape->radius + kAboveMargin;
    bool ranged = ground_cells_near(g, at, reach, &r);
    float top = ranged ? ground_cells_top(g, r) : INFINITY;
    if (ranged && at.y - reach > top + kAboveMargin) return 0;
    const ShapePose pose = pose_of();
    shape_move_to_pose(shape, pose);
    // A sphere wholly inside that ball has its cells among the shape's, so
    // when it is clear above their highest sample it is clear above its own
    // (its walk would stop at that test). A range cut at the walks' widest
    // may not hold the sphere's cells: then every sphere walks.
    bool whole = ranged && r.x1 - r.x0 < kGroundCellsMax && r.z1 - r.z0 < kGroundCellsMax &&
                 std::fabs(at.x) < kRoundedNear && std::fabs(at.z) < kRoundedNear;
    int hit = 0;
    for (int32_t i = 0; i < shape->count; i++) {
        const ShapeSphere& s = shape->spheres[i];
        if (whole && s.y - s.radius > top + kAboveMargin && ball_inside(centre(s), s.radius, at, reach)) continue;
        hit |= sphere_terrain_joint(w, g, centre(s), s.radius, s.mu, body, nullptr, nullptr);
    }
    return hit;
}

}  // namespace

int contact_shape_terrain(PhysWorld* w, const GroundCells* g, CollisionShape* shape, dBodyID body,
                          const ShapePose& pose) {
    return shape_terrain(w, g, shape, body, pose.position, [&] { return pose; });
}

int contact_shape_terrain_of_body(PhysWorld* w, const GroundCells* g, CollisionShape* shape, dBodyID body) {
    // The pose's position, read as shape_pose_of_body reads it.
    return shape_terrain(w, g, shape, body, phys_vec(dBodyGetPosition(body)), [&] { return shape_pose_of_body(body); });
}
