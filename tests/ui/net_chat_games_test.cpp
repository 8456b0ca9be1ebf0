// Two game processes in one online race through the test peer, driven by
// input scripts the way players would: each opens the console with the Chat
// key and says hello; each game shows both lines as the server relays them
// and takes the other rider into its table; both look at the Multiplayer
// screen with its rider table; one asks for a restart there, and both games
// follow the server into the new race.
#include "support/net_two_games.h"
#include "support/track_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(NetChatGames, TwoGamesChatFromTheConsoleAndOneRequestsARestart) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("CI")) FAIL() << "no display: run the tests under xvfb-run";
        GTEST_SKIP() << "no display";
    }
    NetTwoGames net;
    TempDir probe_home;
    TrackProbe track = probe_default_track(SKARVO_GAME_DIR, probe_home.path());
    ASSERT_TRUE(track.ok);
    std::string why;
    ASSERT_TRUE(net.start_peer(track.hash_hex, {"--laps", "2"}, &why)) << why;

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
            "sleep 1\npress Down\nsleep 0.1\npress Down\nsleep 0.1\npress Return\n",
        // Beta answers, then looks at the Multiplayer screen's rider table for a while.
        "wait Alpha: hello from Alpha\nsleep 1.5\n" + chat("hello from Beta") + "sleep 0.3\n" + kToMultiplayer +
            "sleep 1.5\npress Escape\n",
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
