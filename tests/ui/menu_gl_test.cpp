// The main menu drawn for real with the generated fonts: the nine buttons in a
// centred column of rows 1.375 units apart, the first one highlighted, over
// the darkened view; the driver lines of the graphics screen at three quarters size.
#include "engine/font.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "race/discovery.h"
#include "ui/menu.h"
#include "ui/menu_race.h"
#include "world/projection.h"

#include "menu_gl_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Draws menu screens into a real GL frame and judges them by the pixels read back and by the
// rectangles the widgets hold after drawing. Rectangles count y downwards but pixel rows count
// upwards, so the helpers read row height - 1 - y. The tests of the main menu also fix the time
// through g_clock: they set it, draw, read the frame and finally hand the message clock back.
struct MainMenuGl : MenuGlTest {
    // White pixels between two window rows (y down), left of the build label.
    int count_white(const std::vector<uint8_t>& px, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < width * 2 / 3; x++) {
                const uint8_t* p = at(px, x, height - 1 - y);
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
    // Mean red of a rectangle's middle (window pixels, y down).
    double mean_red(const std::vector<uint8_t>& px, const WidgetRect& r) {
        double sum = 0;
        int n = 0;
        // Two pixels are left out on each side, so blended edges do not sway the mean.
        for (int y = r.y0 + 2; y < r.y1 - 2; y++)
            for (int x = r.x0 + 2; x < r.x1 - 2; x++, n++) sum += at(px, x, height - 1 - y)[0];
        // A rectangle too small to have a middle gives -1, which no real mean can be.
        return n ? sum / n : -1;
    }
};

// The time in seconds that test_clock reports. It moves only when a test sets it, so the notice's
// fading does not depend on how fast the test runs.
double g_clock = 0;
double test_clock() { return g_clock; }

TEST_F(MainMenuGl, NineButtonsInACentredColumn) {
    util_set_message_clock(test_clock);
    // Well after the notice is gone; its white text would otherwise be counted near the bottom.
    g_clock = 20;
    menu_set_screen(kMenuMain);
    menu_draw();
    std::vector<uint8_t> px = read_frame("main_menu");
    // 1024 x 768 is 4:3: the 32-unit area fills the window, 24 pixels a unit.
    const double unit = height / 32.0;
    const WidgetRect first = menu_main_button(0)->rect;
    // A corner patch clear of the buttons serves as the reference for the brightness checks below.
    const double background = mean_red(px, {4, 4, 60, 60});
    EXPECT_GT(background, 0.1 * 255) << "the backdrop's grey over the view";
    for (int r = 0; r < kMainMenuRows; r++) {
        const WidgetRect b = menu_main_button(r)->rect;
        EXPECT_NEAR((b.x0 + b.x1) / 2.0, width / 2.0, 2) << r;
        EXPECT_NEAR(b.x1 - b.x0, 15 * unit, 2) << r;
        EXPECT_NEAR(b.y1 - b.y0, unit, 1) << r;
        // Measured from the first row, so rounding does not add up: a step is 1.375 * 24 = 33
        // pixels, and row 8 starts 264 pixels below row 0.
        EXPECT_NEAR(b.y0 - first.y0, r * 1.375 * unit, 1) << r;
        const double inside = mean_red(px, b);
        if (r == 0) {
            EXPECT_GT(inside, 160) << "the highlighted row is light";
        } else {
            EXPECT_GT(inside, background + 5) << r;
        }
    }
    EXPECT_GT(first.y0, 0);
    EXPECT_EQ(count_white(px, 680, 740), 0) << "the notice has faded by now";
    // Below the last button, the view shows through the backdrop only.
    const WidgetRect last = menu_main_button(kMainMenuRows - 1)->rect;
    EXPECT_NEAR(mean_red(px, {last.x0, last.y1 + 12, last.x1, last.y1 + 30}), background, 3);
    // Back to the normal clock, or later tests would go on seeing the frozen time.
    util_set_message_clock(nullptr);
}

TEST_F(MainMenuGl, TheNoticeShowsForTheFirstSecondsOnly) {
    util_set_message_clock(test_clock);
    menu_set_screen(kMenuMain);
    g_clock = 2;
    menu_draw();
    std::vector<uint8_t> px = read_frame("main_menu_notice");
    EXPECT_GT(count_white(px, 680, 740), 200) << "two white lines near the bottom";
    // Without this clear, white pixels of the first frame could show through the second and be
    // counted as a notice that is still there.
    glClear(GL_COLOR_BUFFER_BIT);
    g_clock = 10.5;
    menu_draw();
    px = read_frame("main_menu_faded");
    EXPECT_EQ(count_white(px, 680, 740), 0);
    util_set_message_clock(nullptr);
}

TEST_F(MainMenuGl, EveryScreensRowsLieInTheWindowApart) {
    settings_reset_defaults();
    // Static because g_settings keeps a pointer to this array after the test has returned.
    static const char* const kTracks[] = {"Rabbit Hill", "Second Hill"};
    g_settings.track.items = kTracks;
    g_settings.track.count = 2;
    // Two entries, so that the playback screen has rows to lay out.
    g_demos = {{"demos/default.qvdemo", "default"}, {"demos/race1.qvdemo", "race1"}};
    struct Case {
        int screen;
        const char* name;
    } cases[] = {{kMenuMain, "main"},         {kMenuNewRace, "new_race"}, {kMenuChooser, "chooser"},
                 {kMenuPlayback, "playback"}, {kMenuSeriesList, "series"}, {kMenuTimeTrial, "time_trial"},
                 {kMenuMultiplayer, "multiplayer"}, {kMenuExit, "exit"},
                 {kMenuBikeSetup, "bike_setup"}, {kMenuSuspension, "suspension"},
                 {kMenuStabilitySetup, "stability"}, {kMenuControls, "controls"},
                 {kMenuGraphicsSetup, "graphics"}, {kMenuAdvancedGraphics, "advanced_graphics"}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.screen == kMenuChooser) {
            menu_set_screen(kMenuNewRace);
            // The chooser needs a title, the choice to edit and a function to store the result, so
            // it is opened from the New Race screen instead of being set like the others.
            menu_chooser_open("Choose Track", &g_settings.track, menu_chooser_store);
        } else {
            menu_set_screen(c.screen);
        }
        menu_draw();
        read_frame(std::string("menu_") + c.name);
        WidgetHitList hits = menu_screen(c.screen)->hits;
        // A screen without a hit list has no rows to compare, though it has still been drawn and
        // read.
        if (!hits) continue;
        std::vector<WidgetRect> shown;
        // The list ends with a null pointer, and x0 == -1 marks a row that is not on screen at the
        // moment.
        for (int i = 0; hits[i]; i++)
            if (hits[i]->x0 != -1) shown.push_back(*hits[i]);
        EXPECT_FALSE(shown.empty()) << c.name;
        for (size_t i = 0; i < shown.size(); i++) {
            const WidgetRect& a = shown[i];
            EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= width && a.y1 <= height) << c.name << " row " << i;
            for (size_t j = i + 1; j < shown.size(); j++) {
                const WidgetRect& b = shown[j];
                // Two rectangles are apart if one ends before the other begins, across or down.
                // Touching edges pass, since x1 and y1 lie just outside the rectangle.
                bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << c.name << " rows " << i << " and " << j;
            }
        }
    }
    // The list is global, so the made-up demos must not reach other tests.
    g_demos.clear();
}

// Under the red restart notice the driver's lines come at three quarters of
// the rows' size: the first, "Driver info:", is that much narrower.
TEST_F(MainMenuGl, DriverInfoAtThreeQuartersSize) {
    settings_reset_defaults();
    menu_set_screen(kMenuGraphicsSetup);
    menu_draw();
    std::vector<uint8_t> px = read_frame("menu_graphics_driver_info");
    auto row_has = [&](int y, auto is) {  // y down
        for (int x = 0; x < width; x++)
            if (is(at(px, x, height - 1 - y))) return true;
        return false;
    };
    // Strong red for the notice; the grey test below takes any light neutral colour, white
    // included, and rejects the blue sky.
    auto red = [](const uint8_t* p) { return p[0] > 180 && p[1] < 100 && p[2] < 100; };
    auto grey = [](const uint8_t* p) { return p[0] > 150 && std::abs(p[0] - p[1]) < 10 && std::abs(p[0] - p[2]) < 10; };
    // The first scan climbs from the bottom to the lowest red row, the second goes down from there
    // to the first light one. That finds the driver lines without fixed coordinates.
    int y = height - 1;
    while (y > 0 && !row_has(y, red)) y--;
    ASSERT_GT(y, height / 2) << "the notice near the bottom";
    while (y < height && !row_has(y, grey)) y++;
    ASSERT_LT(y, height) << "driver lines under the notice";
    int x0 = width, x1 = -1;
    // Stops at the first row without light pixels, so only the first driver line is measured; x0
    // and x1 end up as its outermost columns.
    for (; y < height && row_has(y, grey); y++)
        for (int x = 0; x < width; x++)
            if (grey(at(px, x, height - 1 - y))) x0 = std::min(x0, x), x1 = std::max(x1, x);
    const double unit = height / 36.0;  // the screen is laid out 36 units high
    const double full = font_text_width("Driver info:") * unit;
    // Both columns belong to the text, hence the + 1. The margin is 6% of the full width, while a
    // line drawn at full size would be off by about 25%.
    EXPECT_NEAR(x1 - x0 + 1, 0.75 * full, 0.06 * full);
}

}  // namespace
