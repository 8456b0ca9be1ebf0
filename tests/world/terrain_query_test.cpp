#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/lighting.h"
#include "world/terrain_heightfield.h"
#include "world/terrain_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct TerrainFixture : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    void make(int k, float cell, float height = 0.0f) {
        ASSERT_EQ(terrain_create(t, k, cell), 1);
        for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = height;
        t->min_height = t->max_height = height;
        g_race.terrain = t;
    }
    float& h(int i, int j) { return t->heights[int64_t(j) * t->n + i]; }
    void TearDown() override {
        terrain_free(t);
        g_race.terrain = nullptr;
    }
};

TEST_F(TerrainFixture, FlatGroundAnswersEverywhereIncludingOutside) {
    make(6, 2.0f, 7.5f);
    const float pts[][2] = {{0, 0}, {13.3f, 99.1f}, {256, 256}, {-500, 40}, {1e7f, -1e7f}, {255.99f, 0.01f}};
    for (auto& p : pts) {
        EXPECT_EQ(terrain_height(p[0], p[1]), 7.5f);
        float n[3];
        terrain_normal_at(t, p[0], p[1], n);
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], 4.0f);  // cell squared
        EXPECT_EQ(n[2], 0.0f);
    }
    float v[3];
    terrain_vertex_normal(t, 0, 0, v);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    terrain_vertex_normal(t, 40, 17, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
}

TEST_F(TerrainFixture, CellsSplitAlongAlternatingDiagonalsNotBilinear) {
    make(6, 1.0f);
    h(0, 0) = 0;
    h(1, 0) = 1;
    h(0, 1) = 2;
    h(1, 1) = 4;
    EXPECT_FLOAT_EQ(terrain_height(0.5f, 0.25f), 1.25f);
    EXPECT_FLOAT_EQ(terrain_height(0.25f, 0.5f), 1.5f);
    // The odd cell (1, 0) is split the other way: from (2, 0) to (1, 1).
    h(2, 0) = 3;
    h(2, 1) = 0;
    EXPECT_FLOAT_EQ(terrain_height(1.25f, 0.25f), 1 + 0.25f * (3 - 1) + 0.25f * (4 - 1));
    EXPECT_FLOAT_EQ(terrain_height(1.75f, 0.75f), 0 + 0.25f * (4 - 0) + 0.25f * (3 - 0));
    // On the diagonal both triangles agree.
    EXPECT_FLOAT_EQ(terrain_height(0.5f, 0.5f), 2.0f);
}

// At random points the height equals the plane through the three samples of
// the triangle that the mesh draws there, and the normal is that plane's.
TEST_F(TerrainFixture, HeightAndNormalFollowTheDrawnTriangles) {
    make(6, 3.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> hd(-20, 20);
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = hd(rng);
    std::uniform_real_distribution<float> pd(-30, t->world_size + 30);
    for (int trial = 0; trial < 2000; trial++) {
        float x = pd(rng), z = pd(rng);
        float u = x / 3.0f, v = z / 3.0f;
        int ix = int(std::floor(u)), iz = int(std::floor(v));
        float fu = u - ix, fv = v - iz;
        // Corners of the cell and the triangle that contains (fu, fv).
        double c00 = terrain_sample(t, ix, iz), c10 = terrain_sample(t, ix + 1, iz);
        double c01 = terrain_sample(t, ix, iz + 1), c11 = terrain_sample(t, ix + 1, iz + 1);
        double want;
        if ((ix + iz) & 1)
            want = fu + fv <= 1 ? c00 + fu * (c10 - c00) + fv * (c01 - c00)
                                : c11 + (1 - fu) * (c01 - c11) + (1 - fv) * (c10 - c11);
        else
            want = fv <= fu ? c00 + fu * (c10 - c00) + fv * (c11 - c10) : c00 + fu * (c11 - c01) + fv * (c01 - c00);
        ASSERT_NEAR(terrain_height(x, z), want, 1e-3) << x << " " << z;
        // The normal is that of the same triangle's plane.
        float n[3];
        terrain_normal_at(t, x, z, n);
        ASSERT_GT(n[1], 0.0f);
        double dh_dx = -n[0] / n[1], dh_dz = -n[2] / n[1];
        double grad_want_x, grad_want_z;
        if ((ix + iz) & 1) {
            if (fu + fv <= 1) grad_want_x = c10 - c00, grad_want_z = c01 - c00;
            else grad_want_x = c11 - c01, grad_want_z = c11 - c10;
        } else {
            if (fv <= fu) grad_want_x = c10 - c00, grad_want_z = c11 - c10;
            else grad_want_x = c11 - c01, grad_want_z = c01 - c00;
        }
        ASSERT_NEAR(dh_dx, grad_want_x / 3.0, 1e-3);
        ASSERT_NEAR(dh_dz, grad_want_z / 3.0, 1e-3);
    }
}

TEST_F(TerrainFixture, NonFinitePointsGetAnAnswer) {
    make(6, 2.0f);
    h(0, 0) = 5;
    h(t->n - 1, 0) = 9;
    float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(terrain_height(nan, nan), 5.0f);
    EXPECT_EQ(terrain_height(inf, -inf), 9.0f);
    EXPECT_EQ(terrain_height(-inf, 1e30f), terrain_sample(t, 0, t->n - 1));
    float n[3];
    terrain_normal_at(t, nan, inf, n);
    EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]));
    EXPECT_TRUE(std::isfinite(terrain_height_averaged(t, nan, inf, 1e30f)));
}

TEST_F(TerrainFixture, AveragedHeightWeighsTheRim) {
    make(6, 1.0f);
    h(10, 10) = 8;
    // r = 0 exactly on a sample: that sample alone.
    EXPECT_FLOAT_EQ(terrain_height_averaged(t, 10, 10, 0), 8.0f);
    // A point between samples with a radius under one cell: fractional weights.
    float a = terrain_height_averaged(t, 10.5f, 10.0f, 0.25f);
    EXPECT_GT(a, 0.0f);
    EXPECT_LT(a, 8.0f);
    // Outside the terrain it continues with the edge samples.
    EXPECT_FLOAT_EQ(terrain_height_averaged(t, -100, -100, 10), 0.0f);
}

// The averaged height of any point, computed step by step as its weights are
// defined, in the same single precision: the point is used as given.
TEST_F(TerrainFixture, AveragedHeightUsesThePointAsGiven) {
    make(6, 3.36f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> hd(0, 30), pd(0, t->world_size), rd(0, 6);
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = hd(rng);
    const float cell = t->cell_size;
    for (int trial = 0; trial < 500; trial++) {
        // Every other point is one whose x / cell * cell is not x.
        float x = trial % 2 ? pd(rng) : 9441 / 37.0f, z = pd(rng), r = rd(rng);
        int x0 = int(std::floor((x - r) / cell)), x1 = int(std::ceil((x + r) / cell));
        int z0 = int(std::floor((z - r) / cell)), z1 = int(std::ceil((z + r) / cell));
        float sum = 0, weights = 0;
        for (int j = z0; j <= z1; j++)
            for (int i = x0; i <= x1; i++) {
                float dx = float(i) * cell - x, dz = float(j) * cell - z, d2 = dx * dx + dz * dz;
                float outer = r + cell;
                if (!(d2 < outer * outer)) continue;
                float w = d2 < r * r ? 1.0f : (outer - std::sqrt(d2)) / (outer - r);
                sum += terrain_sample(t, i, j) * w;
                weights += w;
            }
        ASSERT_EQ(terrain_height_averaged(t, x, z, r), weights > 0 ? sum / weights : terrain_sample(t, x0, z0))
            << x << " " << z << " " << r;
    }
}

TEST_F(TerrainFixture, OrientationFollowsSlopeUnlessUprightOrFacing) {
    make(6, 1.0f);
    for (int j = 0; j < t->n; j++)
        for (int i = 0; i < t->n; i++) h(i, j) = 0.5f * i;  // rises along +x
    float m[3][3];
    terrain_orient(m, 20, 20, 4.0f);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_EQ(m[r][c], r == c ? 1.0f : 0.0f);
    terrain_orient(m, 20, 20, -7.0f);  // below -2 pi: upright
    EXPECT_FLOAT_EQ(m[1][1], 1.0f);
    EXPECT_NEAR(m[1][0], 0.0f, 1e-6);
    terrain_orient(m, 20, 20, 0.0f);
    // Up leans against the slope: (-0.5, 1, 0) normalised.
    EXPECT_NEAR(m[0][1], -0.5f / std::sqrt(1.25f), 1e-5);
    EXPECT_NEAR(m[1][1], 1.0f / std::sqrt(1.25f), 1e-5);
    // Forward at yaw 0 is +z.
    EXPECT_NEAR(m[2][2], 1.0f, 1e-5);
    float a = 0.7f;
    for (int j = 0; j < t->n; j++)
        for (int i = 0; i < t->n; i++) h(i, j) = 0;
    terrain_orient(m, 20, 20, a);
    EXPECT_NEAR(m[0][2], std::sin(a), 1e-6);
    EXPECT_NEAR(m[2][2], std::cos(a), 1e-6);
    EXPECT_NEAR(m[0][0], std::cos(a), 1e-6);
    EXPECT_NEAR(m[2][0], -std::sin(a), 1e-6);
}

// Headers at the edges of what the loader accepts (the smallest and largest
// cells, the widest height range, an upside-down range), over ground that
// jumps from the lowest to the highest height at every sample: every query
// answers with finite numbers, wherever it is asked.
TEST_F(TerrainFixture, EveryAcceptedHeaderGivesFiniteQueries) {
    const float kInf = std::numeric_limits<float>::infinity(), kNan = std::numeric_limits<float>::quiet_NaN();
    const char* headers[] = {"6 256 -1000000 1000000", "6 0.015625 -1000000 1000000", "7 2 4 2",
                             "6 255.9 1e6 -1e6", "8 128 0 1e6"};
    for (const char* text : headers) {
        ScanMemory m = scan_memory(text);
        TerrainHeader header{};
        ASSERT_EQ(terrain_read_header(scan_source_memory(&m), &header), 1) << text;
        make(header.k, header.cell_size);
        t->min_height = header.min_height;
        t->max_height = header.max_height;
        for (int j = 0; j < t->n; j++)
            for (int i = 0; i < t->n; i++) terrain_set_sample16(t, int64_t(j) * t->n + i, (i + j) & 1 ? 65535 : 0);
        float w = t->world_size;
        const float at[] = {0, 0.3f * t->cell_size, w / 2, w, -w, 1e30f, -1e30f, kInf, -kInf, kNan};
        for (float x : at)
            for (float z : at) {
                EXPECT_TRUE(std::isfinite(terrain_height_of(t, x, z))) << text << " at " << x << " " << z;
                float n[3];
                terrain_normal_at(t, x, z, n);
                EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << text;
                EXPECT_GT(n[1], 0) << text;
                for (float r : {0.0f, 10.0f, w, kInf})
                    EXPECT_TRUE(std::isfinite(terrain_height_averaged(t, x, z, r))) << text << " r " << r;
                float m3[3][3];
                terrain_orient_on(t, m3, x, z, 0.5f);
                for (auto& row : m3)
                    for (float v : row) EXPECT_TRUE(std::isfinite(v)) << text;
            }
        for (int j : {0, 1, t->n / 2, t->n - 1}) {
            float v[3];
            terrain_vertex_normal(t, j, t->n - 1 - j, v);
            EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) << text;
        }
        terrain_free(t);
    }
}

}  // namespace
