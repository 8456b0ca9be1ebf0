// Text drawn for real under the virtual display: its pixels lie within its
// measured width, and the shadow pass lies 1/16 of a line right and down.
#include "engine/font.h"

#include "font_fixture.h"
#include "support/gl_frame.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320, kH = 240;
constexpr int kLine = 64;            // pixels a line height
constexpr int kLeft = 32, kBase = 100;  // the first line's baseline quad starts here
const uint8_t kBackground[3] = {64, 64, 128};

struct FontGl : GlFrameTest {
    void SetUp() override {
        GlFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // "a" a whole line wide, "b" and "-" half a line: 16-pixel bands.
        SheetFixture sheet{32, 16, 16, {{16, 8, 8}}};
        font_sheet_parse(&g_font_main, sheet.make(), 32, 16, "ab-");
        ASSERT_EQ(font_face_upload(&g_font_main), 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, 0, kH, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(kLeft, kBase, 0);
        glScalef(kLine, kLine, 1);
        glDisable(GL_DEPTH_TEST);
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        font_face_free(&g_font_main);
        GlFrameTest::TearDown();
    }
    std::vector<uint8_t> read(const char* name) { return read_frame(name); }
};

// Bounds (x0, y0, x1, y1 inclusive, GL rows) of the pixels that pass the test.
struct Box {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, count = 0;
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        count++;
    }
};

template <typename F>
Box find(const std::vector<uint8_t>& px, F test) {
    Box b;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            if (test(&px[(size_t(y) * kW + size_t(x)) * 3])) b.add(x, y);
    return b;
}

bool white(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool darker(const uint8_t* p) { return p[2] < kBackground[2] - 20; }
bool changed(const uint8_t* p) {
    return std::abs(p[0] - kBackground[0]) > 2 || std::abs(p[1] - kBackground[1]) > 2 || std::abs(p[2] - kBackground[2]) > 2;
}

TEST_F(FontGl, DrawnTextLiesWithinItsMeasuredWidth) {
    font_draw_text_white("ab");
    std::vector<uint8_t> px = read("font_text");
    const float width = font_text_width("ab");
    ASSERT_FLOAT_EQ(width, 1.5f);
    Box all = find(px, changed), ink = find(px, white);
    ASSERT_GT(ink.count, 2000);
    EXPECT_GE(all.x0, kLeft);
    EXPECT_LE(all.x1, kLeft + int(width * kLine));
    EXPECT_GE(all.y0, kBase);
    EXPECT_LE(all.y1, kBase + kLine);
    // The glyphs reach the far end: the last glyph's ink runs to its cell's edge.
    EXPECT_GE(ink.x1, kLeft + int(width * kLine) - 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontGl, ShadowLiesASixteenthRightAndDown) {
    font_draw_text_shadow(1, 1, 1, 1, "ab");
    std::vector<uint8_t> px = read("font_shadow");
    Box ink = find(px, white), shadow = find(px, darker);
    ASSERT_GT(ink.count, 2000);
    ASSERT_GT(shadow.count, 100);
    const int offset = kLine / 16;
    EXPECT_NEAR(shadow.x1 - ink.x1, offset, 1);
    EXPECT_NEAR(ink.y0 - shadow.y0, offset, 1);
    // Half-transparent black: the background at half its brightness.
    const uint8_t* p = &px[(size_t(shadow.y0 + offset / 2) * kW + size_t((ink.x0 + ink.x1) / 2)) * 3];
    EXPECT_NEAR(p[2], kBackground[2] / 2, 4);
}

}  // namespace
