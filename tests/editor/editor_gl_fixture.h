#pragma once
// The editor drawn for real: a 640 x 512 window under the virtual display and
// the generated Rabbit Hill loaded with the editor started on it.
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_view.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "world/terrain.h"
#include "world/terrain_gpu.h"
#include "world/track.h"

#include "support/gl_track_frame.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Rabbit Hill is 1024 ft across: in a 640 x 512 window Zoom z shows
// 1024 / 2^z ft over the window's height.
struct EditorGl : GlTrackFrameTest {
    EditorGl() { width = 640, height = 512; }
    void SetUp() override {
        GlTrackFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_race.frustum_hy = 0.75f, g_race.frustum_hx = 0.75f * float(width) / float(height);
        g_race.pointer_x = 400, g_race.pointer_y = 256;
        edit_panel_reset();
    }
    void TearDown() override {
        if (window) {
            edit_free();
            track_free();
            std::free(g_race.track_folder);
            g_race.track_folder = nullptr;
        }
        GlTrackFrameTest::TearDown();
    }
    // The track loaded with a ground texture method (1 software pages, 3
    // pages drawn by the card with ground normal maps) and the editor on it.
    void load(int method) {
        if (method == 3) {
            ASSERT_EQ(shader_init(), 1);
            g_render.shaders_in_use = 1;
            g_render.shader_ground_pages = 1;
        }
        g_track_texture_method = method;
        g_race.track_folder = strdup("rabbithill");
        ASSERT_EQ(track_load(), 1);
        edit_init();
        ASSERT_TRUE(edit_started());
    }
    float scale() const { return g_race.terrain->world_size / (std::exp2(edit_zoom()) * float(height)); }
    // The window pixel (x right, y down) of map point (x, z).
    void pixel_of(float x, float z, int* px, int* py) const {
        *px = int(std::floor(float(width) / 2 + (x - g_editor.view_x) / scale()));
        *py = int(std::floor(float(height) / 2 + (z - g_editor.view_z) / scale()));
    }
    const uint8_t* window_px(const std::vector<uint8_t>& px, int x, int y) const { return at(px, x, height - 1 - y); }
    static bool white(const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
    static bool dark(const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
};

// Mean of each channel over a square of an RGB image (rows as stored).
inline std::array<double, 3> mean_rgb(const std::vector<uint8_t>& px, int width, int x0, int y0, int side) {
    std::array<double, 3> m{};
    for (int y = y0; y < y0 + side; y++)
        for (int x = x0; x < x0 + side; x++)
            for (int c = 0; c < 3; c++) m[c] += px[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
    for (double& v : m) v /= double(side) * side;
    return m;
}
