/*
 * Checks that terrain_deform raises or digs a round patch of the height field, and that
 * terrain_reshade_rect derives the stored shading from heights, sun and shadows. The fixture
 * builds and shades a small rolling field, and the deform tests compare full copies of its heights
 * or shading from before and after a change. Samples are 2 units apart, so world position (60, 60)
 * is column 30 of row 30.
 */
#include "engine/race_state.h"
#include "world/lighting.h"
#include "world/terrain_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct DeformFixture : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    void SetUp() override {
        // The defaults supply the sun, so they must be in place before the reshading below.
        g_lighting = lighting_defaults();
        ASSERT_EQ(terrain_create(t, 6, 2.0f), 1);
        t->texture_method = 1;
        for (int j = 0; j < t->n; j++)
            for (int i = 0; i < t->n; i++) t->heights[int64_t(j) * t->n + i] = 3.0f * std::sin(i * 0.1f) + j * 0.05f;
        // The loop writes heights directly, so the range has to be set by hand as well.
        t->min_height = -3;
        t->max_height = 10;
        terrain_reshade_rect(t, 0, 0, t->n - 1, t->n - 1);
    }
    void TearDown() override { terrain_free(t); }
    // Returns a copy, since terrain_deform changes the array in place.
    std::vector<float> heights() const { return {t->heights, t->heights + int64_t(t->n) * t->n}; }
    std::vector<uint8_t> shading() const { return {t->shading, t->shading + int64_t(t->n) * t->n * 3}; }
};

TEST_F(DeformFixture, DepthZeroAndReadOnlyChangeNothing) {
    auto before = heights();
    terrain_deform(t, 60, 60, 4, 0);
    EXPECT_EQ(t->version, 1);
    EXPECT_EQ(t->modified, 0);
    t->read_only = 1;
    // The depth is not zero here, so read_only alone must hold the change back.
    terrain_deform(t, 60, 60, 4, -1);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(t->version, 1);
    EXPECT_EQ(t->modified, 0);
}

TEST_F(DeformFixture, BumpIsSmoothAndWidensTheHeightRange) {
    auto before = heights();
    // World 64 is sample 32, so the bump is centred exactly on a sample.
    terrain_deform(t, 64, 64, 8, 20);
    EXPECT_EQ(t->version, 2);
    EXPECT_EQ(t->modified, 1);
    auto after = heights();
    int changed = 0;
    float top = -1e9f, bottom = 1e9f;
    for (int j = 0; j < t->n; j++)
        for (int i = 0; i < t->n; i++) {
            int64_t s = int64_t(j) * t->n + i;
            top = std::max(top, after[s]);
            bottom = std::min(bottom, after[s]);
            float d = std::hypot(i * 2.0f - 64, j * 2.0f - 64);
            if (after[s] != before[s]) {
                changed++;
                EXPECT_LT(d, 8.0f) << i << " " << j;
            }
        }
    // Radius 8 is 4 samples, and 45 samples lie strictly nearer than that to the centre.
    EXPECT_GT(changed, 40);
    // The centre sample rises by the full depth.
    EXPECT_FLOAT_EQ(after[32 * t->n + 32], before[32 * t->n + 32] + 20);
    // The centre ends near 21.4, above the 10 from SetUp, so max_height must have grown. The range
    // may be wider than the real heights, hence no test for equality.
    EXPECT_GE(t->max_height, top);
    EXPECT_LE(t->min_height, bottom);
}

// The stored shading after a rut equals a fresh shading of the whole field, so
// no seam is left at the border of the change; and nothing far away is touched.
TEST_F(DeformFixture, ReshadesExactlyTheChangedArea) {
    auto before = shading();
    // The centre lies between samples, so the rim cuts the grid unevenly.
    terrain_deform(t, 63.3f, 71.7f, 9, -6);
    // Must be copied before the full reshade below overwrites the shading.
    auto local = shading();
    terrain_reshade_rect(t, 0, 0, t->n - 1, t->n - 1);
    EXPECT_EQ(local, shading());
    int differs = 0;
    for (int j = 0; j < t->n; j++)
        for (int i = 0; i < t->n; i++) {
            int64_t s = (int64_t(j) * t->n + i) * 3;
            if (std::memcmp(&local[s], &before[s], 3) != 0) {
                differs++;
                // Shading depends on neighbouring heights, so it may change a little outside the
                // radius. 2.9 is just over the diagonal of a cell (2.83), and two of them give a
                // limit of 14.8.
                EXPECT_LT(std::hypot(i * 2.0f - 63.3f, j * 2.0f - 71.7f), 9.0f + 2 * 2.9f) << i << " " << j;
            }
        }
    EXPECT_GT(differs, 0);
}

TEST_F(DeformFixture, AtTheEdgeOnlySamplesInsideChange) {
    auto before = heights();
    terrain_deform(t, 0, 0, 10, 5);
    // The centre is 3 units beyond the far edge, but radius 10 still reaches the last column; z 40
    // is row 20.
    terrain_deform(t, t->world_size + 3, 40, 10, 5);
    auto after = heights();
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[20 * t->n + t->n - 1], before[20 * t->n + t->n - 1]);
    // Far outside: nothing, and no crash for absurd input.
    terrain_deform(t, 1e30f, NAN, 1e30f, 5);
    terrain_deform(t, -500, -500, 10, 5);
    EXPECT_EQ(heights(), after);
}

// However deep or often the ground is dug or raised, its heights stay within
// the bounds of the terrain files (and so finite).
TEST_F(DeformFixture, HeightsStayWithinTheTerrainBounds) {
    // Two such steps would add up to 6e38, beyond the largest float (about 3.4e38), so without the
    // bound the height would become infinite.
    for (int i = 0; i < 4; i++) terrain_deform(t, 60, 60, 6, 3e38f);
    EXPECT_EQ(t->heights[30 * t->n + 30], kTerrainMaxHeight);
    EXPECT_EQ(t->max_height, kTerrainMaxHeight);
    for (int i = 0; i < 8; i++) terrain_deform(t, 60, 60, 6, -3e38f);
    EXPECT_EQ(t->heights[30 * t->n + 30], -kTerrainMaxHeight);
    EXPECT_EQ(t->min_height, -kTerrainMaxHeight);
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) ASSERT_TRUE(std::isfinite(t->heights[i]));
}

TEST_F(DeformFixture, ShadingFollowsSunShadowAndNormalImage) {
    // Flat lit ground: the normal points up, sun (1,1,1)/sqrt3 gives 0.577.
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = 0;
    t->ground_normal_maps = 1;
    t->normal_image = static_cast<uint8_t*>(calloc(size_t(t->n) * t->n, 3));
    t->shadows[5 * t->n + 5] = 255;
    terrain_reshade_rect(t, 0, 0, 10, 10);
    float lit = 1.0f / std::sqrt(3.0f);
    // The ambient 0.5 is added to the sun term and the sum is halved: (0.577 + 0.5) * 0.5 * 255 =
    // 137.4, cut to 137. Under full shadow the sun term drops out, leaving 63.75, cut to 63.
    uint8_t want = uint8_t(int((lit + 0.5f) * 0.5f * 255.0f));
    EXPECT_EQ(t->shading[(4 * t->n + 4) * 3], want);
    EXPECT_EQ(t->shading[(5 * t->n + 5) * 3], uint8_t(int(0.5f * 0.5f * 255.0f)));  // ambient only
    // Channel 0 holds the normal's x about a middle of 128, which flat ground gives. Channel 1
    // holds the light: 255 in the open, 0 under a shadow of 255.
    EXPECT_EQ(t->normal_image[(4 * t->n + 4) * 3 + 0], 128);
    EXPECT_EQ(t->normal_image[(4 * t->n + 4) * 3 + 1], 255);
    EXPECT_EQ(t->normal_image[(5 * t->n + 5) * 3 + 1], 0);
}

}  // namespace
