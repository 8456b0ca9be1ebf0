// The overlay's message lines drawn for real with the generated fonts: the
// visible lines from the top left, one a line of the 50-line area, in grey.
#include "engine/font.h"
#include "engine/message_log.h"
#include "engine/settings.h"
#include "ui/hud_info.h"
#include "world/projection.h"

#include "support/gl_frame.h"

#include <cstdlib>

namespace {

struct HudInfo : GlGameFrameTest {
    HudInfo() { width = 800, height = 600; }
    void SetUp() override {
        settings_reset_defaults();
        util_clear_messages();
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scene_set_projection(float(width), float(height), 90.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        util_clear_messages();
        GlGameFrameTest::TearDown();
    }
    // Lit pixels in each text line from the top, and the widest lit column;
    // line 0 must be grey, line 1 red.
    std::vector<int> lit_per_line(const std::vector<uint8_t>& px, int lines, int* right) {
        const float line = float(height) / 50;
        std::vector<int> lit(size_t(lines), 0);
        *right = -1;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = at(px, x, y);
                if (p[0] < 100) continue;
                int k = int((height - 1 - y) / line);
                EXPECT_LE(p[0], 192);  // never brighter than 0.75
                if (k == 0) {
                    EXPECT_EQ(p[0], p[2]);
                }
                if (k == 1) {
                    EXPECT_LT(p[2], 30);
                }
                if (k < lines) lit[size_t(k)]++;
                *right = std::max(*right, x);
            }
        return lit;
    }
};

TEST_F(HudInfo, VisibleMessageLinesFromTheTopLeft) {
    util_print_message("first message");
    util_print_message("\x1b[31mthe second\x1b[0m");
    hud_draw_info();
    int right;
    std::vector<int> lit = lit_per_line(read_frame("hud_messages"), 4, &right);
    EXPECT_GT(lit[0], 30);
    EXPECT_GT(lit[1], 30);
    EXPECT_EQ(lit[2], 0);
    EXPECT_EQ(lit[3], 0);
    EXPECT_LE(right, int(font_text_width("first message") * height / 50) + 1);

    // Once they expire nothing is drawn.
    util_expire_messages(1e9);
    util_expire_messages(2e9);
    glClear(GL_COLOR_BUFFER_BIT);
    hud_draw_info();
    lit = lit_per_line(read_frame("hud_no_messages"), 4, &right);
    EXPECT_EQ(right, -1);
}

}  // namespace
