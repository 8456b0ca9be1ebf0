// The editor's map drawn for real: the brush circle where the brush works and
// the gate numbers at their size in feet, at every zoom.
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "engine/race_state.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/timing_gates.h"

#include "support/gl_frame.h"

namespace {

// A 128 ft terrain in a 640 x 512 window: at Zoom z the window's height
// shows 128 / 2^z ft.
struct MapGl : GlGameFrameTest {
    Gate gate{};
    MapGl() { width = 640, height = 512; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_race.frame_width = width, g_race.frame_height = height;
        g_race.frustum_hy = 0.75f, g_race.frustum_hx = 0.75f * float(width) / float(height);
        g_race.pointer_x = 400, g_race.pointer_y = 256;
        glClearColor(0.2f, 0.3f, 0.2f, 1);
        g_lighting = lighting_defaults();
        ASSERT_EQ(terrain_create(&g_terrain, 6, 1.0f), 1);
        g_race.terrain = &g_terrain;
        edit_panel_reset();
        edit_init();
    }
    void TearDown() override {
        g_race.gates = nullptr;
        g_race.gate_count = 0;
        edit_free();
        terrain_free(&g_terrain);
        g_race.terrain = nullptr;
        GlFrameTest::TearDown();
    }
    static bool white(const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
};

TEST_F(MapGl, BrushCircleLiesItsRadiusFromThePointerAtEveryZoom) {
    g_editor.tool = kToolRaise;
    g_edit_panel.focus.value = 0;  // the outer circle only
    for (int zoom = 0; zoom <= 3; zoom++) {
        g_edit_panel.zoom.value = zoom;
        for (float radius : {24.0f, 64.0f}) {
            g_edit_panel.radius.value = radius;
            edit_draw_map();
            std::vector<uint8_t> px = read_frame("editor_map_brush_" + std::to_string(zoom));
            int row = height - 1 - g_race.pointer_y, hit = -1;
            for (int x = g_race.pointer_x + 1; x < width && hit < 0; x++)
                if (white(at(px, x, row))) hit = x - g_race.pointer_x;
            EXPECT_NEAR(hit, radius, 1.0) << "zoom " << zoom << " radius " << radius;
            // Nothing white between the pointer and the circle.
            EXPECT_FALSE(white(at(px, g_race.pointer_x + int(radius) / 2, row)));
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MapGl, GateNumbersAreTwentyFiveFeetHighAtEveryZoom) {
    gate.x = 64, gate.z = 64, gate.nz = 1, gate.radius = 1;
    g_race.gates = &gate;
    g_race.gate_count = 1;
    g_editor.tool = kToolTimingGate;
    g_editor.gate = -1;  // its outline black: only the number is white
    g_editor.view_x = 64, g_editor.view_z = 76;
    int heights[2] = {};
    for (int zoom = 0; zoom <= 1; zoom++) {
        g_edit_panel.zoom.value = zoom;
        edit_draw_map();
        std::vector<uint8_t> px = read_frame("editor_map_gate_" + std::to_string(zoom));
        int top = -1, bottom = height;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (white(at(px, x, y))) top = std::max(top, y), bottom = std::min(bottom, y);
        ASSERT_GE(top, 0) << "no number drawn at zoom " << zoom;
        heights[zoom] = top - bottom + 1;
    }
    // 25 ft are 100 px at Zoom 0: the digit's ink is a good part of that.
    EXPECT_GT(heights[0], 30);
    EXPECT_LT(heights[0], 110);
    EXPECT_NEAR(double(heights[1]) / heights[0], 2.0, 0.1);
}

}  // namespace
