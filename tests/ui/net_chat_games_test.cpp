// Two game processes in one online race through the test peer, driven by
// input scripts the way players would: each opens the console with the Chat
// key and says hello; each game shows both lines as the server relays them
// and takes the other rider into its table; both look at the Multiplayer
// screen and saves it (the script's shot), where the rider table lists both
// riders; one asks for a restart there, and both games follow the server into
// the new race.
#include "engine/image.h"
#include "support/net_default_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A screenshot a game saved: RGB, rows from the top.
struct Shot {
    uint8_t* rgb = nullptr;
    int32_t w = 0, h = 0, channels = 0;
    explicit Shot(const std::string& path) {
        if (!img_read_png(path.c_str(), &rgb, &w, &h, &channels, nullptr) || channels != 3) w = h = 0;
    }
    ~Shot() { std::free(rgb); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    // Mean of r + g + b over a rectangle (clipped to the picture).
    double mean(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, h); y++)
            for (int x = std::max(x0, 0); x < std::min(x1, w); x++, n++) {
                const uint8_t* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
                sum += p[0] + p[1] + p[2];
            }
        return n ? sum / n : 0;
    }
};

// The rider table of a saved Multiplayer screen, told by its bars, which
// span the table: the header bar darkens what shows through the menu, every
// other rider row lies on a light bar. The race shows through, clouds and
// all, so each band is weighed against the gaps just above and below it,
// column by column, and the median column speaks (the text in a row, or a
// cloud's edge, moves only a few columns). From the header down, one figure
// a row (r + g + b); nothing when no header is where the layout puts it.
std::vector<double> table_bars(const Shot& s) {
    const double unit = std::min(s.h / 32.0, s.w * 0.75 / 32.0);
    const int x0 = int(s.w / 2.0 - 19.75 * unit) + 4, x1 = int(s.w / 2.0 + 19.75 * unit) - 4;
    auto median_over_columns = [&](auto&& of_column) {
        std::vector<double> v;
        for (int x = x0; x < x1; x++) v.push_back(of_column(x));
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // The header's top edge: the row where the most columns darken, below the Server field.
    int top = -1;
    double darkest = -40;
    for (int y = int(8.5 * unit); y < int(10.5 * unit); y++) {
        double e = median_over_columns([&](int x) { return s.mean(x, y, x + 1, y + 1) - s.mean(x, y - 2, x + 1, y - 1); });
        if (e < darkest) darkest = e, top = y;
    }
    std::vector<double> rows;
    if (top < 0) return rows;
    const int u = int(unit), gap = int(0.375 * unit);
    for (int k = 0; k < 4; k++) {
        const int y = top + int(k * 1.375 * unit);
        rows.push_back(median_over_columns([&](int x) {
            double around = (s.mean(x, y - gap + 2, x + 1, y - 2) + s.mean(x, y + u + 2, x + 1, y + u + gap - 2)) / 2;
            return s.mean(x, y + 3, x + 1, y + u - 3) - around;
        }));
    }
    return rows;
}

TEST(NetChatGames, TwoGamesChatFromTheConsoleAndOneRequestsARestart) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("CI")) FAIL() << "no display: run the tests under xvfb-run";
        GTEST_SKIP() << "no display";
    }
    NetTwoGames net;
    std::string why;
    ASSERT_TRUE(net_start_on_default_track(&net, {"--laps", "2"}, &why).ok) << why;

    const std::string names[2] = {"Alpha", "Beta"};
    // Esc opens the main menu; its fifth row opens Multiplayer (a key a frame).
    const std::string kToMultiplayer =
        "press Escape\nsleep 0.3\npress Down\nsleep 0.1\npress Down\nsleep 0.1\npress Down\nsleep 0.1\n"
        "press Down\nsleep 0.1\npress Return\n";
    // The Chat key ("t") opens the console; a frame later the line is typed and entered.
    auto chat = [](const std::string& text) {
        return "press t\nsleep 0.3\ntype " + text + "\nsleep 0.1\npress Return\nsleep 0.3\npress Escape\n";
    };
    const std::string scripts[2] = {
        // Alpha speaks first; once it has heard Beta, it asks for a restart from the
        // Multiplayer screen (fifth row of the main menu, then its third row).
        "wait 2 laps\nsleep 0.5\n" + chat("hello from Alpha") +
            "wait Beta: hello from Beta\nsleep 2.5\n" + kToMultiplayer +
            "sleep 1\nshot\nsleep 0.5\npress Down\nsleep 0.1\npress Down\nsleep 0.1\npress Return\n",
        // Beta answers, then looks at the Multiplayer screen's rider table for a while.
        "wait Alpha: hello from Alpha\nsleep 1.5\n" + chat("hello from Beta") + "sleep 0.3\n" + kToMultiplayer +
            "sleep 1.5\nshot\nsleep 0.5\npress Escape\n",
    };
    for (int g = 0; g < 2; g++) {
        NetGameSpec spec;
        spec.config = "name=" + names[g] + "\nnumber=" + std::to_string(11 * (g + 1)) + "\n";
        spec.script = scripts[g];
        ASSERT_EQ(net.start_game(spec), g) << net.report();
    }
    ASSERT_TRUE(net.wait_for_peer_log("race clock started", 300)) << net.report();
    // Each game shows both lines, its own as the server relayed it back.
    for (int g = 0; g < 2; g++) {
        EXPECT_TRUE(net.wait_for_game_log(g, "Alpha: hello from Alpha", 60)) << g << "\n" << net.report();
        EXPECT_TRUE(net.wait_for_game_log(g, "Beta: hello from Beta", 60)) << g << "\n" << net.report();
    }
    EXPECT_TRUE(net.wait_for_peer_log("chat Alpha: hello from Alpha", 5)) << net.report();
    EXPECT_TRUE(net.wait_for_peer_log("chat Beta: hello from Beta", 5)) << net.report();
    // Each game took the other's rider into its table (the rows the Multiplayer
    // screen lists), acknowledging the slot the peer gave it.
    for (int g = 0; g < 2; g++) {
        const std::string in = "rider ", tag = " in: " + names[1 - g];
        const std::string log = net.peer_log();
        const size_t at = log.find(tag);
        ASSERT_NE(at, std::string::npos) << net.report();
        const size_t from = log.rfind(in, at) + in.size();
        const std::string slot = log.substr(from, at - from);
        EXPECT_NE(net.game_log(g).find("Sending bike acknowledgment " + slot), std::string::npos)
            << g << " slot " << slot << "\n" << net.report();
    }
    // Each game saved the Multiplayer screen it showed.
    for (int g = 0; g < 2; g++) {
        ASSERT_TRUE(net.wait_for_game_log(g, "Saved \"screenshot001.png\"", 30)) << g << "\n" << net.report();
        Shot shot(net.home(g) + "/Skarvo/screenshot001.png");
        ASSERT_GT(shot.w, 0) << g;
        // The header bar, the first rider on no bar, the second on a light one:
        // the table holds the other rider's row as well as its own.
        std::vector<double> bars = table_bars(shot);
        ASSERT_EQ(bars.size(), 4u) << g << ": no table header on the Multiplayer screen";
        EXPECT_LT(bars[0], -60) << g << ": the header bar";
        EXPECT_NEAR(bars[1], 0, 25) << g << ": the first rider's row";
        EXPECT_GT(bars[2], 35) << g << ": the second rider's row";
    }
    // The restart request went out from Alpha's Multiplayer screen; the server
    // restarted the race, and both games acknowledged the new one.
    EXPECT_TRUE(net.wait_for_game_log(0, "Requesting restart", 30)) << net.report();
    EXPECT_TRUE(net.wait_for_peer_log("restart, race 2", 30)) << net.report();
    for (int g = 0; g < 2; g++)
        EXPECT_TRUE(net.wait_for_game_log(g, "Sending restart", 30)) << g << "\n" << net.report();
    for (int g = 0; g < 2; g++) EXPECT_EQ(net.stop_game(g), 0) << g << "\n" << net.report();
    net.stop_all();
}

}  // namespace
