// The ground pages' bookkeeping: where the near windows stand, which page a
// frame rebuilds, how pages go out of date, and the decal grid that finds the
// decals over a page.
#include "engine/render_options.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_gpu.h"
#include "world/terrain_lod.h"
#include "world/terrain_pages.h"
#include "world/terrain_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Textures made, updated (level 0 only) and deleted, in order.
struct GpuLog {
    std::vector<uint32_t> created, built, deleted;
};
GpuLog g_log;

uint32_t log_create(int, int, const uint8_t*, TerrainTextureKind) {
    g_log.created.push_back(uint32_t(g_log.created.size() + 1));
    return g_log.created.back();
}
void log_update(uint32_t texture, int level, int, int, const uint8_t*) {
    if (level == 0) g_log.built.push_back(texture);
}
void log_delete(uint32_t texture) { g_log.deleted.push_back(texture); }

// A k = 7 terrain of the software method with 32-texel pages and its placeholder pages.
struct Pages : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    TerrainGpu saved = g_terrain_gpu;
    RenderOptions saved_render = g_render;

    void SetUp() override {
        g_log = GpuLog{};
        g_terrain_gpu = terrain_gpu_headless();
        g_terrain_gpu.texture_create = log_create;
        g_terrain_gpu.texture_update = log_update;
        g_terrain_gpu.texture_delete = log_delete;
        g_render.ground_mipmaps = 0;
        g_render.ground_texture_detail_level = 0;
        ASSERT_EQ(terrain_create(t, 7, 2.0f), 1);
        t->texture_method = 1;
        t->page_size = 32;
        t->tiles.count = 1;
        terrain_create_textures(t);
        t->draw_counter = 1;
    }
    void TearDown() override {
        terrain_free(t);
        g_terrain_gpu = saved;
        g_render = saved_render;
    }
    void at(float x, float z) {
        t->camera_pos[0] = x;
        t->camera_pos[2] = z;
    }
    // The texture built by the next update, or 0.
    uint32_t next_built() {
        g_log.built.clear();
        terrain_update_pages(t);
        EXPECT_LE(g_log.built.size(), 1u);
        return g_log.built.empty() ? 0 : g_log.built[0];
    }
    void build_all() {
        terrain_update_pages(t);  // the far pages and a first near page
        for (int i = 0; i < 200 && next_built(); i++) {
        }
    }
    uint32_t far_page(int row, int column) { return t->far_pages[row * 2 + column]; }
};

TEST(PageGeometry, NearWindowOriginsFollowTheCameraCell) {
    static TerrainRecord t;
    struct Case {
        int k, lv, cell, origin;
    };
    const Case cases[] = {
        {8, 0, 0, 0},     {8, 0, 5, 1},     {8, 0, 100, 48},  {8, 0, 512, 252}, {8, 0, -7, 0},
        {8, 3, 100, 4},   {8, 5, 250, 2},   {8, 5, 512, 4},   {6, 5, 60, 0},    {6, 5, 128, 0},  // wider than the terrain
        {6, 4, 100, 0},   {7, 2, 255, 28},  {8, 0, 1000000, 252},
    };
    for (const Case& c : cases) {
        t.k = c.k;
        EXPECT_EQ(terrain_near_origin(&t, c.lv, c.cell), c.origin) << c.k << " " << c.lv << " " << c.cell;
    }
}

TEST_F(Pages, AfterLoadFarPagesFirstThenOneNearPageAFrameCoarsestFirst) {
    // Placeholders: 96 near pages, then the four far pages.
    ASSERT_EQ(g_log.created.size(), 96u + 4u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(t->far_page_stamps[i], -1);
    at(100, 60);
    g_log.built.clear();
    terrain_update_pages(t);
    ASSERT_EQ(g_log.built.size(), 5u);  // the far pages, then the first near page of level 5
    EXPECT_EQ(g_log.built[0], far_page(0, 0));
    EXPECT_EQ(g_log.built[3], far_page(1, 1));
    EXPECT_EQ(g_log.built[4], t->near_pages[5][0][0]);
    std::vector<int> levels;
    for (uint32_t id; (id = next_built()) != 0;)
        for (int lv = 0; lv < kNearLevels; lv++)
            for (int r = 0; r < 4; r++)
                for (int q = 0; q < 4; q++)
                    if (t->near_pages[lv][r][q] == id) levels.push_back(lv);
    ASSERT_EQ(levels.size(), 95u);
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend()));
    EXPECT_EQ(levels.front(), 5);
    EXPECT_EQ(levels.back(), 0);
}

TEST_F(Pages, PagesKeepTheirPlaceWhenTheWindowsMove) {
    at(100, 60);
    build_all();
    uint32_t page = t->near_pages[0][1][2];  // world page (origin + 2, origin + 1) of level 0
    int ox = terrain_near_origin(t, 0, 50), oz = terrain_near_origin(t, 0, 30);
    at(104, 60);  // two cells on: level 0 moves by one page, level 1 by none or one
    uint32_t rebuilt = next_built();
    int nx = terrain_near_origin(t, 0, 52);
    ASSERT_EQ(nx, ox + 1);
    EXPECT_EQ(t->near_pages[0][1][1], page);
    EXPECT_EQ(t->near_valid[0][1][1], 1);
    EXPECT_EQ(terrain_near_origin(t, 0, 30), oz);
    // The column that came into view holds no content and is rebuilt, coarse levels first.
    EXPECT_EQ(t->near_valid[0][0][3], rebuilt == t->near_pages[0][0][3] ? 1 : 0);
    build_all();
    for (int r = 0; r < 4; r++) EXPECT_EQ(t->near_valid[0][r][3], 1);
    // A forced rebuild of every near page.
    terrain_update_all(t);
    int count = 0;
    while (next_built()) count++;
    EXPECT_EQ(count, 96);
}

TEST_F(Pages, OutOfDatePagesAreRebuiltOldestFirst) {
    at(100, 60);  // sample cell (50, 30)
    build_all();
    EXPECT_EQ(next_built(), 0u);  // nothing out of date
    t->draw_counter = 5;
    terrain_invalidate_pages(t, 200, 200, 210, 210);  // far page (1, 1) and one level-5 page
    t->draw_counter = 9;
    terrain_invalidate_pages(t, 50, 30, 50, 30);      // pages of every level at the camera, far page (0, 0)
    terrain_invalidate_pages(t, 205, 205, 206, 206);  // again: keeps its first stamp
    EXPECT_EQ(t->far_page_stamps[3], 5);
    EXPECT_EQ(t->far_page_stamps[0], 9);
    // Oldest first; on equal stamps near pages (finest level first) before far pages.
    EXPECT_EQ(next_built(), t->near_pages[5][3][3]);
    EXPECT_EQ(next_built(), far_page(1, 1));
    EXPECT_EQ(next_built(), t->near_pages[0][1][1]);  // sample 50 ends page 24 and starts page 25
    EXPECT_EQ(next_built(), t->near_pages[0][1][2]);
    std::vector<uint32_t> rest;
    for (uint32_t id; (id = next_built()) != 0;) rest.push_back(id);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), far_page(0, 0));
    EXPECT_EQ(t->far_page_stamps[0], 0);
}

TEST_F(Pages, TheDrawCounterNeverStampsZero) {
    at(100, 60);
    build_all();
    t->draw_counter = 2147483647;
    terrain_count_draw(t);
    EXPECT_EQ(t->draw_counter, 1);
    t->draw_counter = 0;  // before the first draw
    terrain_invalidate_pages(t, 0, 0, 1, 1);
    EXPECT_EQ(t->far_page_stamps[0], 1);
}

TEST_F(Pages, GroundTextureDetailSkipsTheFinerLevels) {
    at(100, 60);
    g_render.ground_texture_detail_level = 3;
    build_all();
    for (int lv = 0; lv < kNearLevels; lv++) EXPECT_EQ(t->near_valid[lv][0][0], lv >= 3 ? 1 : 0) << lv;
    t->camera_pos[1] = 10;
    terrain_lod_refine(t);
    std::vector<int> levels;
    terrain_lod_walk(t, TerrainFanSink{[](void* c, const TerrainRecord*, const TerrainFan& f) {
                                           static_cast<std::vector<int>*>(c)->push_back(f.level);
                                       },
                                       &levels});
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 3);
    g_render.ground_texture_detail_level = 6;
    levels.clear();
    terrain_lod_walk(t, TerrainFanSink{[](void* c, const TerrainRecord*, const TerrainFan& f) {
                                           static_cast<std::vector<int>*>(c)->push_back(f.level);
                                       },
                                       &levels});
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), kFarPageLevel);
    EXPECT_EQ(next_built(), 0u);  // and no near page is ever built
}

TEST_F(Pages, FansAreTexturedFromThePageThatHoldsThem) {
    at(100, 60);
    build_all();
    t->camera_pos[1] = 10;
    terrain_lod_refine(t);
    std::vector<TerrainFan> fans;
    terrain_lod_walk(t, TerrainFanSink{[](void* c, const TerrainRecord*, const TerrainFan& f) {
                                           static_cast<std::vector<TerrainFan>*>(c)->push_back(f);
                                       },
                                       &fans});
    int near = 0;
    for (const TerrainFan& f : fans) {
        EXPECT_EQ(f.page_span, 2 << f.level);
        for (int i = 0; i < f.rim_count; i++) {
            EXPECT_GE(f.rim_x[i], f.page_x0);
            EXPECT_LE(f.rim_x[i], f.page_x0 + f.page_span);
            EXPECT_GE(f.rim_z[i], f.page_z0);
            EXPECT_LE(f.rim_z[i], f.page_z0 + f.page_span);
        }
        if (f.level < kFarPageLevel) {
            near++;
            // The page lies in its level's window.
            int q = f.page_x0 / f.page_span - terrain_near_origin(t, f.level, t->near_cell_x);
            int r = f.page_z0 / f.page_span - terrain_near_origin(t, f.level, t->near_cell_z);
            EXPECT_TRUE(q >= 0 && q < 4 && r >= 0 && r < 4);
            EXPECT_GE(f.level, t->k - f.depth);
        }
    }
    EXPECT_GT(near, 16);
    // A camera that moved since the pages were placed draws from the far pages.
    at(180, 60);
    terrain_lod_refine(t);
    fans.clear();
    terrain_lod_walk(t, TerrainFanSink{[](void* c, const TerrainRecord*, const TerrainFan& f) {
                                           static_cast<std::vector<TerrainFan>*>(c)->push_back(f);
                                       },
                                       &fans});
    for (const TerrainFan& f : fans) EXPECT_EQ(f.level, kFarPageLevel);
}

TEST_F(Pages, DirtyLowDetailBlocksPutTheirPagesOutOfDate) {
    t->texture_method = 2;
    g_terrain_gpu.page_draw = [](TerrainRecord*, const TerrainPageJob& job) { g_log.built.push_back(job.texture); };
    terrain_release_textures(t);
    g_log = GpuLog{};
    terrain_create_textures(t);
    ASSERT_EQ(t->lowdetail_per_side, 1);
    ASSERT_EQ(g_log.created.size(), 1u + 96u + 4u);  // one low-detail texture first
    at(100, 60);
    build_all();
    t->draw_counter = 3;
    terrain_invalidate_pages(t, 10, 10, 12, 12);
    EXPECT_EQ(t->far_page_stamps[0], 0);  // the block is dirty, the pages not yet
    EXPECT_EQ(t->lowdetail_dirty[0], 1u);
    g_log.built.clear();
    terrain_update_step(t);
    EXPECT_EQ(t->lowdetail_dirty[0], 0u);
    ASSERT_EQ(g_log.built.size(), 1u);
    EXPECT_EQ(g_log.built[0], t->lowdetail_textures[0]);
    for (int i = 0; i < 4; i++) EXPECT_EQ(t->far_page_stamps[i], 3);  // the block covers the whole terrain
    // The release deletes every texture that was made.
    terrain_release_textures(t);
    std::vector<uint32_t> made = g_log.created, gone = g_log.deleted;
    std::sort(made.begin(), made.end());
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(made, gone);
}

// The decal grid over a 320 ft terrain (cells of 40 ft).
struct DecalGrid : ::testing::Test {
    static inline TerrainRecord t;
    void SetUp() override {
        ASSERT_EQ(terrain_create(&t, 6, 2.5f), 1);
        t.texture_method = 1;
        vorn_array_init(&t.decals, int32_t(sizeof(Decal)));
        vorn_array_init(&t.decal_query, int32_t(sizeof(int32_t)));
        vorn_array_init(&t.decal_scratch, int32_t(sizeof(int32_t)));
        for (auto& row : t.decal_grid)
            for (DynArray& cell : row) vorn_array_init(&cell, int32_t(sizeof(int32_t)));
    }
    void TearDown() override { terrain_free(&t); }
    int32_t add(float x, float z, float angle, float size1, float size2) {
        Decal d{};
        d.x = x, d.z = z, d.angle = angle, d.size1 = size1, d.size2 = size2;
        d.sine = std::sin(angle), d.cosine = std::cos(angle);
        vorn_array_append(&t.decals, &d);
        terrain_decal_grid_insert(&t, t.decals.count - 1);
        return t.decals.count - 1;
    }
    std::vector<int32_t> query(float x0, float z0, float x1, float z1) {
        const DynArray* q = terrain_decal_grid_query(&t, x0, z0, x1, z1);
        return std::vector<int32_t>(vorn_array_items<int32_t>(q), vorn_array_items<int32_t>(q) + q->count);
    }
};

TEST_F(DecalGrid, QueriesListEachDecalOnceInOrder) {
    add(50, 50, 0, 4, 1);        // cell (1, 1)
    add(79, 79, 0, 4, 1);        // cells (1..2, 1..2)
    add(50, 50, 0.5f, 2, 3);     // cell (1, 1)
    add(160, 160, 0, 1e5f, 1);   // larger than the terrain: every cell
    EXPECT_EQ(query(42, 42, 60, 60), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(terrain_decal_grid_query(&t, 42, 42, 60, 60), &t.decal_grid[1][1]);  // one cell: its own list
    EXPECT_EQ(query(70, 70, 90, 90), (std::vector<int32_t>{0, 1, 2, 3}));          // four cells, no repeats
    EXPECT_EQ(query(300, 0, 310, 10), (std::vector<int32_t>{3}));
    for (const auto& row : t.decal_grid)
        for (const DynArray& cell : row) EXPECT_GE(cell.count, 1);
    // A decal turned by a right angle swaps its extents.
    float hx, hz;
    const Decal* d = static_cast<const Decal*>(vorn_array_at(&t.decals, 2));
    terrain_decal_half_extents(d, &hx, &hz);
    EXPECT_NEAR(hx, std::fabs(std::cos(0.5f)) * 3 + std::fabs(std::sin(0.5f)) * 1, 1e-5f);
    Decal turned = *d;
    turned.sine = 1, turned.cosine = 0;
    terrain_decal_half_extents(&turned, &hx, &hz);
    EXPECT_FLOAT_EQ(hx, 1);
    EXPECT_FLOAT_EQ(hz, 3);
    // Removal takes the index out of every cell it was in.
    terrain_decal_grid_remove(&t, 1);
    EXPECT_EQ(query(70, 70, 90, 90), (std::vector<int32_t>{0, 2, 3}));
    // Inserted again it goes to its sorted place.
    terrain_decal_grid_insert(&t, 1);
    EXPECT_EQ(query(42, 42, 60, 60), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(DecalGrid, MovingADecalPutsBothFootprintsOutOfDate) {
    terrain_create_textures(&t);
    // Near windows around sample (8, 8); at k = 6 the level-5 window spans the terrain.
    t.near_cell_x = t.near_cell_z = 8;
    int32_t i = add(300, 20, 0, 4, 1);  // sample (120, 8): level-5 page column 1
    std::fill(&t.near_stamps[0][0][0], &t.near_stamps[0][0][0] + 6 * 16, 0);
    t.draw_counter = 6;
    terrain_decal_grid_remove(&t, i);
    static_cast<Decal*>(vorn_array_at(&t.decals, i))->x = 20;  // sample (8, 8)
    terrain_decal_grid_insert(&t, i);
    EXPECT_EQ(t.near_stamps[5][0][1], 6);  // the old place
    EXPECT_EQ(t.near_stamps[5][0][0], 6);  // the new place
    EXPECT_EQ(t.near_stamps[5][0][2], 0);
    int stamped = 0;
    for (int r = 0; r < 4; r++)
        for (int q = 0; q < 4; q++) stamped += t.near_stamps[0][r][q] == 6;
    EXPECT_GT(stamped, 0);
}

}  // namespace
