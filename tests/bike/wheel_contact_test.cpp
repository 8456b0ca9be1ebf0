// Wheels against the ground: the cell split, the tile tables, the deepest and
// probe searches, and the soft contacts in the real physics world.
#include "bike/wheel_contact.h"

#include "bike_fixture.h"
#include "ground_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

float rnd(std::mt19937& g, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(g); }

// The ground's height rule: alternating diagonals, the diagonal belonging to the first triangle.
float reference_height(const GroundCells* g, float x, float z) {
    // Coordinates are split by floor, not by truncation, so points left of zero get cell -1 with a
    // fraction that still runs from 0 to 1. x = -1 on a cell of 2 gives u = -0.5, ix = -1 and fu =
    // 0.5.
    float u = x * (1 / g->cell), v = z * (1 / g->cell);
    int ix = int(std::floor(u)), iz = int(std::floor(v));
    float fu = u - ix, fv = v - iz;
    auto h = [&](int i, int j) { return ground_sample(g, i, j); };
    // In odd cells the diagonal runs from (ix + 1, iz) to (ix, iz + 1), so fu + fv tells the side.
    // With a cell of 2, the point (3, 0.5) gives u = 1.5 and v = 0.25: cell (1, 0) is odd and the
    // sum of 0.75 picks the triangle at corner (1, 0). Each branch starts from the corner where
    // its two grid edges meet and adds the rise along both.
    if ((ix + iz) & 1) {
        if (fu + fv <= 1) return h(ix, iz) + fu * (h(ix + 1, iz) - h(ix, iz)) + fv * (h(ix, iz + 1) - h(ix, iz));
        return h(ix + 1, iz + 1) + (1 - fu) * (h(ix, iz + 1) - h(ix + 1, iz + 1)) +
               (1 - fv) * (h(ix + 1, iz) - h(ix + 1, iz + 1));
    }
    // In even cells the diagonal runs from (ix, iz) to (ix + 1, iz + 1). At fv <= fu the point
    // belongs to the triangle whose grid edges meet at (ix + 1, iz), hence the 1 - fu measured
    // back from that corner.
    if (fv <= fu)
        return h(ix + 1, iz) + (1 - fu) * (h(ix, iz) - h(ix + 1, iz)) + fv * (h(ix + 1, iz + 1) - h(ix + 1, iz));
    return h(ix, iz + 1) + fu * (h(ix + 1, iz + 1) - h(ix, iz + 1)) + (1 - fv) * (h(ix, iz) - h(ix, iz + 1));
}

// Height of the triangle under (x, z), or NAN when (x, z) is outside it.
float triangle_height(const GeomTriangle& t, float x, float z) {
    // Twice the signed area of edge a-b and the point, seen from above: its sign tells on which
    // side of the edge the point lies.
    auto cross2 = [](Vec3f a, Vec3f b, float px, float pz) { return (b.x - a.x) * (pz - a.z) - (b.z - a.z) * (px - a.x); };
    float d0 = cross2(t.p[0], t.p[1], x, z), d1 = cross2(t.p[1], t.p[2], x, z), d2 = cross2(t.p[2], t.p[0], x, z);
    // Mixed signs mean outside, so either winding is accepted. The 1e-6 margin lets a point on the
    // shared diagonal count for both triangles instead of falling between them.
    bool neg = d0 < -1e-6f || d1 < -1e-6f || d2 < -1e-6f, pos = d0 > 1e-6f || d1 > 1e-6f || d2 > 1e-6f;
    if (neg && pos) return NAN;
    Vec3f n = vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
    // Solves the plane equation n . (q - p0) = 0 for the height. It divides by n.y, so the
    // triangle must not stand upright.
    return t.p[0].y - (n.x * (x - t.p[0].x) + n.z * (z - t.p[0].z)) / n.y;
}

// Splits cells with ground_cell_triangles and compares the heights with reference_height, which
// works from the samples alone. The points reach 10 ft past both ends of the ground, so cells with
// negative indices and cells beyond the far edge are tried too.
TEST(GroundCells, TrianglesFollowTheHeightRuleAndFaceUp) {
    TestGround ground(2.0f, bumpy_ground(3, 17));
    const GroundCells* g = ground.get();
    std::mt19937 r(5);
    for (int i = 0; i < 5000; i++) {
        float x = rnd(r, -10, ground.extent() + 10), z = rnd(r, -10, ground.extent() + 10);
        int ix = int(std::floor(x / g->cell)), iz = int(std::floor(z / g->cell));
        GeomTriangle tris[2];
        ground_cell_triangles(g, ix, iz, tris);
        float h = NAN;
        for (const GeomTriangle& t : tris) {
            EXPECT_GT(vec_cross(t.p[1] - t.p[0], t.p[2] - t.p[0]).y, 0);
            float th = triangle_height(t, x, z);
            // The first triangle that holds the point gives the height. If neither does, h stays
            // NAN and the assertion below reports a gap in the cell.
            if (std::isnan(h)) h = th;
        }
        ASSERT_FALSE(std::isnan(h)) << x << " " << z;
        EXPECT_NEAR(h, reference_height(g, x, z), 1e-4f) << x << " " << z;
    }
}

TEST(GroundCells, FrictionInterpolatesInSquaredSpeed) {
    TileType t;
    tile_type_defaults(&t);
    // The second argument of ground_friction is the speed squared, and the default table gives 1
    // both at rest and at a very high speed.
    EXPECT_FLOAT_EQ(ground_friction(&t, 0), 1);
    EXPECT_FLOAT_EQ(ground_friction(&t, 1e6f), 1);
    // Points (1.2 at 0.5 ft/s), (0.8 at 2 ft/s), the rest unused.
    for (int i = 0; i < kTilePoints; i++) t.friction[i] = 1, t.friction_key[i] = 0;
    t.friction[0] = 1.2f, t.friction_key[0] = 0.5f;
    t.friction[1] = 0.8f, t.friction_key[1] = 2;
    // The case at 1.25 ft/s shows the squared scale: 1.5625 lies (1.5625 - 0.25) / 3.75 = 0.35 of
    // the way from 0.5² to 2², so mu is 1.2 - 0.4 * 0.35 = 1.06. Interpolating in plain speed
    // would give 1.0. Below the first point and above the last used one the value is held.
    struct {
        float speed, mu;
    } cases[] = {{0, 1.2f}, {0.4f, 1.2f}, {0.5f, 1.2f}, {1.25f, 1.2f - 0.4f * (1.5625f - 0.25f) / 3.75f},
                 {2, 0.8f}, {30, 0.8f}};
    for (auto& c : cases) EXPECT_NEAR(ground_friction(&t, c.speed * c.speed), c.mu, 1e-6f) << c.speed;
    // A full table keeps its last point beyond it; equal keys step without a division by zero.
    for (int i = 0; i < kTilePoints; i++) t.friction[i] = float(i), t.friction_key[i] = float(i + 1);
    // A squared speed of 100 is 10 ft/s, beyond the last key. Each friction equals its index, so 7
    // is the last entry of the table.
    EXPECT_FLOAT_EQ(ground_friction(&t, 100), 7);
    // Points 2 and 3 now share the key 3, and the squared speed 9 falls exactly on it, where the
    // span between them has no width.
    t.friction_key[3] = t.friction_key[2];
    EXPECT_TRUE(std::isfinite(ground_friction(&t, 9)));
}

TEST(GroundCells, RollingResistanceInterpolatesInPlainSpeed) {
    TileType t;
    tile_type_defaults(&t);
    float a, b;
    ground_roll_resistance(&t, 7, &a, &b);
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_FLOAT_EQ(b, 15);
    // Zero keys mark the points as unused, so the defaults do not mix with the two points set
    // below.
    for (int i = 0; i < kTilePoints; i++) t.roll_key[i] = 0;
    t.roll_a[0] = 2, t.roll_b[0] = 4, t.roll_key[0] = 10;
    t.roll_a[1] = 6, t.roll_b[1] = 12, t.roll_key[1] = 20;
    ground_roll_resistance(&t, 5, &a, &b);
    EXPECT_FLOAT_EQ(a, 2);
    // 15 is halfway between the keys 10 and 20, giving 2 + 4 / 2 = 4 and 4 + 8 / 2 = 8. On a
    // squared scale the first would be about 3.67.
    ground_roll_resistance(&t, 15, &a, &b);
    EXPECT_FLOAT_EQ(a, 4);
    EXPECT_FLOAT_EQ(b, 8);
    ground_roll_resistance(&t, 50, &a, &b);
    EXPECT_FLOAT_EQ(b, 12);
}

TEST(GroundCells, TileUnderAPointIsClampedToTheMap) {
    TestGround ground(1.0f, flat_ground(0), 6);
    // The tiles are resized before any of their addresses are taken, since growing the array may
    // move them. The tests below compare addresses, so which tile was chosen matters, not just
    // equal contents.
    ground.tiles.resize(3, ground.tiles[0]);
    ground.tiles[1].friction[0] = 0.5f;
    ground.tiles[2].friction[0] = 0.25f;
    ground.tile_map[0] = 1;                   // tile (0, 0)
    ground.tile_map[63 * 64 + 63] = 2;        // the far corner
    ground.tile_map[5 * 64 + 7] = 200;        // beyond the tile count
    const GroundCells* g = ground.get();
    EXPECT_EQ(ground_tile_at(g, 1.9f, 1.9f), &ground.tiles[1]);
    EXPECT_EQ(ground_tile_at(g, -50, -3), &ground.tiles[1]);
    // NaN compares false with everything, so it needs a defined outcome of its own: the first
    // tile. The 1e30 below would not fit an int, so a clamp after the conversion would come too
    // late.
    EXPECT_EQ(ground_tile_at(g, NAN, NAN), &ground.tiles[1]);
    EXPECT_EQ(ground_tile_at(g, 1e30f, 1e30f), &ground.tiles[2]);
    // The axes are clamped separately: x = 127.5 is already in the last column, while z = 500 is
    // pulled back to the last row.
    EXPECT_EQ(ground_tile_at(g, 127.5f, 500), &ground.tiles[2]);
    EXPECT_EQ(ground_tile_at(g, 2.1f, 1), &ground.tiles[0]);
    // A tile is 2 ft wide here, so (14.5, 10.5) is column 7, row 5, the entry holding 200. With
    // three tiles that index is cut to the last one, 2.
    EXPECT_EQ(ground_tile_at(g, 14.5f, 10.5f), &ground.tiles[2]);
}

// The walks multiply by a cell's reciprocal only where that gives the bits a
// division gives: power-of-two cells whose reciprocal is a normal float.
TEST(GroundCells, OnlyAPowerOfTwoCellIsMultipliedByItsReciprocal) {
    // A reciprocal of 0 means "divide instead". The powers of two at the ends show the limits:
    // 2^127 has the subnormal reciprocal 2^-127, and 2^-130 is subnormal itself with a reciprocal
    // too large for a float. 2.0000002 is the float next above 2, and negative cells are turned
    // down even when their reciprocal is exact.
    const struct {
        float cell, reciprocal;
    } cells[] = {{2, 0.5f},           {1, 1},        {0.5f, 2},      {4096, 1.0f / 4096},
                 {0x1p-126f, 0x1p126f}, {0x1p126f, 0x1p-126f},         {0x1p127f, 0},  {0x1p-130f, 0},
                 {3, 0},              {1.5f, 0},     {2.0000002f, 0}, {0, 0},
                 {-2, 0},             {INFINITY, 0}, {NAN, 0}};
    // Signed zeros, subnormals, values near the float limits, infinities and numbers just under a
    // cell border: the inputs where a rounding difference or a lost sign would show.
    const float xs[] = {0.0f,       -0.0f,     1,           -1,         3.7f,      1.0f / 3,  123.456f,  -7.25e5f,
                        1e-40f,     -3e-45f,   1.1754942e-38f, 1e30f,   3.4e38f,   -3.4028235e38f, INFINITY, -INFINITY,
                        2047.9999f, 2048.0f,   -0.99999994f};
    for (const auto& c : cells) {
        float inv = ground_exact_reciprocal(c.cell);
        EXPECT_TRUE(std::memcmp(&inv, &c.reciprocal, sizeof inv) == 0) << c.cell;
        for (float x : xs) {
            float by_division = x / c.cell, by_rule = ground_per_cell(x, c.cell, inv);
            // Comparing bytes tells -0 from 0 and lets equal NaNs match, as for 0 / 0 with the
            // cell of 0, where a plain comparison would fail.
            EXPECT_TRUE(std::memcmp(&by_division, &by_rule, sizeof by_rule) == 0) << c.cell << " " << x;
        }
        // A NaN coordinate has to stay NaN, but its bits are not compared.
        EXPECT_TRUE(std::isnan(ground_per_cell(NAN, c.cell, inv)));
    }
}

// With t = depth / tube radius, capped at 1, kp is 1000 + 24000 t³ and kd is 200 + 2300 t³. Depth
// 0.1 on a tube of 0.5 gives t = 0.2 and t³ = 0.008, so 1192 and 218.4. Depth 0.7 would give t =
// 1.4 and is held at the full 25000 and 2500.
TEST(WheelContactStiffness, GrowsWithTheCubeOfDepth) {
    float kp, kd;
    wheel_contact_stiffness(0.1f, 0.5f, &kp, &kd);
    EXPECT_FLOAT_EQ(kp, 1192);
    EXPECT_FLOAT_EQ(kd, 218.4f);
    wheel_contact_stiffness(0, 0.5f, &kp, &kd);
    EXPECT_FLOAT_EQ(kp, 1000);
    EXPECT_FLOAT_EQ(kd, 200);
    wheel_contact_stiffness(0.7f, 0.5f, &kp, &kd);
    EXPECT_FLOAT_EQ(kp, 25000);
    EXPECT_FLOAT_EQ(kd, 2500);
}

// ---- searches with a wheel body -------------------------------------------------

struct WheelFixture : PhysFixture {
    dBodyID body = nullptr;
    WheelContact wheel{};

    // A free wheel of ring R and tube r, axle along x, centre at p.
    void make_wheel(Vec3f p, float ring_r, float tube_r, const BikeWheelInfo* mass = nullptr) {
        body = dBodyCreate(world->world);
        // Finite rotation mode makes the library integrate the orientation more accurately for
        // fast spin, which a rolling wheel has.
        dBodySetFiniteRotationMode(body, 1);
        BikeWheelInfo info = mass ? *mass : BikeWheelInfo{{}, ring_r, tube_r, 0.5f, 0.5f, 0.25f};
        bike_wheel_set_mass(body, info);
        dBodySetPosition(body, p.x, p.y, p.z);
        // Clears what an earlier wheel left in the record, such as depth and feedback, before the
        // new body and sizes go in.
        wheel = {};
        wheel.body = body;
        // The axle is given in the body's own frame, so tilt() turns it along with the body and
        // the record needs no update.
        wheel.axle = {1, 0, 0};
        wheel.ring_radius = ring_r;
        wheel.tube_radius = tube_r;
    }
    void place(Vec3f p) { dBodySetPosition(body, p.x, p.y, p.z); }
    // Sets the orientation outright, so repeated calls do not add up. Position and velocities stay
    // as they are.
    void tilt(float ax, float ay, float az, float angle) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, ax, ay, az, angle);
        dBodySetRotation(body, r);
    }
};

using WheelSearch = WheelFixture;

TEST_F(WheelSearch, RestingOnFlatGround) {
    TestGround ground(2.0f, flat_ground(0));
    // The reach is 1 + 0.5 = 1.5, so a centre at 1.4 is 0.1 deep. The contact point is the lowest
    // point of the tyre, at y = -0.1, not the ground surface above it.
    make_wheel({30.3f, 1.4f, 41.7f}, 1, 0.5f);
    Vec3f p, n;
    float d = 0;
    ASSERT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 1);
    EXPECT_NEAR(d, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(n.y, 1);
    EXPECT_NEAR(p.x, 30.3f, 1e-5f);
    EXPECT_NEAR(p.y, -0.1f, 1e-5f);
    EXPECT_NEAR(p.z, 41.7f, 1e-5f);
    ASSERT_EQ(contact_wheel_terrain_probe(ground.get(), &wheel, &p, &n, &d), 1);
    EXPECT_NEAR(d, 0.1f, 1e-5f);

    // At 1.6 the tyre hangs 0.1 clear of the ground, and both searches must report no contact.
    place({30.3f, 1.6f, 41.7f});
    EXPECT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 0);
    EXPECT_EQ(contact_wheel_terrain_probe(ground.get(), &wheel, &p, &n, &d), 0);
}

TEST_F(WheelSearch, OnASlopeThePushIsAlongTheFaceNormal) {
    TestGround ground(2.0f, slope_ground(30));
    // Centre 1.4 ft from the slope along its normal: 0.1 into it.
    Vec3f nrm = {0, std::cos(float(M_PI) / 6), -std::sin(float(M_PI) / 6)};
    // Starts at a point on the surface and goes out along the normal. The axle lies along x, so
    // the normal is in the plane of the wheel and the full reach of 1.5 counts against the slope.
    Vec3f c = Vec3f{40, 40 * std::tan(float(M_PI) / 6), 40} + nrm * 1.4f;
    make_wheel(c, 1, 0.5f);
    Vec3f p, n;
    float d = 0;
    ASSERT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 1);
    EXPECT_NEAR(d, 0.1f, 1e-4f);
    EXPECT_NEAR(n.y, nrm.y, 1e-5f);
    EXPECT_NEAR(n.z, nrm.z, 1e-5f);
}

TEST_F(WheelSearch, BeyondTheEdgeTheGroundContinuesAtTheEdgeHeights) {
    TestGround ground(2.0f, [](float x, float z) { return 2 + 0.01f * x + 0.02f * z; });
    // x beyond the edge, where the ground keeps the heights of x = 0: 2 + 0.02 z.
    make_wheel({-20, 2.6f + 1.45f, 30}, 1, 0.5f);
    Vec3f p, n;
    float d = 0;
    ASSERT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 1);
    // 1.45 is the height above the ground measured straight down; times the cosine of the slope it
    // becomes the distance to the face. The depth is therefore about 1.5 - 1.4497 = 0.0503.
    float cosine = 1 / std::sqrt(1 + 0.02f * 0.02f);
    EXPECT_NEAR(d, 1.5f - 1.45f * cosine, 1e-4f);
    // Inside the map the ground also climbs along x. Beyond the edge that climb must be gone from
    // the normal, leaving only the slope in z.
    EXPECT_NEAR(n.x, 0, 1e-6f);
    EXPECT_NEAR(n.z, -0.02f * cosine, 1e-5f);
    EXPECT_NEAR(p.y, 2 + 0.02f * p.z - d * cosine, 1e-3f);
}

TEST_F(WheelSearch, AStepPushesTheWheelBackAndUp) {
    // A 0.6 ft rise toward +z over one quarter-foot cell; the wheel stands on
    // the low ground just before it, its front against the top edge.
    TestGround ground(0.25f, step_ground(20, 0.6f));
    // The centre is exactly one reach above the low ground, so the flat adds no real depth. The
    // top edge at z = 20 is 1.07 ahead and 0.9 below the centre, 1.40 away, so the tyre is about
    // 0.10 into it and the normal is near (0, 0.64, -0.77).
    make_wheel({10.1f, 1.5f, 18.93f}, 1, 0.5f);
    Vec3f p, n;
    float d = 0;
    ASSERT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 1);
    EXPECT_GT(d, 0.05f);
    EXPECT_LT(d, 0.2f);
    EXPECT_NEAR(vec_length(n), 1, 1e-5f);
    EXPECT_LT(n.z, -0.3f);
    EXPECT_GT(n.y, 0.3f);
    EXPECT_GT(p.z, 19.5f);
}

TEST_F(WheelSearch, ProbeGoesOutFromTheMiddleAndStopsAtTheFirstHit) {
    // Flat, then rising at 45 degrees from z = 9.5. Over the flat the wheel sinks
    // 0.05; the slope ahead of it takes 0.12, but lies in an outer row of cells.
    TestGround ground(0.5f, [](float, float z) { return std::max(0.0f, z - 9.5f); });
    make_wheel({20.25f, 1.45f, 9.0f}, 1, 0.5f);
    Vec3f p, n;
    float d = 0;
    // The probe settles for the flat ground under the middle, 1.5 - 1.45 = 0.05, although the
    // slope ahead is deeper.
    ASSERT_EQ(contact_wheel_terrain_probe(ground.get(), &wheel, &p, &n, &d), 1);
    EXPECT_NEAR(d, 0.05f, 1e-5f);
    EXPECT_NEAR(p.z, 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(n.y, 1);
    ASSERT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 1);
    // The centre is (1.45 + 0.5) / sqrt(2) = 1.379 from the slope's plane. Taking off the ring
    // radius of 1 leaves 0.379 to the middle of the tube, so the tube of 0.5 is 0.121 deep.
    EXPECT_NEAR(d, 0.5f - (1.95f / std::sqrt(2.0f) - 1), 1e-4f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(n.z, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(WheelSearch, RandomPosesGiveUnitNormalsThatNeverPointDown) {
    TestGround ground(1.5f, bumpy_ground(1.2f, 6));
    make_wheel({40, 2, 40}, 5.0f / 6, 1.0f / 3);
    std::mt19937 r(11);
    int hits = 0;
    for (int i = 0; i < 3000; i++) {
        Vec3f c = {rnd(r, 10, 180), rnd(r, -1.5f, 2.5f), rnd(r, 10, 180)};
        place(c);
        Vec3f ax = vec_normalize_or({rnd(r, -1, 1), rnd(r, -1, 1), rnd(r, -1, 1)}, {1, 0, 0});
        // Angles a little past half a turn both ways about a random axis cover upright, lying and
        // upside-down wheels.
        tilt(ax.x, ax.y, ax.z, rnd(r, -3.2f, 3.2f));
        Vec3f p, n;
        float d = 0;
        if (!contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d)) continue;
        hits++;
        ASSERT_TRUE(std::isfinite(d) && d > 0);
        ASSERT_NEAR(vec_length(n), 1, 1e-5f);
        ASSERT_GE(n.y, 0);
        float pd = 0;
        Vec3f pp, pn;
        if (contact_wheel_terrain_probe(ground.get(), &wheel, &pp, &pn, &pd)) {
            ASSERT_GT(pd, 0);
            // The probe may stop at a shallower hit, but it cannot find more depth than the search
            // for the deepest one.
            ASSERT_LE(pd, d);
            ASSERT_GE(pn.y, 0);
        }
    }
    // Poses without contact are skipped above, so this makes sure that enough of them reached the
    // checks.
    EXPECT_GT(hits, 1000);
}

TEST_F(WheelSearch, ABlownUpWheelTouchesNothing) {
    TestGround ground(2.0f, flat_ground(0));
    make_wheel({0, 0, 0}, 1, 0.5f);
    // Besides NaN and infinity there are finite positions far too large to walk cells from: 1e20
    // gives an index beyond int, and near 3e9 neighbouring floats are 256 ft apart, many cells of
    // 2 ft.
    const Vec3f bad[] = {{NAN, 0, 0}, {0, 0, INFINITY}, {1e20f, 0, 5}, {3, 0, -1e15f}, {-3e9f, 1, 2}};
    for (Vec3f c : bad) {
        dBodySetPosition(body, c.x, c.y, c.z);
        Vec3f p, n;
        float d = 0;
        EXPECT_EQ(contact_wheel_terrain_deepest(ground.get(), &wheel, &p, &n, &d), 0);
        EXPECT_EQ(contact_wheel_terrain_probe(ground.get(), &wheel, &p, &n, &d), 0);
        // A stale depth must be cleared on a miss, or the wheel would still seem to be on the
        // ground.
        wheel.depth = 5;
        EXPECT_EQ(contact_wheel_terrain(world, ground.get(), &wheel, 1), 0);
        EXPECT_EQ(wheel.depth, 0);
    }
    EXPECT_EQ(world->pending_joints, 0);
}

// ---- soft contacts in the world -------------------------------------------------

using SoftContact = WheelFixture;

TEST_F(SoftContact, RollingResistanceFadesOutBelowOneFootPerSecond) {
    TestGround ground(2.0f, flat_ground(0));
    make_wheel({30, 1.4f, 30}, 1, 0.5f);  // 0.1 into the ground: t = 0.2
    // Resistance goes from 5 to 15 with t, so at t = 0.2 it is 7 lbf. At 0.5 ft/s half of that is
    // left, 3.5.
    const double full = 5 + (15 - 5) * 0.2;
    struct {
        double speed, force;
    } cases[] = {{0, 0}, {0.5, 0.5 * full}, {1, full}, {3, full}, {40, full}};
    for (auto& c : cases) {
        // Forces add up on a body until a step uses them, and no step is run here, so each case
        // starts from zero.
        dBodySetForce(body, 0, 0, 0);
        dBodySetLinearVel(body, 0, 0, -c.speed);
        ASSERT_EQ(contact_wheel_terrain(world, ground.get(), &wheel, 1), 1);
        // Drops the contact joint without stepping. The force read next is then just what the call
        // put on the body directly: the rolling resistance, without the spring.
        phys_world_empty_contacts(world);
        const dReal* f = dBodyGetForce(body);
        EXPECT_NEAR(f[2], c.force, 1e-5) << c.speed;  // against the motion
        EXPECT_NEAR(f[0], 0, 1e-9);
        EXPECT_NEAR(f[1], 0, 1e-9);
        EXPECT_NEAR(wheel.depth, 0.1, 1e-5);
        EXPECT_NEAR(wheel.velocity.z, -c.speed, 1e-5);
    }
    // Only the part along the ground resists: a wheel falling onto it feels none.
    dBodySetForce(body, 0, 0, 0);
    // Straight down there is no speed along the ground, so no resistance is added. The spring acts
    // through the joint and does not show in this force either.
    dBodySetLinearVel(body, 0, -3, 0);
    contact_wheel_terrain(world, ground.get(), &wheel, 1);
    phys_world_empty_contacts(world);
    EXPECT_NEAR(dBodyGetForce(body)[1], 0, 1e-9);
}

// A 1-slug ball held by a fixed spring and damper at its lowest point sinks
// until the spring carries its weight: depth = m g / kp.
TEST_F(SoftContact, ABallSettlesWhereTheSpringCarriesItsWeight) {
    dBodyID ball = dBodyCreate(world->world);
    dMass m;
    dMassSetSphereTotal(&m, 1, 1);
    dBodySetMass(ball, &m);
    dBodySetPosition(ball, 0, 1.2, 0);
    for (int t = 0; t < 640; t++) {
        double depth = 1 - dBodyGetPosition(ball)[1];
        if (depth > 0) {
            dContact c = {};
            c.surface.mode = kSoftContactMode;
            c.surface.mu = 1;
            // Turns the spring and damper into the ERP and CFM that the library's contact joint
            // takes.
            phys_soft_contact(2500, 250, &c.surface.soft_erp, &c.surface.soft_cfm);
            // The other coordinates stay zero, so the contact sits right under the centre and puts
            // no turning moment on the ball.
            c.geom.pos[1] = 0;
            c.geom.normal[1] = 1;
            c.geom.depth = depth;
            // With no second body the joint ties the ball to the fixed world, and the upward
            // normal pushes the first body, the ball, off the ground.
            dJointAttach(phys_contact_create(world, &c), ball, nullptr);
        }
        phys_world_step(world);
    }
    EXPECT_NEAR(1 - dBodyGetPosition(ball)[1], 32.0 / 2500, 1e-6);
    EXPECT_NEAR(dBodyGetLinearVel(ball)[1], 0, 1e-6);
}

// Finds the depth where kp(d) * d equals the load by halving an interval. The force grows steadily
// with depth, so there is one answer, provided the load is below the force at three tube radii.
// The stiffness is written out again here to keep the expected value apart from the function under
// test.
double solve_rest_depth(double load, double tube_r) {
    double lo = 0, hi = tube_r * 3;
    for (int i = 0; i < 200; i++) {
        double d = (lo + hi) / 2;
        double t = std::min(1.0, d / tube_r);
        double kp = 1000 + 24000 * t * t * t;
        (kp * d < load ? lo : hi) = d;
    }
    return lo;
}

TEST_F(SoftContact, ALoneFrontWheelSettlesAtItsSpringDepth) {
    const BikeInfo* row = g_bike_models[0];
    TestGround ground(2.0f, flat_ground(0));
    float reach = row->front.ring_radius + row->front.tube_radius;
    // Dropped from 0.2 ft up with the model's own wheel masses, so the damper has to take out a
    // real fall before the wheel rests.
    make_wheel({50, reach + 0.2f, 50}, row->front.ring_radius, row->front.tube_radius, &row->front);
    double weight = (row->front.tyre_mass + row->front.hub_mass) * kGravity;  // 18 lbf
    EXPECT_NEAR(weight, 18, 1e-6);
    for (int t = 0; t < 768; t++) {
        // The contact is made anew before each step from the wheel's current depth, since the
        // stiffness changes as it sinks.
        contact_wheel_terrain(world, ground.get(), &wheel, 1);
        phys_world_step(world);
    }
    double expect = solve_rest_depth(weight, row->front.tube_radius);
    // Slightly under 18 / 1000 = 0.018: at so small a depth the cubic term adds little to the base
    // stiffness.
    EXPECT_NEAR(expect, 0.0179, 5e-4);
    double depth = reach - dBodyGetPosition(body)[1];
    EXPECT_NEAR(depth, expect, 1e-5);
    // At rest the force the joint puts on the wheel must equal its weight, which checks the
    // feedback record as well as the position.
    EXPECT_NEAR(wheel.feedback.f1[1], weight, 1e-3);
    EXPECT_NEAR(dBodyGetPosition(body)[0], 50, 1e-9);
}

TEST_F(SoftContact, APushedWheelRollsAndSlowsByItsRollingResistance) {
    const BikeInfo* row = g_bike_models[0];
    const BikeWheelInfo& w = row->front;
    TestGround ground(2.0f, flat_ground(0));
    float reach = w.ring_radius + w.tube_radius;
    double d0 = solve_rest_depth((w.tyre_mass + w.hub_mass) * kGravity, w.tube_radius);
    // Placed at its resting depth, the wheel has almost no bounce that could disturb the
    // measurement.
    make_wheel({60, float(reach - d0), 200}, w.ring_radius, w.tube_radius, &w);
    // Let it sit, then launch it along -z at 20 ft/s, spinning to match.
    for (int t = 0; t < 256; t++) {
        contact_wheel_terrain(world, ground.get(), &wheel, 1);
        phys_world_step(world);
    }
    double rolling_r = reach - d0;
    dBodySetLinearVel(body, 0, 0, -20);
    // For rolling along -z the spin about x is negative: the bottom of the tyre then stands still
    // on the ground, with v = -20 matched by a spin of -20 / r.
    dBodySetAngularVel(body, -20 / rolling_r, 0, 0);

    dMass m;
    dBodyGetMass(body, &m);
    // The moment about x, which is the axle.
    double inertia = m.I[0];
    auto speed = [&] { return -dBodyGetLinearVel(body)[2]; };
    // Measured over 1.5 s, while it still rolls faster than the 1 ft/s where the resistance fades.
    const int t_start = 32, t_end = 224;
    double v_start = 0;
    for (int t = 0; t < t_end; t++) {
        if (t == t_start) v_start = speed();
        contact_wheel_terrain(world, ground.get(), &wheel, 1);
        phys_world_step(world);
        // The first ticks are left out while spin and speed adjust. After them the wheel must
        // roll, with less than 2 % slip.
        if (t > 8) {
            double spin = -dBodyGetAngularVel(body)[0] * rolling_r;
            ASSERT_LT(std::fabs(spin - speed()), 0.02 * speed()) << t;
        }
    }
    // The wheel only slows down, so a final speed above 2 shows that the whole measurement lay
    // above the range where the resistance fades.
    ASSERT_GT(speed(), 2);
    double decel = (v_start - speed()) / ((t_end - t_start) * kTick);
    double sink = wheel.depth / w.tube_radius;
    double force = 5 + (15 - 5) * sink;  // the default tile's resistance
    // A rolling wheel must lose spin along with speed, so the force also slows its inertia, which
    // counts as an extra mass of I / r².
    double expect = force / (m.mass + inertia / (rolling_r * rolling_r));
    EXPECT_NEAR(decel, expect, 0.03 * expect);
    EXPECT_NEAR(decel, 6.3, 0.8);
    // It rolled straight: nothing pushed it sideways.
    EXPECT_NEAR(dBodyGetPosition(body)[0], 60, 1e-6);
}

}  // namespace
