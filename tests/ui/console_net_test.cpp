// The console and the Multiplayer screen over the real online client, joined
// to the in-process test peer on 127.0.0.1: chat goes out as a reliable
// message and comes in shown safely, a setup read resends the rider's
// information, a file offer is announced, Request Restart sends its packet,
// and the server's commands reach the client.
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "support/net_test_peer.h"
#include "support/temp_dir.h"
#include "ui/console.h"
#include "ui/menu.h"
#include "ui/menu_multiplayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double g_clock = 50;
double clock_now() { return g_clock; }
uint8_t g_hash[20];
const uint8_t* loaded_hash() { return g_hash; }

using Bytes = std::vector<uint8_t>;

struct ConsoleOnline : ::testing::Test {
    TempDir xdg;
    NetTestPeer peer;
    uint32_t server_sequence = 0;

    void SetUp() override {
        ASSERT_GT(peer.port, 0);
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        vfs_reset_for_tests();
        settings_reset_defaults();
        menu_install();  // the screens and the console's hooks into the client
        g_menu_keys = {};
        g_menu_keys.enter = 13;
        net_reset();
        g_net.stock_shapes_ok = 1;
        g_net_hooks.now = clock_now;
        g_net_hooks.start_race = [] {};
        g_net_hooks.track_known = [](const char* f) { return int(std::strcmp(f, "rabbithill") == 0); };
        g_net_hooks.track_hash = loaded_hash;
        std::memset(g_hash, 7, 20);
        std::memset(peer.track_hash, 7, 20);
        util_set_message_clock(clock_now);
        util_clear_messages();
        peer.serve = true;
        // Joined the way a player does: the Server field, then Connect.
        widget_textfield_set(&g_settings.server_name, ("127.0.0.1:" + std::to_string(peer.port)).c_str());
        menu_set_screen(kMenuMultiplayer);
        menu_multiplayer_connect();
        for (int i = 0; i < 400 && g_net.state != kNetStateRacing; i++) step(0.02);
        ASSERT_EQ(g_net.state, kNetStateRacing);
        peer.log.clear();
    }
    void TearDown() override {
        sock_close(g_net.socket);
        net_reset();
        net_hooks_reset();
        con_reset();
        g_menu = MenuState();
        app_hooks_reset();
        util_set_message_clock(nullptr);
        vfs_reset_for_tests();
    }
    void step(double dt = 1.0 / 128) {
        g_clock += dt;
        g_race.tick++;
        net_tick();
        peer.poll();
    }
    void steps(int n) {
        for (int i = 0; i < n; i++) step();
    }
    // The reliable messages the client sent of a kind, as payload texts.
    std::vector<std::string> reliable(uint8_t kind) const {
        std::vector<std::string> out;
        for (const PeerDatagram& d : peer.log)
            if (d.bytes.size() >= 14 && d.bytes[0] == 17 && d.bytes[13] == kind) {
                std::string text(d.bytes.begin() + 14, d.bytes.end());
                if (out.empty() || out.back() != text) out.push_back(text);  // resends once
            }
        return out;
    }
    void from_server(uint8_t kind, const std::string& text) {
        Bytes p{17};
        put_u32(&p, server_sequence++);
        p.push_back(kind);
        put_text(&p, text);
        peer.send(peer.clients.at(0).address, p);
        steps(2);
    }
    static bool shown(const std::string& text) {
        for (int k = 0; k < 50; k++)
            if (text == util_visible_message(k)) return true;
        return false;
    }
};

TEST_F(ConsoleOnline, ChatGoesToTheServerAsAReliableMessage) {
    EXPECT_EQ(con_exec("hello from the console"), 1);
    steps(2);
    const std::vector<std::string> sent = reliable(19);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "hello from the console");
    const PeerDatagram* d = peer.last(17);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(get_u32(d->bytes, 1), uint32_t(peer.clients[0].slot));
    EXPECT_EQ(get_u32(d->bytes, 5), peer.clients[0].session);
    // The peer acknowledged it: nothing is left to resend.
    steps(2);
    EXPECT_TRUE(g_net.out.empty());
    // Too soon after: the guard keeps the second line back, nothing goes out.
    EXPECT_EQ(con_exec("again"), 0);
    steps(2);
    EXPECT_EQ(reliable(19).size(), 1u);
    // A line longer than a message carries its first 466 bytes.
    g_clock += 3;
    EXPECT_EQ(con_exec(std::string(600, 'c').c_str()), 1);
    steps(2);
    ASSERT_EQ(reliable(19).size(), 2u);
    EXPECT_EQ(reliable(19)[1], std::string(466, 'c'));
}

TEST_F(ConsoleOnline, ChatFromTheServerIsShownWithoutEscapesOrControls) {
    from_server(19, std::string("\x1b[1;32mAnna\x1b[0m: nice\r\n jump\0hidden", 35));
    EXPECT_TRUE(shown("Anna: nice jump"));
    from_server(19, std::string(400, 'z'));
    EXPECT_TRUE(shown(std::string(127, 'z'))) << "a message line holds 127 characters";
    for (int k = 0; k < 50; k++) EXPECT_EQ(std::strchr(util_visible_message(k), 27), nullptr);
}

TEST_F(ConsoleOnline, TheServersCommandsReachTheClient) {
    from_server(24, "off_course_scale 2.5");
    from_server(24, "off_course_bias 4");
    EXPECT_FLOAT_EQ(g_net.off_course_scale, 2.5f);
    EXPECT_FLOAT_EQ(g_net.off_course_bias, 4.0f);
    // A file offered from the console goes once the server says so, then its final text.
    xdg.write("Skarvo/outgoing/lap.txt", "three laps");
    con_exec("/sendfile lap.txt");
    EXPECT_TRUE(shown("Sending file"));
    steps(2);
    EXPECT_EQ(reliable(24), (std::vector<std::string>{"sendfile"}));
    from_server(24, "sendready");
    for (int i = 0; i < 200; i++) step();
    EXPECT_EQ(reliable(24), (std::vector<std::string>{"sendfile", "sendpart -three laps", "namefile lap.txt"}));
}

TEST_F(ConsoleOnline, ReadSetupResendsTheRidersInformation) {
    xdg.write("Skarvo/setups/fast", "number=42\nname=Quick\n");
    con_exec("/readsetup fast");
    EXPECT_TRUE(shown("Setup updated"));
    steps(2);
    const std::vector<std::string> info = reliable(3);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_NE(info[0].find("\n42\nQuick"), std::string::npos) << info[0];
}

TEST_F(ConsoleOnline, RequestRestartFromTheMenuReachesTheServer) {
    menu_set_screen(kMenuMultiplayer);
    g_menu.row = kMpRestart;
    menu_key(13);
    EXPECT_EQ(g_menu.screen, -1);
    peer.poll();
    const PeerDatagram* d = peer.last(13);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bytes.size(), 13u);
    EXPECT_EQ(get_u32(d->bytes, 1), uint32_t(peer.clients[0].slot));
    EXPECT_EQ(get_u32(d->bytes, 5), peer.clients[0].session);
    EXPECT_EQ(get_u32(d->bytes, 9), 1u);
    EXPECT_TRUE(shown("Requesting restart\n"));
}

}  // namespace
