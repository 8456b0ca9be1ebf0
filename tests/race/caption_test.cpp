// The captions over the view, drawn for real with the generated fonts: white
// with a shadow, centred across the window, on their line of a 30-line area.
#include "engine/font.h"
#include "race/frame_output.h"
#include "world/projection.h"

#include "support/gl_frame.h"

#include <cstdlib>

namespace {

struct Caption : GlGameFrameTest {
    Caption() { width = 960, height = 540; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scene_set_projection(float(width), float(height), 90.0f);
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(Caption, CentredOnItsLineWithAShadow) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {{"Paused", 1}, {"Warmup mode - collisions disabled", 28}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        frame_draw_caption(c.text, c.line);
        std::vector<uint8_t> px = read_frame(std::string("caption_") + std::to_string(c.line));
        const float line = float(height) / 30;
        int x0 = width, x1 = -1, y0 = height, y1 = -1, dark = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t* p = at(px, x, y);
                if (p[0] > 140 && p[1] > 140)  // towards the text's white from the background's (51, 102, 153)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                dark += p[2] < 120;  // the shadow, darker than the background
            }
        ASSERT_LE(x0, x1) << c.text;
        EXPECT_NEAR((x0 + x1) / 2.0, width / 2.0, line / 2) << c.text;
        // The line's quad: from `line` + 1 lines below the top up to `line` lines below it.
        EXPECT_GE(y0, int(height - (c.line + 2) * line)) << c.text;
        EXPECT_LE(y1, int(height - c.line * line) + 1) << c.text;
        EXPECT_GT(dark, 20) << c.text;
    }
}

}  // namespace
