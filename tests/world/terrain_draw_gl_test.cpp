// The default track's terrain drawn in a real window under the virtual
// display: from the start, looking down the first straight.
#include "engine/image.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "world/lighting.h"
#include "world/projection.h"
#include "world/terrain.h"
#include "world/terrain_draw.h"
#include "world/terrain_gpu.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"

#include "support/temp_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 240;
const float kSky[3] = {0.196f, 0.6f, 0.8f};

// Tile images read as the software pages see them, kept until the test ends.
struct LoadedImage {
    uint8_t* pixels;
    int32_t w, h;
};
std::map<std::string, LoadedImage> g_images;

int load_image(const char* name, uint8_t** pixels, int32_t* w, int32_t* h) {
    auto it = g_images.find(name);
    if (it == g_images.end()) {
        LoadedImage img{};
        if (!img_load_rgba(name, &img.pixels, &img.w, &img.h)) return 0;
        it = g_images.emplace(name, img).first;
    }
    *pixels = it->second.pixels;
    *w = it->second.w;
    *h = it->second.h;
    return 1;
}

void free_images() {
    for (auto& [name, img] : g_images) std::free(img.pixels);
    g_images.clear();
}

struct TerrainInWindow : ::testing::Test {
    TempDir home;
    VornWindow* w = nullptr;
    TerrainGpu saved_gpu = g_terrain_gpu;
    TrackAssets saved_assets = g_track_assets;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "no display for the window tests";
            GTEST_SKIP() << "no display";
        }
        w = vorn_gl_window_open("Skarvo", kWidth, kHeight, 0, 0, 16, 0, 0);
        ASSERT_NE(w, nullptr);
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
    }
    void TearDown() override {
        if (!w) return;
        track_free();
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        vorn_gl_window_close(w);
        g_terrain_gpu = saved_gpu;
        g_track_assets = saved_assets;
        free_images();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    VornFrame* frame() {
        for (int i = 0; i < 160; i++) {
            vorn_pump_messages(w);
            if (VornFrame* f = vorn_gl_begin_frame(w)) return f;
            vorn_sleep(0, 1000000 / 16);
        }
        return nullptr;
    }
    bool load(int method) {
        g_terrain_gpu = terrain_gpu_gl();
        g_track_assets.image_load = load_image;
        g_track_texture_method = method;
        std::free(g_race.track_folder);
        g_race.track_folder = strdup("rabbithill");
        return track_load() == 1;
    }
    // The view from 6 ft above the start along the first straight (towards +x),
    // a little down, every page built; the frame read back, bottom row first.
    std::vector<uint8_t> draw_from_start() {
        TerrainRecord* t = g_race.terrain;
        float eye[3] = {g_race.start_gate_pos[0][0] + 10.0f, 0, g_race.start_gate_pos[0][2]};
        eye[1] = terrain_height_of(t, eye[0], eye[2]) + 6.0f;
        float f[3] = {0.995f, -0.0998f, 0};  // 5.7 degrees down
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
        float r[3] = {-f[2], 0, f[0]};
        float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const float m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glLoadMatrixf(m);
        glTranslatef(-eye[0], -eye[1], -eye[2]);
        terrain_draw(t);
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (const char* dir = std::getenv("SKARVO_SAVE_FRAMES"))
            img_write_png_rgb((std::string(dir) + "/terrain_start.png").c_str(), px.data(), kWidth, kHeight);
        return px;
    }
};

bool is_sky(const uint8_t* p) {
    return std::abs(p[0] - 50) <= 3 && std::abs(p[1] - 153) <= 3 && std::abs(p[2] - 204) <= 3;
}

TEST_F(TerrainInWindow, FromTheStartTheGroundFillsTheLowerHalfUnderTheSky) {
    ASSERT_NE(frame(), nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ASSERT_TRUE(load(1));
    std::vector<uint8_t> px = draw_from_start();
    vorn_gl_end_frame(w);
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

}  // namespace
