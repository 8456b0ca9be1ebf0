// What the terrain load makes for drawing: the texture method and page size,
// the placeholder pages and the low-detail textures, all released again.
#include "engine/message_log.h"
#include "engine/render_options.h"
#include "engine/texture.h"
#include "engine/vfs_index.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_gpu.h"
#include "world/terrain_textures.h"
#include "world/track_assets.h"

#include "support/temp_dir.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One record per texture_create call. The id is the record's position in g_made plus one, so the
// tests find a texture again as g_made[id - 1].
struct Made {
    uint32_t id;
    int width, height;
    TerrainTextureKind kind;
    std::vector<uint8_t> level0;
};
std::vector<Made> g_made;
std::vector<uint32_t> g_deleted;
uint32_t g_framebuffer = 0;
bool g_keep_pixels = true;

// Records the call and hands out ids from 1. The texels are copied, three bytes each, so they can
// be checked after the load whatever becomes of the caller's buffer. With null pixels or
// g_keep_pixels off, level0 stays empty and must not be indexed.
uint32_t make(int w, int h, const uint8_t* rgb, TerrainTextureKind kind) {
    Made m{uint32_t(g_made.size() + 1), w, h, kind, {}};
    if (rgb && g_keep_pixels) m.level0.assign(rgb, rgb + size_t(w) * h * 3);
    g_made.push_back(m);
    return m.id;
}
// Serves as the delete hook for both textures and framebuffer objects, so g_deleted mixes the two
// kinds of id.
void forget(uint32_t id) { g_deleted.push_back(id); }
uint32_t framebuffer() { return g_framebuffer; }

struct LoadTextures : ::testing::Test {
    TempDir xdg, data;
    TerrainRecord* t = &g_terrain;
    TerrainGpu saved = g_terrain_gpu;
    RenderOptions saved_render = g_render;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
        util_clear_messages();
        g_lighting = lighting_defaults();
        tex_reset_for_tests();
        g_made.clear();
        g_deleted.clear();
        // The headless table has to be assigned first: it fills the whole struct and would
        // overwrite the four hooks set after it.
        g_terrain_gpu = terrain_gpu_headless();
        g_terrain_gpu.texture_create = make;
        g_terrain_gpu.texture_delete = forget;
        g_terrain_gpu.framebuffer_create = framebuffer;
        g_terrain_gpu.framebuffer_delete = forget;
        // A k = 6 track whose shading byte is its sample's x.
        int n = 129;
        // A side of 129 samples is 2^(6+1) + 1 for the k = 6 in the header, and each sample takes
        // two bytes.
        std::string hf = "6 2 0 10\n:" + std::string(size_t(n) * n * 2, '\0');
        data.write("t/terrain.hf", hf);
        std::string ppm = "P6\n129 129\n255\n";
        // x runs from 0 to 128, so it fits one byte. At 128 a signed char turns negative, but the
        // byte written is still 0x80 and reads back as 128 through uint8_t.
        for (int z = 0; z < n; z++)
            for (int x = 0; x < n; x++) ppm += std::string(3, char(x));
        data.write("t/shadingx2.ppm", ppm);
        data.write("t/tile.ppm", "P6\n1 1\n255\nabc");
        data.write("t/tileinfo", "texture @t/tile.ppm\naddtile\n");
        data.write("t/tilemap", std::string(64 * 64, '\0'));
    }
    // The terrain is freed while the recording hooks are still installed; after the restore, its
    // made-up ids would go to the saved delete functions.
    void TearDown() override {
        terrain_free(t);
        g_terrain_gpu = saved;
        g_render = saved_render;
        g_framebuffer = 0;
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

TEST_F(LoadTextures, TheMethodFollowsTheRequestAndTheDriver) {
    struct Case {
        int requested;
        uint32_t framebuffer;
        int method, page_size;
        const char* message;
    };
    // The requested page size is 512 throughout, but only method 3 gets it; methods 1 and 2 end up
    // with 256. Method 3 also needs a nonzero framebuffer, and without one the load falls back to
    // method 1.
    const Case cases[] = {
        {1, 0, 1, 256, "TexSubImage"},       {2, 0, 2, 256, "CopyTexSubImage"},
        {3, 0, 1, 256, "TexSubImage"},       // no framebuffer objects: software
        {3, 0x7777, 3, 512, "framebuffer objects"}, {2, 0x7777, 2, 256, "CopyTexSubImage"},
    };
    g_render.ground_page_size = 512;
    g_keep_pixels = false;
    for (const Case& c : cases) {
        util_clear_messages();
        g_framebuffer = c.framebuffer;
        ASSERT_EQ(terrain_load(t, "@t", c.requested), 1);
        EXPECT_EQ(t->texture_method, c.method) << c.requested;
        EXPECT_EQ(t->page_size, c.page_size) << c.requested;
        EXPECT_EQ(t->framebuffer, c.method == 3 ? c.framebuffer : 0u);
        EXPECT_TRUE(shown(std::string("Terrain texture rendering with ") + c.message)) << c.requested;
    }
    terrain_free(t);
    // Two cases offer 0x7777, but only the method 3 load keeps it. g_deleted is not cleared
    // between loads, so a count of one also shows that later loads and the last free did not
    // delete it again.
    EXPECT_EQ(std::count(g_deleted.begin(), g_deleted.end(), 0x7777u), 1);  // the framebuffer object went too
    g_keep_pixels = true;
}

TEST_F(LoadTextures, NearPagesStartAsCheckersAndFarPagesBlack) {
    g_render.ground_page_size = 128;
    g_render.ground_mipmaps = 1;
    ASSERT_EQ(terrain_load(t, "@t", 1), 1);
    ASSERT_EQ(g_made.size(), 96u + 1u);  // no low-detail textures with the software method
    for (int m = 0; m < kNearLevels; m++) {
        const Made& page = g_made[size_t(t->near_pages[m][2][1] - 1)];
        ASSERT_EQ(page.width, 128);
        EXPECT_EQ(page.kind, kTexMipmapsGiven);
        // Squares halve and the bright shade dims with each level: m = 0 gives 64 texels and 255,
        // m = 1 gives 32 texels and 1275 / 6 = 212 in integer division.
        int square = 64 >> m, bright = (1530 - 255 * m) / 6;
        auto texel = [&](int x, int z) { return page.level0[(size_t(z) * 128 + x) * 3]; };
        EXPECT_EQ(texel(0, 0), 0) << m;
        EXPECT_EQ(texel(square, 0), bright) << m;
        EXPECT_EQ(texel(square - 1, 0), 0) << m;
        EXPECT_EQ(texel(square, square), 0) << m;
        EXPECT_EQ(t->near_valid[m][2][1], 0);
    }
    const Made& far = g_made[size_t(t->far_pages[0] - 1)];
    EXPECT_EQ(*std::max_element(far.level0.begin(), far.level0.end()), 0);
    EXPECT_EQ(t->far_page_stamps[0], -1);
    terrain_free(t);
    // g_framebuffer is 0 in this test, so the list should hold texture ids alone; a delete call
    // for the zero framebuffer would upset the equality.
    EXPECT_EQ(g_deleted.size(), g_made.size());
}

TEST_F(LoadTextures, LowDetailTexturesHoldTheShadingWithABorder) {
    g_render.ground_mipmaps = 0;
    ASSERT_EQ(terrain_load(t, "@t", 2), 1);
    ASSERT_EQ(t->lowdetail_per_side, 1);
    const Made& low = g_made[size_t(t->lowdetail_textures[0] - 1)];
    ASSERT_EQ(low.width, 256);  // the smallest power of two holding 128 + 128 samples
    ASSERT_EQ(low.height, 256);
    EXPECT_EQ(low.kind, kTexLinearSingle);
    // Reads the first channel of a texel. The border is 64 texels wide, so texel u shows sample u
    // - 64 clamped to 0..128: 100 gives 36, and 250 gives 186, which clamps to 128.
    auto texel = [&](int u, int v) { return low.level0[(size_t(v) * 256 + u) * 3]; };
    EXPECT_EQ(texel(64, 64), 0);     // sample 0
    EXPECT_EQ(texel(0, 0), 0);       // the border repeats the edge
    EXPECT_EQ(texel(100, 5), 36);    // sample 36
    EXPECT_EQ(texel(250, 64), 128);  // clamped to the last sample
    EXPECT_FLOAT_EQ(t->lowdetail_texel_scale, 1.0f / 256);
    EXPECT_EQ(g_made[size_t(t->near_pages[0][0][0] - 1)].kind, kTexNearest);
    // A rebuilt block takes the shading as it is now.
    t->shading[(size_t(5) * 129 + 36) * 3] = 200;
    std::vector<uint8_t> block(256 * 256 * 3);
    terrain_lowdetail_fill(t, 0, 0, block.data());
    // Row 69 is 64 + 5 and column 100 is 64 + 36, the texel of the changed sample (36, 5). The
    // fill writes into the caller's buffer, so that is where the new value is looked for.
    EXPECT_EQ(block[(size_t(69) * 256 + 100) * 3], 200);
}

}  // namespace
