// Software ground pages: the pixel spans' arithmetic, and pages built from
// tile images, decals and shading, read back from the upload.
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "world/pixel_spans.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_gpu.h"
#include "world/terrain_page_soft.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;
using Rgba = std::array<int, 4>;

std::vector<uint8_t> pixels(std::initializer_list<Rgb> list) {
    std::vector<uint8_t> out;
    for (const Rgb& p : list) out.insert(out.end(), {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
    return out;
}
std::vector<uint8_t> image(std::initializer_list<Rgba> list) {
    std::vector<uint8_t> out;
    for (const Rgba& p : list) out.insert(out.end(), {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])});
    return out;
}
Rgb at(const std::vector<uint8_t>& page, int i) { return {page[i * 3], page[i * 3 + 1], page[i * 3 + 2]}; }

TEST(PixelSpans, NearestBlendsEachTexelByItsAlpha) {
    std::vector<uint8_t> img = image({{200, 100, 50, 255}, {10, 20, 30, 0}, {255, 0, 0, 128}});
    std::vector<uint8_t> page = pixels({{90, 90, 90}, {90, 90, 90}, {0, 0, 255}, {7, 7, 7}});
    span_blend_rgba_nearest(page.data(), 4, img.data(), 3, 1, 0, 0, 0x10000, 0);
    EXPECT_EQ(at(page, 0), (Rgb{200, 100, 50}));  // alpha 255 copies
    EXPECT_EQ(at(page, 1), (Rgb{90, 90, 90}));    // alpha 0 leaves the pixel
    EXPECT_EQ(at(page, 2), (Rgb{128, 0, 127}));   // (255 * 128 + 0) / 255, (0 + 255 * 127) / 255
    EXPECT_EQ(at(page, 3), (Rgb{131, 3, 3}));     // clamped to the last texel: (255*128 + 7*127) / 255
    // Coordinates far outside clamp to the edge texels, in both directions.
    page = pixels({{1, 1, 1}, {1, 1, 1}});
    span_blend_rgba_nearest(page.data(), 2, img.data(), 3, 1, -0x500000, 0x300000, 0x800000, -0x10000);
    EXPECT_EQ(at(page, 0), (Rgb{200, 100, 50}));
    EXPECT_EQ(at(page, 1), (Rgb{128, 0, 0}));
}

TEST(PixelSpans, BilinearWeighsTheFourNearestTexels) {
    // A 2 x 2 image: opaque red and green above, opaque blue and transparent below.
    std::vector<uint8_t> img = image({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}});
    struct Case {
        int32_t u, v;
        Rgb expect;
    };
    const Case cases[] = {
        {0x8000, 0x8000, {255, 0, 0}},      // a texel centre is that texel
        {0x18000, 0x8000, {0, 255, 0}},
        {0x10000, 0x8000, {127, 127, 0}},   // halfway: (255 * 128 * 256) >> 16 each
        {0x8000, 0x10000, {127, 0, 127}},
        {-0x40000, -0x40000, {255, 0, 0}},  // clamped to the image
        {0x50000, 0x8000, {0, 255, 0}},
        {0x10000, 0x10000, {47, 47, 47}},   // a quarter of each: colour 63, alpha 191 over black
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> page = pixels({{0, 0, 0}});
        span_blend_rgba_bilinear(page.data(), 1, img.data(), 2, 2, c.u, c.v, 0, 0);
        EXPECT_EQ(at(page, 0), c.expect) << c.u << " " << c.v;
    }
}

TEST(PixelSpans, ShadingIsDoubledAndSaturates) {
    // Shading of 3 x 2 samples, stored at half intensity.
    std::vector<uint8_t> shade = pixels({{128, 255, 0}, {0, 128, 64}, {128, 128, 128}, {128, 255, 0}, {0, 128, 64},
                                         {128, 128, 128}});
    std::vector<uint8_t> page = pixels({{100, 200, 10}, {100, 200, 10}, {100, 200, 10}, {100, 200, 10}});
    // One sample a pixel, the last one beyond the image (clamped to its edge).
    span_modulate_rgb_bilinear(page.data(), 4, shade.data(), 3, 0, 0, 256);
    EXPECT_EQ(at(page, 0), (Rgb{100, 255, 0}));   // 128 keeps, 255 doubles (saturated), 0 blackens
    EXPECT_EQ(at(page, 1), (Rgb{0, 200, 5}));
    EXPECT_EQ(at(page, 2), (Rgb{100, 200, 10}));
    EXPECT_EQ(at(page, 3), (Rgb{100, 200, 10}));
    // Halfway between the first two samples: shading (64, 191.5, 32).
    page = pixels({{100, 200, 10}});
    span_modulate_rgb_bilinear(page.data(), 1, shade.data(), 3, 128, 0, 0);
    EXPECT_EQ(at(page, 0), (Rgb{50, 255, 2}));
    // And halfway down to the second row, which holds the same samples.
    page = pixels({{100, 200, 10}});
    span_modulate_rgb_bilinear(page.data(), 1, shade.data(), 3, 256, 128, 0);
    EXPECT_EQ(at(page, 0), (Rgb{0, 200, 5}));
}

// A k = 6 terrain (320 ft, tiles of 5 ft) of the software method with 32-texel pages.
struct SoftPage : ::testing::Test {
    TerrainRecord* t = &g_terrain;
    TerrainGpu saved = g_terrain_gpu;
    RenderOptions saved_render = g_render;
    static inline std::vector<uint8_t> uploaded;
    static inline std::vector<int> levels;
    std::vector<std::vector<uint8_t>> images;

    static void capture(uint32_t, int level, int w, int h, const uint8_t* rgb) {
        levels.push_back(w);
        if (level == 0) uploaded.assign(rgb, rgb + size_t(w) * h * 3);
    }
    void SetUp() override {
        g_terrain_gpu = terrain_gpu_headless();
        g_terrain_gpu.texture_update = capture;
        g_render.ground_mipmaps = 0;
        levels.clear();
        ASSERT_EQ(terrain_create(t, 6, 2.5f), 1);
        t->texture_method = 1;
        t->page_size = 32;
        std::memset(t->shading, 128, size_t(t->n) * t->n * 3);
        t->tiles.count = 4;
    }
    void TearDown() override {
        terrain_free(t);
        g_terrain_gpu = saved;
        g_render = saved_render;
    }
    // An RGBA mip chain of side x side: level 0 of one colour with a one-texel
    // border of another, each smaller level plain in its own colour.
    const uint8_t* chain(int side, Rgba inside, Rgba border, std::vector<Rgba> smaller = {}) {
        std::vector<uint8_t> p;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                const Rgba& c = (x == 0 || y == 0 || x == side - 1 || y == side - 1) ? border : inside;
                p.insert(p.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
            }
        for (int s = side / 2, i = 0; s >= 1; s /= 2, i++) {
            Rgba c = i < int(smaller.size()) ? smaller[i] : inside;
            for (int k = 0; k < s * s; k++) p.insert(p.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
        }
        images.push_back(std::move(p));
        return images.back().data();
    }
    void tile_image(int type, const uint8_t* img, int side) {
        t->tiles.types[type].image = img;
        t->tiles.types[type].image_width = t->tiles.types[type].image_height = side;
    }
    void tile_at(int x, int z, int type) { t->tile_map[z * 64 + x] = uint8_t(type); }
    Rgb pixel(int x, int z) { return at(uploaded, z * 32 + x); }
    void add_decal(float x, float z, float angle, float size1, float size2, const uint8_t* img, int side) {
        if (!t->decals.data) {
            vorn_array_init(&t->decals, int32_t(sizeof(Decal)));
            vorn_array_init(&t->decal_query, int32_t(sizeof(int32_t)));
            vorn_array_init(&t->decal_scratch, int32_t(sizeof(int32_t)));
            for (auto& row : t->decal_grid)
                for (DynArray& cell : row) vorn_array_init(&cell, int32_t(sizeof(int32_t)));
        }
        Decal d{};
        d.image = const_cast<uint8_t*>(img);
        d.image_width = d.image_height = side;
        d.x = x, d.z = z, d.angle = angle, d.size1 = size1, d.size2 = size2;
        d.sine = std::sin(angle), d.cosine = std::cos(angle);
        vorn_array_append(&t->decals, &d);
        terrain_decal_grid_insert(t, t->decals.count - 1);
    }
};

TEST_F(SoftPage, TilesLieInTheirPlacesWithoutTheirBorders) {
    const Rgba magenta = {255, 0, 255, 255};
    tile_image(0, chain(16, {200, 0, 0, 255}, magenta), 16);
    tile_image(1, chain(16, {0, 200, 0, 255}, magenta), 16);
    tile_image(2, chain(16, {0, 0, 200, 0}, magenta), 16);  // alpha is ignored
    tile_image(3, chain(16, {90, 90, 90, 255}, magenta), 16);
    tile_at(10, 20, 0), tile_at(11, 20, 1), tile_at(10, 21, 2), tile_at(11, 21, 3);
    terrain_page_render_soft(t, 10, 20, 2, 1);
    ASSERT_EQ(uploaded.size(), 32u * 32u * 3u);
    for (int z = 0; z < 32; z++)
        for (int x = 0; x < 32; x++) {
            Rgb expect = z < 16 ? (x < 16 ? Rgb{200, 0, 0} : Rgb{0, 200, 0}) : (x < 16 ? Rgb{0, 0, 200} : Rgb{90, 90, 90});
            ASSERT_EQ(pixel(x, z), expect) << x << " " << z;
        }
    EXPECT_EQ(levels, (std::vector<int>{32}));  // no mip levels without ground mipmaps
    EXPECT_EQ(t->page_work, 4);
}

TEST_F(SoftPage, SmallTilesTakeTheirSmallestFittingLevel) {
    // 64 tiles on 32 texels: half a texel per tile, so the 1 x 1 level is used.
    tile_image(0, chain(16, {200, 0, 0, 255}, {0, 0, 0, 255}, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {40, 50, 60, 255}}), 16);
    tile_image(1, chain(16, {0, 200, 0, 255}, {0, 0, 0, 255}, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {70, 80, 90, 255}}), 16);
    for (int z = 0; z < 64; z++)
        for (int x = 32; x < 64; x++) tile_at(x, z, 1);
    g_render.ground_mipmaps = 1;
    terrain_page_render_soft(t, 0, 0, 64, 1);
    EXPECT_EQ(pixel(3, 3), (Rgb{40, 50, 60}));
    EXPECT_EQ(pixel(20, 30), (Rgb{70, 80, 90}));
    EXPECT_EQ(levels, (std::vector<int>{32, 16, 8, 4, 2, 1}));
    // Half a page beyond the terrain's edge stays black, however the window lies.
    terrain_page_render_soft(t, 32, 32, 64, 1);
    EXPECT_EQ(pixel(5, 5), (Rgb{70, 80, 90}));
    EXPECT_EQ(pixel(20, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(5, 20), (Rgb{0, 0, 0}));
}

TEST_F(SoftPage, DecalsPaintOverImagelessTilesInTheirOrientation) {
    // An 8 x 8 decal of four coloured quarters, the last one transparent.
    std::vector<uint8_t> quarters;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            Rgba c = y < 4 ? (x < 4 ? Rgba{250, 0, 0, 255} : Rgba{0, 250, 0, 255})
                           : (x < 4 ? Rgba{0, 0, 250, 255} : Rgba{250, 250, 0, 0});
            quarters.insert(quarters.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
        }
    quarters.resize(quarters.size() + (16 + 4 + 1) * 4, 0);  // mip levels, never used here
    // The page covers tiles 10..11, 20..21: world x 50..60, z 100..110, 0.3125 ft per texel.
    struct Case {
        float angle;
        Rgb low_x_low_z, high_x_low_z, low_x_high_z;
    };
    const Case cases[] = {
        {0.0f, {250, 0, 0}, {0, 250, 0}, {0, 0, 250}},        // u along +x, v along +z
        {float(M_PI / 2), {0, 250, 0}, {0, 0, 0}, {250, 0, 0}},  // u along -z, v along +x
    };
    for (const Case& c : cases) {
        terrain_free(t);
        SetUp();
        add_decal(55, 105, c.angle, 8, 1, quarters.data(), 8);
        g_render_counters = RenderCounters();
        terrain_page_render_soft(t, 10, 20, 2, 1);
        // Pixels 3.2 .. 28.8 are under the decal (x 51 .. 59 ft, z 101 .. 109 ft).
        EXPECT_EQ(pixel(11, 11), c.low_x_low_z) << c.angle;
        EXPECT_EQ(pixel(21, 11), c.high_x_low_z) << c.angle;
        EXPECT_EQ(pixel(11, 21), c.low_x_high_z) << c.angle;
        EXPECT_EQ(pixel(2, 2), (Rgb{0, 0, 0}));  // outside: the black of imageless tiles
        EXPECT_EQ(pixel(30, 16), (Rgb{0, 0, 0}));
        EXPECT_EQ(t->page_work, 4 + 1);
        EXPECT_EQ(g_render_counters.decals, 4 + 1) << "the overlay's decals";
    }
}

TEST_F(SoftPage, ShadingDoublesTheTileColours) {
    tile_image(0, chain(16, {100, 200, 10, 255}, {0, 0, 0, 255}), 16);
    std::memset(t->shading, 255, size_t(t->n) * t->n * 3);
    terrain_page_render_soft(t, 0, 0, 2, 1);
    EXPECT_EQ(pixel(8, 8), (Rgb{199, 255, 19}));
    // A decal too small for any pixel centre, or without area, paints nothing.
    add_decal(5, 5, 0, 1e-5f, 1, chain(2, {255, 255, 255, 255}, {255, 255, 255, 255}), 2);
    add_decal(5, 5, 0, 4, 0, chain(2, {255, 255, 255, 255}, {255, 255, 255, 255}), 2);
    terrain_page_render_soft(t, 0, 0, 2, 1);
    EXPECT_EQ(pixel(16, 16), (Rgb{199, 255, 19}));
    EXPECT_EQ(t->page_work, 4 + 4);
}

}  // namespace
