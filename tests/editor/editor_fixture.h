#pragma once
// The editor on a small terrain in memory: k = 6 (129 samples a side) with a
// cell of 1 ft, so the world is 128 ft across; a 640 x 512 window at Zoom 1
// shows 64 ft over its 512 px height, s = 1/8 ft per pixel exactly, so the
// default brush (Radius 64, Focus 0.5) has radii of exactly 8 and 4 ft.
// Files go to a temporary home and data folder; the track folder is "edtrack".
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "engine/widget.h"
#include "platform/vorn_events.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace editor_test {

// Codes the fixture gives the fixed menu keys.
constexpr uint32_t kSelect = VORN_EV_MOUSE_LEFT;
constexpr uint32_t kPan = VORN_EV_MOUSE_RIGHT;
constexpr uint32_t kLeft = VORN_EV_KEY + 0x14b, kRight = VORN_EV_KEY + 0x14d;
constexpr uint32_t kUp = VORN_EV_KEY + 0x148, kDown = VORN_EV_KEY + 0x150;
constexpr uint32_t kEnter = VORN_EV_KEY + 0x1c;

// Draws nothing: the panel's layout without GL.
inline void no_push() {}
inline void no_translate(float, float, float) {}
inline void no_scale(float) {}
inline void no_quad(float, float, float, float, float, float, float, float) {}
inline void no_solid(float, float, float, float, float, float, float) {}
inline void no_text(float, float, float, float, const char*) {}
inline const WidgetPainter kNoPainter = {no_push, no_push, no_translate, no_scale, no_quad, no_solid, no_text};

inline std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (int i = 0; i < kMessageRingLines; i++)
        if (g_messages.lines[i][0]) out.emplace_back(g_messages.lines[i]);
    return out;
}
inline bool shown(const std::string& part) {
    for (const std::string& m : messages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}

struct EditorFixture : ::testing::Test {
    TempDir xdg, data;
    TerrainRecord* t = &g_terrain;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
        util_clear_messages();
        g_lighting = lighting_defaults();
        g_menu_keys = MenuKeys{};
        g_menu_keys.cursor_left = kSelect;
        g_menu_keys.cursor_right = kPan;
        g_menu_keys.left = kLeft;
        g_menu_keys.right = kRight;
        g_menu_keys.up = kUp;
        g_menu_keys.down = kDown;
        g_menu_keys.enter = kEnter;
        widget_set_painter(&kNoPainter);
        window(640, 512);
        point(320, 256);
        edit_panel_reset();
        std::free(g_race.track_folder);
        g_race.track_folder = strdup("edtrack");
    }
    void TearDown() override {
        edit_free();
        terrain_free(t);
        g_race.terrain = nullptr;
        if (g_race.track_name != g_race.track_folder) std::free(g_race.track_name);
        std::free(g_race.track_folder);
        g_race.track_folder = g_race.track_name = nullptr;
        widget_set_painter(nullptr);
        g_menu_keys = MenuKeys{};
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }

    // A terrain of exponent k and the given cell with heights f(x, z), lit, and
    // the editor started on it.
    void start(std::function<float(int, int)> f = nullptr, int k = 6, float cell = 1.0f, bool normals = false) {
        ASSERT_EQ(terrain_create(t, k, cell), 1);
        for (int z = 0; z < t->n; z++)
            for (int x = 0; x < t->n; x++) t->heights[int64_t(z) * t->n + x] = f ? f(x, z) : 10.0f;
        t->min_height = t->max_height = t->heights[0];
        for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) {
            t->min_height = std::min(t->min_height, t->heights[i]);
            t->max_height = std::max(t->max_height, t->heights[i]);
        }
        if (normals) {
            t->ground_normal_maps = 1;
            t->normal_image = static_cast<uint8_t*>(std::calloc(size_t(t->n) * t->n * 3, 1));
        }
        terrain_reshade_rect(t, 0, 0, t->n - 1, t->n - 1);
        g_race.terrain = t;
        edit_init();
        ASSERT_TRUE(edit_started());
    }

    void window(int w, int h) {
        g_race.frame_width = w;
        g_race.frame_height = h;
        g_race.frustum_hy = 0.75f;
        g_race.frustum_hx = h > 0 ? 0.75f * float(w) / float(h) : 0.0f;
    }
    void point(int x, int y) {
        g_race.pointer_x = x;
        g_race.pointer_y = y;
    }
    // The pointer over the window pixel whose map point is (x, z) (the view
    // must put such a pixel there).
    void point_map(float x, float z) {
        float span = t->world_size / std::exp2(edit_zoom());
        float h = float(g_race.frame_height);
        point(int(std::lround((x - g_editor.view_x) / span * h)) + g_race.frame_width / 2,
              int(std::lround((z - g_editor.view_z) / span * h)) + g_race.frame_height / 2);
    }
    // The pointer exactly on map point (x, z): the view is centred there.
    void at(float x, float z) {
        g_editor.view_x = x;
        g_editor.view_z = z;
        point(g_race.frame_width / 2, g_race.frame_height / 2);
    }
    void layout() { edit_panel_draw(); }
    // The pointer in the middle of a panel widget's rectangle.
    void point_widget(int32_t i) {
        const WidgetRect* r = edit_widget_rect(i);
        ASSERT_GE(r->x0, 0) << "widget " << i << " hidden";
        point((r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2);
    }

    int key(uint32_t code, int down = 1) { return edit_key(int(code), down); }
    int type(char c) { return key(uint8_t(c)); }
    void ticks(int n) {
        for (int i = 0; i < n; i++) edit_update();
    }
    // A stroke of the current tool at the pointer: press, n ticks, release.
    void stroke(int n) {
        key(kSelect, 1);
        ticks(n);
        key(kSelect, 0);
    }
    void set_tool(int32_t tool) { g_editor.tool = tool; }

    float& height(int x, int z) { return t->heights[int64_t(z) * t->n + x]; }
    std::vector<float> heights() const { return {t->heights, t->heights + int64_t(t->n) * t->n}; }
    std::vector<uint8_t> shading() const { return {t->shading, t->shading + int64_t(t->n) * t->n * 3}; }
    std::string status() const { return g_editor.status ? g_editor.status : ""; }
};

}  // namespace editor_test
