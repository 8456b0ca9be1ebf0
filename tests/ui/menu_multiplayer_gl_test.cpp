// The Multiplayer screen drawn for real with the generated fonts while in the
// server's race: the buttons, the Server field, and the rider table with its
// dark header bar, every other row on a light bar, names drawn in white with
// their colour escapes gone.
#include "engine/race_state.h"
#include "engine/settings.h"
#include "race/net_client.h"
#include "ui/menu.h"
#include "ui/menu_multiplayer.h"

#include "menu_gl_fixture.h"

#include <string>

namespace {

struct MultiplayerGl : MenuGlTest {
    void SetUp() override {
        MenuGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        settings_reset_defaults();
        net_reset();
    }
    void TearDown() override {
        sock_close(g_net.socket);
        net_reset();
        MenuGlTest::TearDown();
    }
    // Mean of one channel over a rectangle (window pixels, y down).
    double mean(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, int channel) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++, n++) sum += at(px, x, height - 1 - y)[channel];
        return n ? sum / n : -1;
    }
    // Pixels in a rectangle: white ones, and strongly red ones.
    int count(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, bool red) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const uint8_t* p = at(px, x, height - 1 - y);
                n += red ? p[0] > 150 && p[1] < 90 && p[2] < 90 : p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
};

TEST_F(MultiplayerGl, TheRiderTableUnderTheServerField) {
    g_net.socket = sock_open_udp();
    ASSERT_GE(g_net.socket, 0);
    g_net.state = kNetStateRacing;
    g_net.own_slot = 0;
    g_net.slots = std::make_unique<NetSlot[]>(kRiderSlots);
    const char* names[] = {"Me", "\x1b[1;31mRed Rider\x1b[0m", "Third", "Fourth"};
    for (int i = 0; i < 4; i++) {
        g_net.slots[i * 2].kind = i == 0 ? 1 : 5;
        g_net.slots[i * 2].ping = 13 * i;
        g_net.slots[i * 2].info = {"\x1b[31myz250f", "", "", "", "", std::to_string(10 + i), names[i]};
    }
    widget_textfield_set(&g_settings.server_name, "127.0.0.1:19800");
    menu_set_screen(kMenuMultiplayer);
    g_menu.row = kMpServer;
    menu_draw();
    std::vector<uint8_t> px = read_frame("menu_multiplayer_table");

    const int unit = height / 32;  // 24 pixels: the 4:3 area fills the window
    const WidgetRect field = g_settings.server_name.rect;
    EXPECT_NEAR(field.x1 - field.x0, 32 * unit, 2) << "the Server field is 32 units wide";
    EXPECT_NEAR((field.x0 + field.x1) / 2.0, width / 2.0, 2);
    EXPECT_LT(menu_multiplayer_button(kMpRestart)->rect.y1, field.y0);

    const int top = menu_multiplayer_table_top();
    ASSERT_GT(top, field.y1);
    const int x0 = width / 2 - int(19.75 * unit), x1 = width / 2 + int(19.75 * unit);
    const double step = 1.375 * unit;
    auto row_y = [&](int k) { return top + int(k * step); };
    // Between the header's titles, just inside its left end: the black bar over the backdrop.
    const double beside = mean(px, x0 - 20, top + 4, x0 - 4, top + unit - 4, 2);
    const double header = mean(px, x0 + 2, top + 4, x0 + 8, top + unit - 4, 2);
    EXPECT_LT(header, beside - 10) << "the header bar darkens";
    // Rows 1..4 are the riders; the second and the fourth lie on a light bar.
    for (int k = 1; k <= 4; k++) {
        const double left = mean(px, x0 + 2, row_y(k) + 4, x0 + 8, row_y(k) + unit - 4, 2);
        if (k % 2 == 0)
            EXPECT_GT(left, beside + 20) << "row " << k;
        else
            EXPECT_NEAR(left, beside, 4) << "row " << k;
        // The name column (from 20 units) holds white text.
        EXPECT_GT(count(px, x0 + 20 * unit, row_y(k), x1, row_y(k) + unit, false), 20) << "row " << k;
    }
    // Below the last rider nothing more.
    EXPECT_EQ(count(px, x0 + 20 * unit, row_y(5) + 2, x1, row_y(5) + unit, false), 0);
    // The red escapes in names and bikes are gone: no red text anywhere in the table.
    EXPECT_EQ(count(px, x0, top, x1, row_y(5), true), 0);
}

}  // namespace
