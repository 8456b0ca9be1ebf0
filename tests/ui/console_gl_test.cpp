// The console page drawn for real: the view darkened, the newest messages
// above the highlighted input line, the scroll-back sign while scrolled.
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "race/play_state.h"
#include "ui/console.h"
#include "ui/menu.h"
#include "world/projection.h"

#include "menu_gl_fixture.h"

namespace {

struct ConsoleGl : MenuGlTest {
    ConsoleGl() { clear[0] = 0.2f, clear[1] = 0.6f, clear[2] = 1.0f; }
    void SetUp() override {
        MenuGlTest::SetUp();
        // A skip or fatal failure inside the base SetUp() only returns from that function, so it
        // has to be tested again here.
        if (IsSkipped() || HasFatalFailure()) return;
        util_clear_messages();
    }
    void TearDown() override {
        con_reset();
        MenuGlTest::TearDown();
    }
    // Light text pixels between two window rows (y down).
    int count_light(const std::vector<uint8_t>& px, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < width; x++) {
                // The pixel rows read back from GL count from the bottom, so window row y is row
                // height - 1 - y.
                const uint8_t* p = at(px, x, height - 1 - y);
                // Equal red and blue limits the count to untinted text.
                n += p[0] > 150 && p[1] > 150 && p[2] > 150 && p[0] == p[2];
            }
        return n;
    }
};

TEST_F(ConsoleGl, MessagesOverADarkPageAndTheInputLine) {
    for (int i = 0; i < 60; i++) util_printf_message("Message line %d of the console page", i);
    menu_set_screen(kMenuConsole);
    snprintf(g_console.input, kConLineBytes, "/fov 90");
    menu_draw();
    std::vector<uint8_t> px = read_frame("console");
    const uint8_t* corner = at(px, 1000, 400);
    // Blue is cleared to 1.0, so a quarter of it reads back as about 64; the two bounds admit
    // roughly 39 to 89.
    EXPECT_LT(corner[2], 0.35 * 255) << "the view darkened to a quarter";
    EXPECT_GT(corner[2], 0.15 * 255);
    const int line = height / 53;
    EXPECT_GT(count_light(px, 0, 3 * line), 200) << "the oldest shown lines on top";
    EXPECT_GT(count_light(px, 48 * line, 50 * line), 200) << "the newest line last";
    const WidgetRect& field = g_console.field.rect;
    EXPECT_GT(field.y0, 50 * line);
    EXPECT_LT(field.y1, height);

    // The page is drawn over whatever the frame holds, so without this clear the first drawing's
    // text would still be there to be counted as the sign.
    glClear(GL_COLOR_BUFFER_BIT);
    g_console.scroll = 5;
    menu_draw();
    px = read_frame("console_scrolled");
    EXPECT_GT(count_light(px, 49 * line, 50 * line + 2), 20) << "the scroll-back sign";
}

}  // namespace
