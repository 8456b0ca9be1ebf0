// The early rejects of the contact walks change no result: wherever they skip
// a triangle, a cell or a shape, the full test finds nothing there; and the
// walks give bit for bit what a walk over every triangle gives.
#include "bike/contact_reject.h"
#include "bike/shape_contact.h"
#include "bike/wheel_contact.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

float rnd(std::mt19937& g, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(g); }

Vec3f random_axle(std::mt19937& g) {
    // Mostly upright wheels, some leaning far over, a few lying flat.
    float lean = rnd(g, 0, 1) < 0.1f ? rnd(g, 1.2f, 1.5707964f) : rnd(g, -0.9f, 0.9f);
    float yaw = rnd(g, -3.1416f, 3.1416f);
    return {std::cos(lean) * std::cos(yaw), std::sin(lean), std::cos(lean) * std::sin(yaw)};
}

// An upward triangle of any slope near a wheel a little above it.
struct NearWheel {
    GeomTriangle t;
    Vec3f c, a;
    float ring, tube;
};
NearWheel near_wheel(std::mt19937& g) {
    NearWheel w;
    Vec3f base = {rnd(g, -1.5f, 1.5f), rnd(g, -0.5f, 0.5f), rnd(g, -1.5f, 1.5f)};
    for (int k = 0; k < 3; k++) w.t.p[k] = base + Vec3f{rnd(g, -2, 2), rnd(g, -0.8f, 0.8f), rnd(g, -2, 2)};
    if (vec_cross(w.t.p[1] - w.t.p[0], w.t.p[2] - w.t.p[0]).y <= 0) std::swap(w.t.p[1], w.t.p[2]);
    w.c = {rnd(g, -1, 1), rnd(g, 0.3f, 1.6f), rnd(g, -1, 1)};
    w.a = random_axle(g);
    w.ring = rnd(g, 0.5f, 1);
    w.tube = rnd(g, 0.2f, 0.45f);
    return w;
}

bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(Vec3f a, Vec3f b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

TEST(ContactReject, ATriangleCalledApartIsNeverTouched) {
    std::mt19937 g(17);
    int apart = 0;
    for (int i = 0; i < 200000; i++) {
        // Upward triangles of all slopes around a wheel close by.
        Vec3f base = {rnd(g, -3, 3), rnd(g, -2, 2), rnd(g, -3, 3)};
        GeomTriangle t;
        for (int k = 0; k < 3; k++) t.p[k] = base + Vec3f{rnd(g, -2, 2), rnd(g, -2, 2), rnd(g, -2, 2)};
        if (vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]).y <= 0) std::swap(t.p[1], t.p[2]);
        Vec3f c = {rnd(g, -1, 1), rnd(g, -1, 2.5f), rnd(g, -1, 1)};
        Vec3f a = random_axle(g);
        float ring = rnd(g, 0.5f, 1), tube = rnd(g, 0.2f, 0.45f);
        if (!geom_torus_triangle_apart(c, a, ring, tube, t)) continue;
        apart++;
        Vec3f p, n;
        float d = geom_torus_triangle_depth(&p, &n, c, a, ring, tube, t);
        ASSERT_LE(d, 0) << i;
    }
    EXPECT_GT(apart, 20000) << "the test reaches the rejects";
}

// Above its floor the floored test is the full test bit for bit; at or below
// it, it claims nothing above the floor.
TEST(ContactReject, AFlooredTestIsExactAboveItsFloor) {
    std::mt19937 g(29);
    int exact = 0, skipped = 0;
    for (int i = 0; i < 100000; i++) {
        const NearWheel w = near_wheel(g);
        const GeomTriangle& t = w.t;
        const Vec3f c = w.c, a = w.a;
        const float ring = w.ring, tube = w.tube;
        Vec3f p, n;
        float d = geom_torus_triangle_depth(&p, &n, c, a, ring, tube, t);
        // Floors around the depth itself, where the skipping is closest to wrong.
        for (float floor : {0.0f, d - 0.01f, d - 1e-4f, std::nextafter(d, -INFINITY), d, d + 1e-4f, d + 0.05f}) {
            Vec3f pf = {}, nf = {};
            float df = geom_torus_triangle_depth_above(&pf, &nf, c, a, ring, tube, t, floor);
            if (d > floor) {
                ASSERT_TRUE(same(df, d) && same(pf, p) && same(nf, n)) << i << " floor " << floor;
                exact++;
            } else {
                ASSERT_LE(df, floor) << i;
                skipped++;
            }
        }
    }
    EXPECT_GT(exact, 100000);
    EXPECT_GT(skipped, 100000);
}

// With a floor the rejects shrink by it: a table of triangles just inside and
// just outside the shrunk reach (below the wheel and beside it), each called
// apart only where the full test finds no depth above the floor.
TEST(ContactReject, AFlooredRejectSkipsOnlyWhatGivesNothingAboveTheFloor) {
    const float ring = 1, tube = 0.3f, m = 1.0f / 256;
    const Vec3f c = {0, 2, 0}, a = {1, 0, 0};  // upright, lowest point at y = 0.7
    const WheelReject w = geom_wheel_reject(c, a, ring, tube);
    struct Case {
        float floor, gap;  // gap: beyond the shrunk reach, in margins
        bool beside, apart;
    };
    const Case cases[] = {
        {0, 1.5f, false, true},    {0, 0.5f, false, false},   {0.1f, 1.5f, false, true},
        {0.1f, 0.5f, false, false}, {0.1f, -2, false, false}, {0.5f, 1.5f, false, true},
        {0.5f, 0.5f, false, false}, {-1, 1.5f, false, true},  {-1, 0.5f, false, false},
        {0, 1.5f, true, true},     {0, 0.5f, true, false},    {0.1f, 1.5f, true, true},
        {0.1f, 0.5f, true, false},  {0.1f, -2, true, false},  {0.25f, 1.5f, true, true},
        {0.25f, 0.5f, true, false}, {0.5f, 1.5f, true, true}, {0.5f, 0.5f, true, false},
    };
    for (const Case& k : cases) {
        float f = std::fmin(std::fmax(k.floor, 0.0f), tube);
        float d = (tube - f) + k.gap * m;  // from the ring's lowest point, down or across the axle
        GeomTriangle t;
        if (k.beside)  // flat at the ring's lowest point, its near edge d along the axle
            t = {{{d, 1, -3}, {d, 1, 3}, {d + 4, 1, 0}}};
        else  // flat, d below the ring's lowest point
            t = {{{-3, 1 - d, -3}, {-3, 1 - d, 3}, {3, 1 - d, 0}}};
        if (vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]).y <= 0) std::swap(t.p[1], t.p[2]);
        EXPECT_EQ(geom_wheel_triangle_apart_above(w, t, k.floor), k.apart)
            << k.floor << " " << k.gap << (k.beside ? " beside" : " below");
        Vec3f p, n;
        float depth = geom_torus_triangle_depth(&p, &n, c, a, ring, tube, t);
        // A floor below 0 counts as 0: the walks keep no depth below it.
        if (k.apart) {
            EXPECT_LE(depth, f) << k.floor << " " << k.gap;
        }
        // Just inside the reach below the wheel, the face found lies within a margin of the floor.
        if (!k.apart && !k.beside && k.gap > 0) {
            EXPECT_GT(depth, f - m) << k.floor << " " << k.gap;
        }
    }
    // At random, with floors around the depth: what is called apart has nothing above the floor.
    std::mt19937 g(41);
    int apart = 0;
    for (int i = 0; i < 50000; i++) {
        const NearWheel k = near_wheel(g);
        Vec3f p, n;
        float d = geom_torus_triangle_depth(&p, &n, k.c, k.a, k.ring, k.tube, k.t);
        const WheelReject wr = geom_wheel_reject(k.c, k.a, k.ring, k.tube);
        for (float floor : {d - 0.01f, d - 2e-3f, std::nextafter(d, -INFINITY), d, d + 1e-3f, d + 0.05f}) {
            if (!geom_wheel_triangle_apart_above(wr, k.t, floor)) continue;
            apart++;
            ASSERT_LE(d, std::fmax(floor, 0.0f)) << i;
        }
    }
    EXPECT_GT(apart, 50000);
}

// Beside the face under the ring's lowest point the triangles of the walks lie
// nearly level with it: a table of wheels (upright and leaning) over
// triangles whose edge lies some way along the ground from under that point,
// tilted a little either way, with floors swept through the band where the
// kernel passes them over by a bound on the disc's distance. Where the full
// test finds a depth above the floor, the floored one gives it bit for bit;
// elsewhere nothing above the floor.
TEST(ContactReject, ADiscFartherThanTheFloorAllowsIsTheOnlyOneSkipped) {
    const float ring = 1, tube = 0.3f;
    int exact = 0, skipped = 0;
    for (float lean : {0.0f, 0.3f, 0.8f, 1.3f})
        for (float height : {0.02f, 0.12f, 0.27f})
            for (float along : {0.0f, 0.002f, 0.02f, 0.08f, 0.2f, 0.5f, 0.9f})
                for (float tilt : {-0.15f, -0.02f, 0.0f, 0.03f, 0.2f}) {
                    // Axle across x, leaning about z; the ground level with the lowest point less height.
                    const Vec3f a = {std::cos(lean), std::sin(lean), 0};
                    const Vec3f c = {500.25f, 100, 300.5f};
                    float low = c.y - ring * std::cos(lean) - height;
                    // Edge at z = c.z + along, rising by tilt per foot away from it.
                    auto at = [&](float x, float dz) { return Vec3f{c.x + x, low + tilt * dz, c.z + along + dz}; };
                    GeomTriangle t = {{at(-1.5f, 0), at(1.5f, 0), at(0, 2)}};
                    if (vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]).y <= 0) std::swap(t.p[1], t.p[2]);
                    Vec3f p, n;
                    float d = geom_torus_triangle_depth(&p, &n, c, a, ring, tube, t);
                    for (int k = 0; k <= 80; k++) {
                        float floor = d - 0.06f + k * 0.001f;
                        if (k == 80) floor = std::nextafter(d, -INFINITY);
                        Vec3f pf = {}, nf = {};
                        float df = geom_torus_triangle_depth_above(&pf, &nf, c, a, ring, tube, t, floor);
                        if (d > floor) {
                            ASSERT_TRUE(same(df, d) && same(pf, p) && same(nf, n))
                                << lean << " " << height << " " << along << " " << tilt << " floor " << floor;
                            exact++;
                        } else {
                            ASSERT_LE(df, floor) << lean << " " << height << " " << along << " " << tilt;
                            skipped += same(df, floor) && d < floor;
                        }
                    }
                }
    EXPECT_GT(exact, 10000);
    EXPECT_GT(skipped, 3000) << "the bound passes triangles over";
}

// A walk over every triangle of the cells under a ball around c, without any
// reject or cap, the strictly deepest winning; its normal corrected as the walks do.
template <class Kernel>
int reference_walk(const GroundCells* g, Vec3f c, float reach, Kernel depth_of, Vec3f* point, Vec3f* normal,
                   float* depth) {
    int x0 = int(std::floor((c.x - reach) / g->cell)), x1 = int(std::ceil((c.x + reach) / g->cell));
    int z0 = int(std::floor((c.z - reach) / g->cell)), z1 = int(std::ceil((c.z + reach) / g->cell));
    float best = 0;
    Vec3f bp = c, bn = {0, 1, 0};
    for (int iz = z0; iz < z1; iz++)
        for (int ix = x0; ix < x1; ix++) {
            GeomTriangle tris[2];
            ground_cell_triangles(g, ix, iz, tris);
            for (const GeomTriangle& t : tris) {
                Vec3f p, n;
                float d = depth_of(t, &p, &n);
                if (d > best) best = d, bp = p, bn = n;
            }
        }
    if (!(best > 0)) return 0;
    *point = bp;
    *normal = ground_contact_normal(bn);
    *depth = best;
    return 1;
}

// The wheel walk over every triangle, as it was before the reject.
int reference_wheel(const GroundCells* g, const WheelContact* w, Vec3f* point, Vec3f* normal, float* depth) {
    const dReal* pos = dBodyGetPosition(w->body);
    Vec3f c = {float(pos[0]), float(pos[1]), float(pos[2])};
    dVector3 tip;
    dBodyGetRelPointPos(w->body, w->axle.x, w->axle.y, w->axle.z, tip);
    Vec3f a = {float(tip[0] - double(c.x)), float(tip[1] - double(c.y)), float(tip[2] - double(c.z))};
    auto torus = [&](const GeomTriangle& t, Vec3f* p, Vec3f* n) {
        return geom_torus_triangle_depth(p, n, c, a, w->ring_radius, w->tube_radius, t);
    };
    return reference_walk(g, c, w->ring_radius + w->tube_radius, torus, point, normal, depth);
}

// The sphere walk over every triangle of its cells.
int reference_sphere(const GroundCells* g, Vec3f s, float rho, Vec3f* point, Vec3f* normal, float* depth) {
    auto sphere = [&](const GeomTriangle& t, Vec3f* p, Vec3f* n) { return geom_sphere_triangle_depth(p, n, s, rho, t); };
    return reference_walk(g, s, rho, sphere, point, normal, depth);
}

struct WalkReject : RideFixture {};

// Over cells the walk divides by (1.5 ft) and cells it multiplies by the
// reciprocal of (2 and 0.5 ft).
TEST_F(WalkReject, TheWheelWalkFindsWhatAFullWalkFinds) {
    Bike* b = make_bike();
    for (float cell : {2.0f, 1.5f, 0.5f}) {
        use_ground(cell, bumpy_ground(2.5f, 9));
        std::mt19937 g(3);
        int contacts = 0;
        const float span = 64 * cell;  // the ground is 128 cells a side
        for (int i = 0; i < 20000; i++) {
            WheelContact& w = b->wheels[i & 1];
            Vec3f at = {rnd(g, 0.15f, 1.6f) * span, 0, rnd(g, 0.15f, 1.6f) * span};
            at.y = ground_height(ground->get(), at.x, at.z) + rnd(g, -0.5f, 1.8f);
            dBodySetPosition(w.body, at.x, at.y, at.z);
            Vec3f a = random_axle(g);
            dMatrix3 r;
            // Turn the body's x axis onto a.
            Vec3f up = std::fabs(a.y) < 0.9f ? Vec3f{0, 1, 0} : Vec3f{1, 0, 0};
            Vec3f z = vec_normalize_or(vec_cross(a, up), {0, 0, 1});
            Vec3f y = vec_cross(z, a);
            dRFrom2Axes(r, a.x, a.y, a.z, y.x, y.y, y.z);
            dBodySetRotation(w.body, r);
            Vec3f p1 = {}, n1 = {}, p2 = {}, n2 = {};
            float d1 = -1, d2 = -1;
            int hit = contact_wheel_terrain_deepest(ground->get(), &w, &p1, &n1, &d1);
            ASSERT_EQ(hit, reference_wheel(ground->get(), &w, &p2, &n2, &d2)) << cell << " " << i;
            if (!hit) continue;
            contacts++;
            ASSERT_TRUE(same(d1, d2) && same(p1, p2) && same(n1, n2)) << cell << " " << i;
        }
        EXPECT_GT(contacts, 5000) << cell;
    }
}

// The walk passes over cells whose box lies beyond the wheel's reach: an
// upright wheel over level ground (where the box of the cell under it is as
// near as the ground), its tyre from just into the ground to just clear of
// it, over the middle, the side and the corner of a cell, finds what the full
// walk finds; so does one sunk under the ground deeper than it reaches.
TEST_F(WalkReject, AWheelAtTheEdgeOfItsReachFindsWhatAFullWalkFinds) {
    use_ground(2, flat_ground(0.75f));
    Bike* b = make_bike();
    int touched = 0, cases = 0;
    for (int side = 0; side < 2; side++) {
        WheelContact& w = b->wheels[side];
        const float reach = w.ring_radius + w.tube_radius;
        for (Vec3f at : {Vec3f{41, 0, 41}, Vec3f{41, 0, 42.001f}, Vec3f{43.999f, 0, 44.0001f}})
            for (float heading : {0.0f, 0.6f, 1.5707964f})
                for (float beyond : {-0.02f, -0.004f, -1e-3f, -1e-4f, 0.0f, 1e-4f, 1e-3f, 0.004f, 0.02f, -2 * reach - 0.1f,
                                     -3 * reach, -5 * reach}) {
                    Vec3f a = {std::cos(heading), 0, std::sin(heading)};
                    Vec3f c = {at.x, 0.75f + reach + beyond, at.z};
                    dBodySetPosition(w.body, c.x, c.y, c.z);
                    dMatrix3 r;
                    dRFrom2Axes(r, a.x, a.y, a.z, 0, 1, 0);
                    dBodySetRotation(w.body, r);
                    Vec3f p1 = {}, n1 = {}, p2 = {}, n2 = {};
                    float d1 = -1, d2 = -1;
                    int hit = contact_wheel_terrain_deepest(ground->get(), &w, &p1, &n1, &d1);
                    ASSERT_EQ(hit, reference_wheel(ground->get(), &w, &p2, &n2, &d2))
                        << at.x << " " << at.z << " " << heading << " " << beyond;
                    cases++;
                    if (!hit) continue;
                    touched++;
                    ASSERT_TRUE(same(d1, d2) && same(p1, p2) && same(n1, n2)) << heading << " " << beyond;
                }
    }
    EXPECT_GT(touched, cases / 3) << "the tyre reaches the ground";
    EXPECT_LT(touched, cases * 3 / 4) << "and misses it beyond its reach";
}

TEST_F(WalkReject, TheSphereWalkFindsWhatAFullWalkFinds) {
    use_ground(2.0f, bumpy_ground(2.5f, 9));
    std::mt19937 g(8);
    int contacts = 0;
    for (int i = 0; i < 50000; i++) {
        Vec3f s = {rnd(g, 20, 200), 0, rnd(g, 20, 200)};
        float rho = rnd(g, 0.05f, 1.5f);
        s.y = ground_height(ground->get(), s.x, s.z) + rnd(g, -2 * rho, 2 * rho + 0.5f);
        Vec3f p1 = {}, n1 = {}, p2 = {}, n2 = {};
        float d1 = -1, d2 = -1;
        int hit = contact_sphere_terrain(ground->get(), s, rho, &p1, &n1, &d1);
        ASSERT_EQ(hit, reference_sphere(ground->get(), s, rho, &p2, &n2, &d2)) << i;
        if (!hit) continue;
        contacts++;
        ASSERT_TRUE(same(d1, d2) && same(p1, p2) && same(n1, n2)) << i;
    }
    EXPECT_GT(contacts, 10000);
}

// A shape near the ground makes the joints its spheres make one by one.
TEST_F(WalkReject, AShapeSkippedHighUpTouchesNothing) {
    use_ground(2.0f, bumpy_ground(2.5f, 9));
    TestShape shape(shp({{0, 0, 0, 0.4f, 1, 1, 1}, {0.9f, 0.5f, -0.3f, 0.3f, 1, 1, 1}, {-0.4f, -1.2f, 0.8f, 0.5f, 1, 1, 1}}));
    CollisionShape* s = shape.instance();
    dBodyID body = dBodyCreate(world->world);
    std::mt19937 g(21);
    int touching = 0;
    for (int i = 0; i < 20000; i++) {
        Vec3f at = {rnd(g, 20, 200), 0, rnd(g, 20, 200)};
        at.y = ground_height(ground->get(), at.x, at.z) + rnd(g, -1, 4);
        dBodySetPosition(body, at.x, at.y, at.z);
        dMatrix3 r;
        dRFromEulerAngles(r, rnd(g, -3, 3), rnd(g, -3, 3), rnd(g, -3, 3));
        dBodySetRotation(body, r);
        ShapePose pose = shape_pose_of_body(body);
        int expected_joints = 0, expected_hit = 0;
        shape_move_to_pose(s, pose);
        for (int k = 0; k < s->count; k++) {
            Vec3f p, n;
            float d;
            const ShapeSphere& sp = s->spheres[k];
            if (reference_sphere(ground->get(), {sp.x, sp.y, sp.z}, sp.radius, &p, &n, &d)) {
                expected_joints++;
                expected_hit = 1;
            }
        }
        int before = world->pending_joints;
        ASSERT_EQ(contact_shape_terrain(world, ground->get(), s, body, pose), expected_hit) << i;
        ASSERT_EQ(world->pending_joints - before, expected_joints) << i;
        touching += expected_hit;
        phys_world_empty_contacts(world);
    }
    EXPECT_GT(touching, 2000);
    dBodyDestroy(body);
    std::free(s);
}

}  // namespace
