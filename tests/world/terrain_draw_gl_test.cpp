// The default track's terrain drawn in a real window under the virtual
// display: from the start, looking down the first straight.
#include "engine/gl_setup.h"
#include "engine/image.h"
#include "engine/shader.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "world/lighting.h"
#include "world/lighting_gl.h"
#include "world/projection.h"
#include "world/terrain.h"
#include "world/terrain_draw.h"
#include "world/terrain_gpu.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"

#include "support/gl_frame.h"
#include "support/temp_dir.h"
#include "world_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 240;
const float kSky[3] = {0.196f, 0.6f, 0.8f};

struct TerrainInWindow : GlFrameTest {
    TempDir home;
    TerrainGpu saved_gpu = g_terrain_gpu;
    RenderOptions saved_render = g_render;

    void SetUp() override {
        width = kWidth;
        height = kHeight;
        GlFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_terrain_gpu = terrain_gpu_gl();
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
    }
    void TearDown() override {
        if (window) {
            track_free();
            std::free(g_race.track_folder);
            g_race.track_folder = nullptr;
        }
        GlFrameTest::TearDown();
        g_terrain_gpu = saved_gpu;
        g_render = saved_render;
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    bool load(int method) {
        g_track_texture_method = method;
        std::free(g_race.track_folder);
        g_race.track_folder = strdup("rabbithill");
        return track_load() == 1;
    }
    // The view from 6 ft above the middle of the starting grid down the first
    // straight, 12 degrees down, every page built; the frame read back, bottom
    // row first. (Riders at a gate of angle a face (-sin a, -cos a).)
    std::vector<uint8_t> draw_from_start(const std::string& name) {
        TerrainRecord* t = g_race.terrain;
        int g = g_race.start_gate_count / 2;
        float a = g_race.start_gate_angle[g];
        float eye[3] = {g_race.start_gate_pos[g][0], 0, g_race.start_gate_pos[g][2]};
        eye[1] = terrain_height_of(t, eye[0], eye[2]) + 6.0f;
        float c = std::cos(12.0f * float(M_PI) / 180.0f), down = -std::sin(12.0f * float(M_PI) / 180.0f);
        float f[3] = {-std::sin(a) * c, down, -std::cos(a) * c};
        terrain_set_view(t, eye, f);
        for (int i = 0; i < 200; i++) terrain_update_pages(t);
        glClearColor(kSky[0], kSky[1], kSky[2], 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        scene_set_projection(kWidth, kHeight, 90.0f);
        // Camera axes right r = f x up, up u = r x f, back -f; the modelview
        // takes them as rows, then the eye's translation.
        float rl = std::sqrt(f[0] * f[0] + f[2] * f[2]);
        float r[3] = {-f[2] / rl, 0, f[0] / rl};
        float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const float m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glLoadMatrixf(m);
        glTranslatef(-eye[0], -eye[1], -eye[2]);
        // The sun as the scene sets it: a directional light 0 in world space.
        lighting_gl_sun();
        // The track's fog, which the programs apply whether or not fog is on.
        const float fog[4] = {g_race.fog_colour[0], g_race.fog_colour[1], g_race.fog_colour[2], 1};
        glFogi(GL_FOG_MODE, GL_EXP);
        glFogf(GL_FOG_DENSITY, g_race.fog_density);
        glFogfv(GL_FOG_COLOR, fog);
        terrain_draw(t);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return read_frame(name);
    }
};

// A page's level 0 read back from the card.
std::vector<uint8_t> read_page(uint32_t texture, int size) {
    std::vector<uint8_t> px(size_t(size) * size * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

// Mean of each channel over a square of the page.
std::array<double, 3> mean(const std::vector<uint8_t>& px, int size, int x0, int z0, int side) {
    std::array<double, 3> m{};
    for (int z = z0; z < z0 + side; z++)
        for (int x = x0; x < x0 + side; x++)
            for (int c = 0; c < 3; c++) m[c] += px[(size_t(z) * size + x) * 3 + c];
    for (double& v : m) v /= double(side) * side;
    return m;
}

bool is_sky(const uint8_t* p) {
    return std::abs(p[0] - 50) <= 3 && std::abs(p[1] - 153) <= 3 && std::abs(p[2] - 204) <= 3;
}

// The picture a player sees from the start: ground in the lower half, of
// several browns and greens, and the clear colour at the top.
void expect_ground_under_sky(const std::vector<uint8_t>& px) {
    // Lower half (rows 0 .. 119 from the bottom): ground, of several colours,
    // browns and greens rather than the blue of the sky.
    int ground = 0, earthy = 0, total = 0;
    double sum = 0, sum2 = 0;
    for (int y = 0; y < kHeight / 2; y++)
        for (int x = 0; x < kWidth; x++) {
            const uint8_t* p = &px[(size_t(y) * kWidth + x) * 3];
            total++;
            ground += !is_sky(p);
            earthy += p[2] < std::max(p[0], p[1]);
            double lum = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            sum += lum;
            sum2 += lum * lum;
        }
    double mean = sum / total, spread = std::sqrt(sum2 / total - mean * mean);
    EXPECT_GT(ground, total * 99 / 100);
    EXPECT_GT(earthy, total * 9 / 10);
    EXPECT_GT(spread, 4.0) << "one flat colour";
    EXPECT_GT(mean, 30.0) << "unlit or black pages";
    // The top rows are the clear colour.
    int sky = 0;
    for (int y = kHeight - 40; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) sky += is_sky(&px[(size_t(y) * kWidth + x) * 3]);
    EXPECT_GT(sky, 40 * kWidth * 9 / 10);
}

TEST_F(TerrainInWindow, FromTheStartTheGroundFillsTheLowerHalfUnderTheSky) {
    ASSERT_TRUE(load(1));
    expect_ground_under_sky(draw_from_start("terrain_start"));
}

TEST_F(TerrainInWindow, WithGroundNormalMapsTheGroundIsLitByTheTerrainProgram) {
    ASSERT_EQ(shader_init(), 1);
    g_render.shaders_in_use = 1;
    g_render.shader_ground_pages = 1;
    ASSERT_TRUE(load(3));
    TerrainRecord* t = g_race.terrain;
    ASSERT_EQ(t->ground_normal_maps, 1);
    expect_ground_under_sky(draw_from_start("terrain_start_normal_maps"));
    // A normal page holds the ground's normal (x, z about the middle on gentle
    // ground) and its light (green: no shadows on this track); a specular page
    // without decals says "no shine".
    std::vector<uint8_t> normal = read_page(t->far_normal_pages[5], t->page_size);
    std::array<double, 3> n = mean(normal, t->page_size, 0, 0, t->page_size);
    EXPECT_NEAR(n[0], 128, 20);
    EXPECT_NEAR(n[1], 255, 2);
    EXPECT_NEAR(n[2], 128, 20);
    std::array<double, 3> spec = mean(read_page(t->far_spec_pages[5], t->page_size), t->page_size, 0, 0, t->page_size);
    EXPECT_NEAR(spec[0], 0, 1);
    EXPECT_NEAR(spec[1], 255, 1);
}

TEST_F(TerrainInWindow, PagesDrawnByTheCardMatchTheSoftwarePages) {
  for (int method : {2, 3}) {
    SCOPED_TRACE(method == 2 ? "copy method" : "framebuffer method");
    track_free();
    ASSERT_TRUE(load(method));
    TerrainRecord* t = g_race.terrain;
    ASSERT_EQ(t->texture_method, method);
    // The same tiles as CPU images, for the software pages.
    for (int i = 0; i < t->tiles.count; i++) {
        TileType& type = t->tiles.types[i];
        uint8_t* p = nullptr;
        ASSERT_EQ(img_load_cached(tex_name_by_tid(type.texture), &p, &type.image_width, &type.image_height), 1);
        type.image = p;
    }
    int size = t->page_size;
    float eye[3] = {g_race.start_gate_pos[0][0], 10, g_race.start_gate_pos[0][2]}, f[3] = {1, 0, 0};
    terrain_set_view(t, eye, f);
    terrain_update_pages(t);
    struct Page {
        const char* what;
        TerrainPageJob job;
    };
    std::vector<Page> pages = {{"far", terrain_far_page_job(t, 1, 0)},
                               {"level 4", terrain_near_page_job(t, 4, 1, 1)},
                               {"level 1", terrain_near_page_job(t, 1, 2, 1)}};
    for (const Page& p : pages) {
        terrain_build_page(t, p.job);
        std::vector<uint8_t> card = read_page(p.job.texture, size);
        t->texture_method = 1;
        terrain_build_page(t, p.job);  // the software page, uploaded into the same texture
        t->texture_method = method;
        std::vector<uint8_t> soft = read_page(p.job.texture, size);
        // They agree square by square; tiles are filtered on the card and
        // sampled nearest in software, so single texels differ.
        int side = size / 8;
        double worst = 0, total = 0;
        for (int z = 0; z < size; z += side)
            for (int x = 0; x < size; x += side) {
                std::array<double, 3> a = mean(card, size, x, z, side), b = mean(soft, size, x, z, side);
                for (int c = 0; c < 3; c++) {
                    worst = std::max(worst, std::fabs(a[c] - b[c]));
                    total += std::fabs(a[c] - b[c]);
                }
            }
        EXPECT_LT(worst, 24.0) << p.what;
        EXPECT_LT(total / (64 * 3), 6.0) << p.what;
        std::array<double, 3> all = mean(card, size, 0, 0, size);
        EXPECT_GT(all[0] + all[1] + all[2], 60.0) << p.what << ": not the black placeholder";
        if (const char* dir = std::getenv("SKARVO_SAVE_FRAMES")) {
            std::vector<uint8_t> both(size_t(size) * size * 6);
            for (int z = 0; z < size; z++) {
                std::memcpy(&both[size_t(z) * size * 6], &card[size_t(z) * size * 3], size_t(size) * 3);
                std::memcpy(&both[size_t(z) * size * 6 + size_t(size) * 3], &soft[size_t(z) * size * 3], size_t(size) * 3);
            }
            img_write_png_rgb((std::string(dir) + "/page_" + std::to_string(method) + "_" + p.what + ".png").c_str(),
                              both.data(), 2 * size, size);
        }
    }
  }
}

TEST_F(TerrainInWindow, APageTheCardCannotDrawIntoIsCopiedInstead) {
    g_render.ground_mipmaps = 1;
    ASSERT_TRUE(load(3));
    TerrainRecord* t = g_race.terrain;
    ASSERT_EQ(t->texture_method, 3);
    // The framebuffer method builds the far pages with their smaller levels.
    float eye[3] = {500, 30, 500}, f[3] = {0, 0, 0};
    terrain_set_view(t, eye, f);
    terrain_update_pages(t);
    int side = t->page_size / 2;
    std::vector<uint8_t> level1(size_t(side) * side * 3);
    glBindTexture(GL_TEXTURE_2D, t->far_pages[5]);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGB, GL_UNSIGNED_BYTE, level1.data());
    EXPECT_GT(mean(level1, side, 0, 0, side)[1], 30.0) << "level 1 made on the card";
    // A texture without an image cannot be drawn into.
    GLuint empty = 0;
    glGenTextures(1, &empty);
    util_clear_messages();
    TerrainPageJob job = terrain_far_page_job(t, 0, 0);
    job.texture = empty;
    terrain_build_page(t, job);
    EXPECT_TRUE(shown("Framebuffer error 8cd"));
    EXPECT_EQ(t->texture_method, 2);
    EXPECT_EQ(t->framebuffer, 0u);
    glDeleteTextures(1, &empty);
    while (glGetError() != GL_NO_ERROR) {
    }
    // The next pages are copied from the frame.
    job = terrain_far_page_job(t, 1, 1);
    glBindTexture(GL_TEXTURE_2D, job.texture);
    std::vector<uint8_t> black(size_t(t->page_size) * t->page_size * 3, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->page_size, t->page_size, GL_RGB, GL_UNSIGNED_BYTE, black.data());
    terrain_build_page(t, job);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(mean(read_page(job.texture, t->page_size), t->page_size, 0, 0, t->page_size)[1], 30.0);
}

}  // namespace
