// The loading screen drawn for real with the generated fonts: the text on the
// first line of a 25-line screen, the build label in the bottom right corner.
#include "engine/font.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "world/projection.h"
#include "world/track.h"

#include "support/gl_frame.h"

#include <cmath>
#include <cstdlib>

namespace {

struct LoadingScreen : GlGameFrameTest {
    LoadingScreen() { width = 640, height = 480; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scene_set_projection(float(width), float(height), 110.0f);
    }
};

// Bounds of the pixels brighter than grey level `over` (GL rows).
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
};
Box bright(const GlFrameTest& t, const std::vector<uint8_t>& px, int over) {
    Box b;
    for (int y = 0; y < t.height; y++)
        for (int x = 0; x < t.width; x++) {
            const uint8_t* p = t.at(px, x, y);
            if (p[0] > over && p[1] > over && p[2] > over) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                b.count++;
            }
        }
    return b;
}

TEST_F(LoadingScreen, TextOnTheFirstLineAndTheBuildLabelBottomRight) {
    track_loading_screen("Loading track...", -1);
    std::vector<uint8_t> px = read_frame("loading_screen");
    const float line = float(height) / 25;

    // White text: the top line, from the left edge, as wide as measured.
    Box text = bright(*this, px, 230);
    ASSERT_GT(text.count, 100);
    EXPECT_GE(text.x0, 0);
    EXPECT_LE(text.x1, int(font_text_width("Loading track...") * line) + 1);
    EXPECT_GE(text.y0, height - int(line) - 1);

    // The grey label: right-aligned at the right edge in the bottom 1/32 of the view.
    Box label{};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t* p = at(px, x, y);
            if (p[0] > 120 && p[0] < 230 && std::abs(p[0] - p[2]) < 8 && y < height / 2) {
                label.x0 = std::min(label.x0, x), label.x1 = std::max(label.x1, x), label.y1 = std::max(label.y1, y);
                label.count++;
            }
        }
    ASSERT_GT(label.count, 30);
    EXPECT_LE(label.y1, height / 32 + 1);
    EXPECT_GE(label.x1, width - 1 - int(0.1f * height / 32) - 2);
    const float label_px = font_text_width(kTrackBuildLabel) * float(height) / 32;
    EXPECT_NEAR(label.x0, width - label_px, 0.05 * label_px);
}

// A loading frame is laid out in the view of the player's field of view, so
// the frame after it starts from the same frustum.
TEST_F(LoadingScreen, LoadingFrameTakesTheFieldOfViewSetting) {
    const double saved_fov = g_settings.fov.value;
    g_track_hooks.begin_frame = [] { return 1; };
    g_race.frame_width = width, g_race.frame_height = height;
    for (double fov : {60.0, 75.0, 100.0}) {
        g_settings.fov.value = fov;
        track_loading_frame("Loading track...", -1);
        float hx = 0, hy = 0;
        scene_frustum_extents(float(width), float(height), float(fov), &hx, &hy);
        EXPECT_FLOAT_EQ(g_race.frustum_hx, hx) << fov;
        EXPECT_FLOAT_EQ(g_race.frustum_hy, hy) << fov;
    }
    EXPECT_NE(g_race.frustum_hx, 0.0f);
    g_track_hooks = TrackHooks{};
    g_settings.fov.value = saved_fov;
}

}  // namespace
