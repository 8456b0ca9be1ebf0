// The tool panel drawn for real: a darkened column on the left of the window,
// the current tool's button lit, each row where its rectangle says.
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "engine/race_state.h"
#include "world/lighting.h"
#include "world/terrain.h"

#include "support/gl_frame.h"

namespace {

struct PanelGl : GlGameFrameTest {
    PanelGl() { width = 640, height = 512; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_race.frame_width = width, g_race.frame_height = height;
        g_race.frustum_hy = 0.75f, g_race.frustum_hx = 0.75f * float(width) / float(height);
        g_race.pointer_x = 400, g_race.pointer_y = 300;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-g_race.frustum_hx, g_race.frustum_hx, -g_race.frustum_hy, g_race.frustum_hy, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.2f, 0.6f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        g_lighting = lighting_defaults();
        ASSERT_EQ(terrain_create(&g_terrain, 6, 1.0f), 1);
        g_race.terrain = &g_terrain;
        edit_panel_reset();
        edit_init();
    }
    void TearDown() override {
        edit_free();
        terrain_free(&g_terrain);
        g_race.terrain = nullptr;
        GlGameFrameTest::TearDown();
    }
    double mean(const std::vector<uint8_t>& px, const WidgetRect& r, int c) {
        double sum = 0;
        int n = 0;
        for (int y = r.y0 + 2; y < r.y1 - 2; y++)
            for (int x = r.x0 + 2; x < r.x1 - 2; x++, n++) sum += at(px, x, height - 1 - y)[c];
        return n ? sum / n : -1;
    }
};

TEST_F(PanelGl, TheColumnDarkensTheLeftAndLightsTheCurrentTool) {
    g_editor.tool = kToolSmooth;
    edit_draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> px = read_frame("editor_panel");
    // Below the rows: the column at half the background, the map side untouched.
    EXPECT_NEAR(at(px, 40, 10)[1], 153 / 2, 8);
    EXPECT_EQ(at(px, 400, 10)[1], 153);
    EXPECT_EQ(at(px, 21 * 512 / 64 + 8, 10)[1], 153);
    // The current tool's box is light, the others are not.
    double current = mean(px, *edit_widget_rect(kToolSmooth), 0);
    double other = mean(px, *edit_widget_rect(kToolRaise), 0);
    EXPECT_GT(current, other + 60) << current << " " << other;
    // Text shows in the rows: pixels well above the box around them.
    const WidgetRect& r = *edit_widget_rect(kToolRaise);
    int lit = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) lit += at(px, x, height - 1 - y)[0] > other + 60;
    EXPECT_GT(lit, 20);
}

}  // namespace
