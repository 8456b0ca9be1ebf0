// Widget rows drawn for real: each row's stored rectangle is where its box
// shows in the frame, the selected row brighter than the others.
#include "engine/font.h"
#include "engine/race_state.h"
#include "engine/widget.h"

#include "support/gl_frame.h"

#include <cstdlib>

namespace {

struct WidgetGl : GlGameFrameTest {
    WidgetGl() { width = 800, height = 600; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A 90-degree frustum over the window, as the views set it.
        g_race.frame_width = width, g_race.frame_height = height;
        g_race.frustum_hy = 0.75f, g_race.frustum_hx = 1;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -0.75, 0.75, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0.1f, 0.3f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Mean brightness of a rectangle's middle (window pixels, y down).
    double mean(const std::vector<uint8_t>& px, const WidgetRect& r) {
        double sum = 0;
        int n = 0;
        for (int y = r.y0 + 3; y < r.y1 - 3; y++)
            for (int x = r.x0 + 3; x < r.x1 - 3; x++, n++) sum += at(px, x, height - 1 - y)[0];
        return n ? sum / n : -1;
    }
};

TEST_F(WidgetGl, RowsShowWhereTheirRectanglesSay) {
    static const char* kItems[] = {"Low", "Medium", "High"};
    static char name[64] = "Rider";
    MenuButton start{"Start Race", {}}, back{"Back", {}};
    MenuOption detail{"Detail", kItems, 3, 1, {}};
    MenuSlider laps{"Laps", 5, 1, 1, 20, {}, 0, 0};
    MenuTextField field{"Name", 63, name, 5, 1, {}};
    MenuPen pen;
    widget_begin_frame(kWidgetMenuUnits, 2, -4, &pen);
    widget_draw_button(&start, 0, pen, kWidgetRowWidth, 0.5f, kUiStartSelected.text, kUiStartSelected.box);
    widget_translate(&pen, 0, -1.5f);
    widget_draw_option(&detail, 0, pen, 20, 0, 0.5f);
    widget_translate(&pen, 0, -1.5f);
    widget_draw_slider(&laps, 1, pen, 20, 0, 0.5f);
    widget_translate(&pen, 0, -1.5f);
    widget_draw_textfield(&field, 1, pen, 20, 0, 0.5f);
    widget_translate(&pen, 0, -1.5f);
    widget_draw_button_hl(&back, 0, pen, kWidgetRowWidth, 0.5f);
    widget_end();
    std::vector<uint8_t> px = read_frame("widget_rows");

    // 800 x 600 is 4:3: 18.75 pixels a unit; the first row 2..17 units across, 4..3 down.
    EXPECT_EQ(start.rect.x0, 37);
    EXPECT_EQ(start.rect.y0, 56);
    EXPECT_EQ(start.rect.x1, 318);
    EXPECT_EQ(start.rect.y1, 75);
    const double background = 0.1 * 255;
    EXPECT_GT(mean(px, back.rect), background + 10);  // a grey box over the background
    // The start button's green box leaves red near the background's.
    EXPECT_LT(mean(px, {start.rect.x0, start.rect.y0, start.rect.x0 + 8, start.rect.y1}), background + 10);
    // The selected slider's fill bar (black) runs from its track's start over a light box.
    const int y = height - 1 - (laps.rect.y0 + laps.rect.y1) / 2;
    EXPECT_LT(at(px, laps.track_x0 + 4, y)[0], 40);
    EXPECT_GT(at(px, laps.track_x1 - 4, y)[0], 150);
}

}  // namespace
