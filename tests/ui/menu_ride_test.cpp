// A player's way into a race: from the main menu through New Race, with the
// gates set by keys, Start on the default track, and the race against the
// robots running; Esc brings the menu back over the stopped race; Quit ends
// the loop.
#include "menu_fixture.h"
#include "race/race_fixture.h"

#include "engine/settings.h"
#include "platform/vorn_events.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/lineup.h"
#include "ui/menu_race.h"

#include "support/fake_system.h"

namespace {

const char* const kTrackNames[] = {"Rabbit Hill"};

struct MenuRide : RaceWorld, MenuDriver {
    FakeSystem sys{1000000};

    void SetUp() override {
        RaceWorld::SetUp();
        open_menus();
        settings_reset_defaults();
        g_settings.track.items = kTrackNames;
        g_settings.track.count = 1;
        // The built-in line-up rides six; this race has three.
        for (MenuOption& g : g_settings.slots) g.index = kSlotEmpty;
        menu_set_screen(kMenuMain);
    }
    void TearDown() override {
        close_menus();
        RaceWorld::TearDown();
    }
    // A frame of 20 ms; with a key, pressed and released at its start.
    void run(const char* name = nullptr) {
        if (name) {
            uint32_t c = key(name);
            int64_t t = sys.now_ms;
            vorn_event_push_at(w, c, 1, int32_t(t / 1000), int32_t(t % 1000) * 1000);
            vorn_event_push_at(w, c, 0, int32_t(t / 1000), int32_t(t % 1000) * 1000 + 500);
        }
        sys.now_ms += 20;
        running = loop_frame(&L);
    }
    void press(std::initializer_list<const char*> keys) {
        for (const char* k : keys) run(k);
    }
    bool running = true;
};

TEST_F(MenuRide, NewRaceStartsARaceAgainstRobotsAndEscStopsIt) {
    press({"enter"});  // New Race
    ASSERT_EQ(g_menu.screen, kMenuNewRace);
    for (int i = 0; i < 7; i++) run("down");
    press({"right", "down", "right", "right", "down", "right", "right"});  // Human, Robot, Robot
    EXPECT_EQ(g_settings.slots[0].index, kSlotLocalHuman);
    EXPECT_EQ(g_settings.slots[2].index, kSlotRobot);
    for (int i = 0; i < 8; i++) run("up");
    ASSERT_EQ(g_menu.row, 1);
    run("enter");  // Start
    ASSERT_EQ(g_menu.screen, -1);
    ASSERT_NE(g_race.track_folder, nullptr);
    EXPECT_EQ(bikes(), 3);
    EXPECT_EQ(g_race.control_kind[0], 0) << "the local human in gate 1";
    EXPECT_NE(g_race.control_kind[1], 0);
    EXPECT_NE(g_race.control_kind[2], 0);
    EXPECT_EQ(g_race.laps, 5);

    for (int i = 0; i < 25; i++) run();
    const int32_t ticking = g_race.tick;
    EXPECT_GT(ticking, 50) << "the race runs";
    run("esc");
    EXPECT_EQ(g_menu.screen, kMenuMain);
    const int32_t stopped = g_race.tick;
    for (int i = 0; i < 10; i++) run();
    EXPECT_EQ(g_race.tick, stopped) << "no race ticks under the menu";
    run("esc");
    for (int i = 0; i < 10; i++) run();
    EXPECT_GT(g_race.tick, stopped);

    // Quit: Esc, down to the last row, Enter, then any key.
    run("esc");
    for (int i = 0; i < 8; i++) run("down");
    run("enter");
    EXPECT_EQ(g_menu.screen, kMenuExit);
    EXPECT_TRUE(running);
    run("a");
    run();
    EXPECT_FALSE(running) << "the loop ends at the next frame";
}

TEST_F(MenuRide, ARaceRecordedFromNewRacePlaysBackFromPlaybackRace) {
    g_settings.slots[0].index = kSlotLocalHuman;
    g_settings.slots[1].index = kSlotRobot;
    g_settings.record.index = 1;  // "Record Demo" Yes
    press({"enter", "down", "enter"});  // New Race, Start
    ASSERT_EQ(bikes(), 2);
    EXPECT_EQ(demo_recording(), 1);
    for (int i = 0; i < 25; i++) run();

    g_demos = {{"demos/default.qvdemo", "default"}};
    press({"esc", "down", "enter"});  // the main menu, Playback Race
    ASSERT_EQ(g_menu.screen, kMenuPlayback);
    press({"down", "down", "down", "enter"});  // the demo, played back only
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(demo_playing(), 1);
    EXPECT_EQ(demo_recording(), 0);
    ASSERT_EQ(bikes(), 2) << "the recorded riders";
    EXPECT_NE(g_race.control_kind[0], 0) << "nobody rides: the demo does";
    const int32_t t = g_race.tick;
    for (int i = 0; i < 10; i++) run();
    EXPECT_GT(g_race.tick, t);
    g_demos.clear();
}

}  // namespace
