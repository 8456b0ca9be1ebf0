// The Multiplayer screen driven by key events through the main loop's
// dispatcher: the server field's history, Connect, Disconnect and Request
// Restart as the online client sees them, and the rider table's texts.
#include "ui/menu_multiplayer.h"

#include "engine/message_log.h"
#include "engine/settings.h"
#include "race/net_client.h"
#include "support/net_test_peer.h"

#include "menu_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Multiplayer : MenuLoop {
    void SetUp() override {
        MenuLoop::SetUp();
        settings_reset_defaults();
        net_reset();
        util_clear_messages();
        menu_set_screen(kMenuMultiplayer);
    }
    void TearDown() override {
        sock_close(g_net.socket);
        net_reset();
        MenuLoop::TearDown();
    }
    static void set_history(std::initializer_list<const char*> entries) {
        std::memset(g_settings.server_history, 0, sizeof g_settings.server_history);
        int i = 0;
        for (const char* e : entries) std::strcpy(g_settings.server_history[i++], e);
    }
    static void set_text(const char* text) { widget_textfield_set(&g_settings.server_name, text); }
    static std::string text() { return g_settings.server_name.text; }
    void to_row(int row) {
        menu_set_screen(kMenuMultiplayer);
        for (int i = 0; i < row; i++) frame({"down"});
        ASSERT_EQ(g_menu.row, row);
    }
    static bool shown(const char* text) {
        for (int k = 0; k < 20; k++)
            if (std::strcmp(util_visible_message(k), text) == 0) return true;
        return false;
    }
    // The client as it stands in the server's race: a socket to the peer, a slot, a session.
    void in_race(const NetTestPeer& peer, int state = kNetStateRacing) {
        g_net.socket = sock_open_udp();
        ASSERT_GE(g_net.socket, 0);
        g_net.server = peer.address;
        g_net.server_name = "127.0.0.1:" + std::to_string(peer.port);
        g_net.own_slot = 3;
        g_net.session = 0x11223344u;
        g_net.state = state;
    }
};

// Page Up and Page Down on the Server row: what the field shows and where the
// history position stands after each key.
TEST_F(Multiplayer, PageKeysRecallTheServerHistory) {
    struct Step {
        const char* key;
        const char* text;
        int position;
    };
    struct Case {
        std::vector<const char*> history;
        const char* typed;
        std::vector<Step> steps;
    } cases[] = {
        {{}, "typed", {{"page up", "typed", -1}, {"page down", "typed", -1}}},
        {{"a:1", "b:2"},
         "x",
         {{"page up", "a:1", 0},
          {"page up", "b:2", 1},
          {"page up", "b:2", 1},  // entry 2 is empty: back one, text kept
          {"page down", "a:1", 0},
          {"page down", "a:1", -1},
          {"page down", "a:1", -1}}},
        // The text is the newest entry already: the first Page Up goes on to the next.
        {{"a:1", "b:2"}, "a:1", {{"page up", "b:2", 1}}},
    };
    for (const Case& c : cases) {
        menu_multiplayer_install();
        std::memset(g_settings.server_history, 0, sizeof g_settings.server_history);
        for (size_t i = 0; i < c.history.size(); i++) std::strcpy(g_settings.server_history[i], c.history[i]);
        set_text(c.typed);
        to_row(kMpServer);
        for (const Step& s : c.steps) {
            frame({s.key});
            EXPECT_EQ(text(), s.text) << c.typed << " " << s.key;
            EXPECT_EQ(menu_multiplayer_history_position(), s.position) << c.typed << " " << s.key;
            EXPECT_LE(g_settings.server_name.cursor, int(text().size()));
        }
    }
    // Other keys edit the field as it is.
    set_text("host");
    to_row(kMpServer);
    g_settings.server_name.cursor = 4;
    // A typed character comes as its own code.
    L.tick_menu_screen = g_menu.screen;
    loop_dispatch_event(&L, 'x', 1);
    loop_dispatch_event(&L, 'x', 0);
    EXPECT_EQ(text(), "hostx");
}

TEST_F(Multiplayer, ConnectPutsTheServerFirstInTheHistoryOnceAndClosesTheMenu) {
    set_history({"old:1"});
    set_text("new:19800");
    to_row(kMpConnect);
    draw();
    EXPECT_TRUE(drew("Connect"));
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(g_net.server_name, "new:19800");
    EXPECT_STREQ(g_settings.server_history[0], "new:19800");
    EXPECT_STREQ(g_settings.server_history[1], "old:1");
    // Again, by a click on the row: the history keeps one entry of it.
    menu_set_screen(kMenuMultiplayer);
    draw();
    point_at(menu_multiplayer_button(kMpConnect)->rect);
    menu_pointer_hover();
    frame({"cursor-left"});
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_STREQ(g_settings.server_history[1], "old:1");
    EXPECT_STREQ(g_settings.server_history[2], "");
    // An empty text still closes the menu, with no server to join.
    set_text("");
    to_row(kMpConnect);
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(g_net.server_name, "");
    EXPECT_STREQ(g_settings.server_history[0], "new:19800");
    // Sixteen more: the oldest fall off the end.
    for (int i = 0; i < 17; i++) {
        set_text(("s" + std::to_string(i)).c_str());
        menu_multiplayer_connect();
    }
    EXPECT_STREQ(g_settings.server_history[0], "s16");
    EXPECT_STREQ(g_settings.server_history[15], "s1");
}

TEST_F(Multiplayer, DisconnectWaitsForTheServerThenClosesTheSocket) {
    NetTestPeer peer;
    in_race(peer, kNetStateBikeAck);
    to_row(kMpConnect);
    draw();
    EXPECT_TRUE(drew("Disconnect"));
    frame({"enter"});
    EXPECT_EQ(g_net.state, kNetStateDisconnecting) << "asked, the client tells the server";
    EXPECT_GE(g_net.socket, 0);
    EXPECT_EQ(g_menu.screen, kMenuMultiplayer);
    // Still contacting the server: the socket closes at once.
    g_net.state = kNetStateHello;
    frame({"enter"});
    EXPECT_LT(g_net.socket, 0);
    EXPECT_TRUE(shown("Disconnected\n"));
    EXPECT_EQ(g_menu.screen, kMenuMultiplayer);
    draw();
    EXPECT_TRUE(drew("Connect"));
}

TEST_F(Multiplayer, RequestRestartGoesOutInTheRaceOnlyAndClosesTheMenu) {
    NetTestPeer peer;
    struct Case {
        bool online;
        int state;
        bool sent;
    } cases[] = {{false, 0, false}, {true, kNetStateReady, false}, {true, kNetStateRacing, true}};
    for (const Case& c : cases) {
        sock_close(g_net.socket);
        net_reset();
        util_clear_messages();
        peer.log.clear();
        if (c.online) in_race(peer, c.state);
        to_row(kMpRestart);
        frame({"enter"});
        EXPECT_EQ(g_menu.screen, -1) << c.state;
        peer.poll();
        ASSERT_EQ(peer.count(13), c.sent ? 1 : 0) << c.state;
        EXPECT_EQ(shown("Requesting restart\n"), c.sent) << c.state;
        if (c.sent) {
            std::vector<uint8_t> want{13, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0};
            EXPECT_EQ(peer.last(13)->bytes, want);
        }
    }
}

TEST_F(Multiplayer, TheRiderTableListsTheServersRidersSafely) {
    NetTestPeer peer;
    in_race(peer);
    g_net.slots = std::make_unique<NetSlot[]>(kRiderSlots);
    g_net.slots[3].kind = 1;
    g_net.slots[3].ping = 10;
    g_net.slots[3].info = {"cr125", "", "", "", "", "5", "Me"};
    g_net.slots[7].kind = 5;
    g_net.slots[7].ping = 64;
    g_net.slots[7].info = {"\x1b[31myz250", "", "", "", "", "1\x1b[1m7", "\x1b[1;32mAnna\nBee\x1b[0m"};
    g_net.slots[9].kind = 5;
    g_net.slots[9].info = {std::string(300, 'm'), "", "", "", "", "123", std::string(300, 'n')};
    g_net.slots[12].kind = 2;  // not a rider of the online race
    g_net.slots[12].info.name = "robot";
    draw();
    for (const char* t : {"Slot", "Ping", "No.", "Bike", "Name", "3", "78", "cr125", "Me", "7", "500", "yz250", "17",
                          "AnnaBee", "9", "123"})
        EXPECT_TRUE(drew(t)) << t;
    EXPECT_FALSE(drew("robot"));
    for (const std::string& t : texts) {
        EXPECT_EQ(t.find('\x1b'), std::string::npos) << t;
        EXPECT_LE(t.size(), 63u) << "bounded";
    }
    EXPECT_GT(menu_multiplayer_table_top(), 0);
    // Outside the race no table.
    g_net.state = kNetStateReady;
    draw();
    EXPECT_FALSE(drew("Slot"));
    EXPECT_EQ(menu_multiplayer_table_top(), -1);
}

}  // namespace
