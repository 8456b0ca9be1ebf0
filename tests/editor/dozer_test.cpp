// The earth mover: its blade, the material slide, tile painting, and its work
// on a flat field (cut volumes, material kept, a bump smoothed, a drive).
#include "editor/editor_dozer.h"

#include "bike/bike_ground.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A k = 6 field of cell 1 ft (129 samples, 64 x 64 tiles) at height 10.
struct Dozing : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    PhysWorld* world = nullptr;
    Dozer* d = nullptr;

    void SetUp() override {
        ASSERT_EQ(terrain_create(t, 6, 1.0f), 1);
        for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = 10;
        t->min_height = t->max_height = 10;
        terrain_reshade_rect(t, 0, 0, t->n - 1, t->n - 1);
        world = phys_world_create();
        d = dozer_create(world);
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override {
        dozer_destroy(d);
        EXPECT_EQ(world->live_bodies, 0);
        EXPECT_EQ(world->live_joints, 0);
        phys_world_destroy(world);
        bike_ground_use(nullptr);
        terrain_free(t);
    }
    float& h(int x, int z) { return t->heights[int64_t(z) * t->n + x]; }
    double sum() const {
        double s = 0;
        for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) s += t->heights[i];
        return s;
    }
    // The chassis at (64, 12, 64) over the field, facing -z, at rest.
    void place(int32_t mode, float level) {
        dozer_translate(d, 64, 10, 64);
        dozer_set_mode(d, mode);
        d->blade_level = d->blade_target = level;
    }
};

TEST_F(Dozing, BladeLevelFollowsItsTarget) {
    const struct {
        float level, target, rate, speed, want;
    } cases[] = {
        {0.5f, 0.5f, 0, 0, 0.5f},        {0.0f, 0.7f, 0, 179.2f, 0.07f},  // 1.4 ft this tick
        {0.9f, 0.7f, 0, 179.2f, 0.7f},   // beyond the target: snaps to it
        {0.3f, 0.0f, 0, 179.2f, 0.0f},   // target 0 pulls a positive level to 0
        {-0.3f, 0.0f, 0, 179.2f, -0.3f}, // but leaves a negative one
        {-0.2f, -0.5f, 0, 179.2f, -0.25f}, {0.5f, 0.5f, 64, 0, 1.0f},  // rate, clamped
        {0.0f, 0.0f, -12.8f, 0, -0.1f},  {1.5f, 2.0f, 0, 0, 1.5f},     // rate 0: no clamp
    };
    for (const auto& c : cases) {
        d->blade_level = c.level;
        d->blade_target = c.target;
        d->blade_rate = c.rate;
        dBodySetLinearVel(dozer_get_chassis(d), 0, 0, c.speed);
        dozer_update_blade(d);
        EXPECT_NEAR(d->blade_level, c.want, 1e-5f) << c.level << " -> " << c.target;
    }
    dozer_reset(d);
    EXPECT_EQ(d->blade_level, 0.5f);
    EXPECT_EQ(d->blade_mode, kDozerCutCarry);
}

TEST_F(Dozing, MaterialSlidesDownhillAndIsKept) {
    // Half a cell or less stays where it is put.
    dozer_slide_material(t, 64, 64, 1, 1, 0.5f, 0);
    EXPECT_FLOAT_EQ(h(64, 64), 10.5f);
    h(64, 64) = 10;
    // More spreads along +z (the z neighbour on equal heights), half a cell a step.
    dozer_slide_material(t, 64, 64, 1, 1, 2.0f, 0);
    for (int z = 64; z < 68; z++) EXPECT_FLOAT_EQ(h(64, z), 10.5f) << z;
    EXPECT_FLOAT_EQ(h(64, 68), 10.0f);
    EXPECT_NEAR(sum(), 129.0 * 129 * 10 + 2.0, 1e-3);
    // Carried: the first step only moves, toward the lower neighbour.
    h(30, 31) = 9;
    dozer_slide_material(t, 30, 30, -1, 1, 0.25f, 1);
    EXPECT_FLOAT_EQ(h(30, 31), 9.25f);
    EXPECT_FLOAT_EQ(h(30, 30), 10.0f);
}

TEST_F(Dozing, SlideOffTheTerrainEnds) {
    double before = sum();
    // From the far corner the path leaves the grid at once and loses half a
    // cell a step out there; only the first cell's share stays.
    dozer_slide_material(t, 128, 128, 1, 1, 2.0f, 0);
    EXPECT_FLOAT_EQ(h(128, 128), 10.5f);
    EXPECT_NEAR(sum(), before + 0.5, 1e-3);
    // An absurd amount ends too.
    dozer_slide_material(t, 128, 128, 1, 1, 1e30f, 0);
    dozer_slide_material(t, 0, 0, -1, -1, INFINITY, 0);
    EXPECT_FLOAT_EQ(h(0, 0), 10.0f);
}

TEST_F(Dozing, PaintingRefitsTheNeighbours) {
    // Types: 0 plain dirt, 1 plain grass, 2 grass with its +x +z corner dirt,
    // 3 grass with both +z corners dirt.
    t->tiles.count = 4;
    t->tiles.types[0].descriptor = 0u << 16;
    t->tiles.types[1].descriptor = 1u << 16;
    t->tiles.types[2].descriptor = 1u << 16 | 0u << 8 | 1;
    t->tiles.types[3].descriptor = 1u << 16 | 0u << 8 | 3;
    const int m = 64;
    std::vector<uint8_t> grass(m * m, 1);
    std::copy(grass.begin(), grass.end(), t->tile_map);
    auto tile = [&](int x, int z) { return int(t->tile_map[z * m + x]); };

    dozer_paint_tile(t, 10, 10, 1);  // its own type: nothing at all
    EXPECT_TRUE(std::equal(grass.begin(), grass.end(), t->tile_map));
    dozer_paint_tile(t, 10, 10, 7);  // not a type of the table
    EXPECT_TRUE(std::equal(grass.begin(), grass.end(), t->tile_map));
    EXPECT_EQ(t->modified, 0);
    t->read_only = 1;  // a ground that must stay as stored
    dozer_paint_tile(t, 10, 10, 0);
    dozer_refit_tile_cell(t, 9, 9, 0, 1);
    EXPECT_TRUE(std::equal(grass.begin(), grass.end(), t->tile_map));
    EXPECT_EQ(t->modified, 0);
    t->read_only = 0;

    dozer_paint_tile(t, 10, 10, 0);
    EXPECT_EQ(t->modified, 1);  // a race reloads the stored track
    EXPECT_EQ(tile(10, 10), 0);
    EXPECT_EQ(tile(9, 9), 2);   // touches with its +x +z corner
    EXPECT_EQ(tile(10, 9), 3);  // touches with both +z corners
    EXPECT_EQ(tile(11, 9), 1);  // -x +z dirt: no such type, stays
    EXPECT_EQ(tile(10, 11), 1);
    // A tile index past the table is left alone.
    t->tile_map[5 * m + 5] = 200;
    dozer_refit_tile_cell(t, 5, 5, 0, 15);
    EXPECT_EQ(tile(5, 5), 200);
    dozer_paint_tile(t, 0, 0, 0);  // at the map's corner
    EXPECT_EQ(tile(0, 0), 0);
}

TEST_F(Dozing, CutRemovesAVolumeAndCarryPutsItDown) {
    const struct {
        int32_t mode;
        bool kept;
    } cases[] = {{kDozerCut, false}, {kDozerCutCarry, true}};
    bool first = true;
    for (const auto& c : cases) {
        if (!first) TearDown(), SetUp();
        first = false;
        place(c.mode, -0.5f);
        double before = sum();
        int version = t->version;
        dozer_work_terrain(d, t, nullptr);
        EXPECT_EQ(t->version, version + 1);
        // The blade reaches 7 ft ahead and 1.1 ft below the chassis base at
        // 10 ft: it cuts up to 2 + 1.13 ft from the samples under it.
        double cut = 0, raised = 0;
        for (int z = 0; z < t->n; z++)
            for (int x = 0; x < t->n; x++) {
                float v = h(x, z);
                ASSERT_TRUE(std::isfinite(v));
                if (v < 10) {
                    cut += 10 - v;
                    EXPECT_LE(std::abs(x - 64), 8) << x << "," << z;
                    EXPECT_LE(std::abs(z - 58), 3) << x << "," << z;
                }
                raised += std::max(0.0f, v - 10);
            }
        float deepest = 10;
        for (int x = 60; x <= 68; x++) deepest = std::min(deepest, h(x, 58));
        EXPECT_LT(deepest, 10 - 2.5f);
        EXPECT_GT(deepest, 10 - 3.2f);
        if (c.kept) {
            EXPECT_GT(raised, 1.0);
            EXPECT_NEAR(sum(), before, 1e-2);
        } else {
            EXPECT_EQ(raised, 0.0);
            EXPECT_NEAR(before - sum(), cut, 1e-2);
            EXPECT_GT(cut, 20.0);
        }
        EXPECT_LE(t->min_height, deepest);
    }
}

TEST_F(Dozing, ReadOnlyAndHighBladeLeaveTheField) {
    place(kDozerCut, 0.5f);  // the blade 3 ft above the ground
    double before = sum();
    dozer_work_terrain(d, t, nullptr);
    EXPECT_EQ(sum(), before);
    d->blade_level = -0.5f;
    t->read_only = 1;
    dozer_work_terrain(d, t, nullptr);
    EXPECT_EQ(sum(), before);
}

TEST_F(Dozing, SmoothingFlattensABump) {
    place(kDozerSmooth, 0.0f);  // blade along z = 57, x 58..70, level with the base
    h(64, 57) = 20;
    dozer_work_terrain(d, t, nullptr);
    EXPECT_LT(h(64, 57), 10.2f);
    for (int x = 58; x <= 70; x++) {
        EXPECT_GE(h(x, 57), 10.0f);
        EXPECT_LT(h(x, 57), 10.2f);
    }
    // At the terrain's corner the mean takes the clamped edge samples.
    TearDown();
    SetUp();
    h(0, 0) = 10 + 441;
    dozer_translate(d, 0, 10, 7);  // blade centre over (0, 0)
    dozer_set_mode(d, kDozerSmooth);
    d->blade_level = 0;
    dozer_work_terrain(d, t, nullptr);
    EXPECT_NEAR(h(0, 0), 10 + 441.0 * 121 / 441, 1e-3);
}

TEST_F(Dozing, DrivesOverTheFieldAndStaysFinite) {
    bike_ground_from_terrain(t);
    ASSERT_NE(g_bike_ground, nullptr);
    dozer_translate(d, 64, 10.1f, 64);
    dozer_set_mode(d, kDozerCut);
    dozer_set_drive(d, 3);
    dozer_set_turn(d, 0.5f);
    dozer_set_drive(d, 3);
    const dReal* start = dBodyGetPosition(dozer_get_chassis(d));
    float x0 = float(start[0]), z0 = float(start[2]);
    for (int tick = 0; tick < 512; tick++) {
        dozer_update_blade(d);
        dozer_work_terrain(d, t, g_bike_ground);
        phys_world_step(world);
    }
    const dReal* p = dBodyGetPosition(dozer_get_chassis(d));
    for (int i = 0; i < 3; i++) ASSERT_TRUE(std::isfinite(p[i]));
    EXPECT_GT(p[1], 10.0);
    EXPECT_LT(p[1], 14.0);
    EXPECT_GT(std::hypot(p[0] - x0, p[2] - z0), 1.0);
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) ASSERT_TRUE(std::isfinite(t->heights[i]));
}

}  // namespace
