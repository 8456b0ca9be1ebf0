// The race menus driven by key events through the main loop's dispatcher:
// each screen's rows and what they do, and the races they start.
#include "menu_fixture.h"

#include "engine/message_log.h"
#include "engine/settings.h"
#include "race/cmdline.h"
#include "race/discovery.h"
#include "race/race_world.h"
#include "ui/menu_race.h"

#include <cstring>
#include <functional>

namespace {

// Starting a race from a menu goes through the hook g_menu_race_reset, and the fixture below
// points it at a recorder, so the arguments land here and no race is built. SetUp clears the
// record and fills the settings, tracks and demos, key events then work the screens, and the
// expectations read g_call. The -1 defaults tell an argument passed as 0 from a call that never
// came.
struct ResetCall {
    bool made = false;
    bool kinds_given = false;
    RiderSlotKind kinds[kRiderSlots] = {};
    int playback = -1, record = -1, time_limit = -1, laps = -1, skill = -1;
};
ResetCall g_call;

// Copies the kinds instead of keeping the pointer, as the caller's array need not outlive the
// call. A non-null pointer must have kRiderSlots entries behind it; null leaves the cleared kinds
// and shows in kinds_given.
void record_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill) {
    g_call.made = true;
    g_call.kinds_given = kinds != nullptr;
    if (kinds) std::memcpy(g_call.kinds, kinds, sizeof g_call.kinds);
    g_call.playback = playback, g_call.record = record, g_call.time_limit = time_limit;
    g_call.laps = laps, g_call.skill = skill;
}

// In static storage because the track option keeps a pointer to it after SetUp returns. The order
// matches g_tracks.tracks below, so an index into one is an index into the other.
const char* const kTracks[] = {"Rabbit Hill", "Second Hill", "Third Hill"};

struct RaceMenus : MenuLoop {
    void SetUp() override {
        MenuLoop::SetUp();
        settings_reset_defaults();
        g_settings.track.items = kTracks;
        g_settings.track.count = 3;
        g_settings.track.index = 0;
        g_tracks.tracks = {{"rabbithill", "Rabbit Hill"}, {"second", "Second Hill"}, {"third", "Third Hill"}};
        g_tracks.current = 0;
        g_demos.clear();
        g_cmdline.rotate_lineup = 0;
        g_call = ResetCall();
        g_menu_race_reset = record_reset;
        util_clear_messages();
    }
    // The hook and the lists are globals that outlive the fixture. Without this, a later test in
    // the same program would start its races into record_reset or see these tracks and demos.
    void TearDown() override {
        g_menu_race_reset = race_reset;
        g_tracks.tracks.clear();
        g_demos.clear();
        g_cmdline.rotate_lineup = 0;
        MenuLoop::TearDown();
    }
    // From the main menu's row `row`, Enter.
    void enter_main(int row) {
        // Counting the Downs works only because a newly set screen starts with its cursor on row
        // 0.
        menu_set_screen(kMenuMain);
        for (int i = 0; i < row; i++) frame({"down"});
        frame({"enter"});
    }
    // Moves down by `row` steps from wherever the cursor is, so it reaches that row only from row
    // 0 and with no hidden row on the way.
    void to_row(int row) {
        for (int i = 0; i < row; i++) frame({"down"});
    }
    // Matches any part of a message, so a test may pass just its beginning. Each index up to 999
    // must yield a string, as strstr cannot take null.
    static bool message_shown(const char* text) {
        for (int k = 0; k < 1000; k++)
            if (std::strstr(util_visible_message(k), text)) return true;
        return false;
    }
};

TEST_F(RaceMenus, TheMainMenuOpensEachScreenAtItsFirstRow) {
    struct Case {
        int row;
        int screen;
    } cases[] = {{0, kMenuNewRace},    {1, kMenuPlayback},  {2, kMenuSeriesList},     {3, kMenuTimeTrial}, {4, kMenuMultiplayer},
                 {5, kMenuBikeSetup},  {6, kMenuGraphicsSetup}, {7, kMenuControls}, {8, kMenuExit}};
    for (const Case& c : cases) {
        enter_main(c.row);
        EXPECT_EQ(g_menu.screen, c.screen) << c.row;
        EXPECT_EQ(g_menu.row, 0) << c.row;
    }
    menu_set_screen(kMenuMain);
    draw();
    for (int r = 0; r < kMainMenuRows; r++) EXPECT_TRUE(drew(menu_main_button(r)->label)) << r;

    // Quit and a further key in one frame: the exit screen stays, unconfirmed.
    menu_set_screen(kMenuMain);
    to_row(8);
    frame({"enter", "a"});
    EXPECT_EQ(g_menu.screen, kMenuExit);
    EXPECT_EQ(g_quit, 0);
    // In a new frame the screen has not just changed, so the same key now counts as the
    // confirmation.
    frame({"a"});
    EXPECT_EQ(g_quit, 1);
}

// Gate n is on row n + 6: Gate 1 on row 7 edits slots[0], and Gate 40 on row 46 edits slots[39].
// The checks are lambdas so that they read the settings after the key, not when the table is
// built.
TEST_F(RaceMenus, NewRaceRowsEachEditTheirSetting) {
    Settings& s = g_settings;
    struct Case {
        int row;
        const char* key;
        std::function<bool()> changed;
    } cases[] = {
        {3, "right", [&] { return s.record.index == 1; }},
        {4, "right", [&] { return s.skill.index == 1; }},
        {4, "left", [&] { return s.skill.index == s.skill.count - 1; }},  // wraps
        {5, "right", [&] { return s.minutes.value == s.minutes.min + s.minutes.step || s.minutes.value > 0; }},
        {6, "left", [&] { return s.laps.value == 4; }},
        {7, "right", [&] { return s.slots[0].index == kSlotLocalHuman; }},
        {8, "enter", [&] { return s.slots[1].index == 1; }},
        {46, "left", [&] { return s.slots[39].index == 4; }},
        {2, "right", [&] { return s.track.index == 1; }},
    };
    for (const Case& c : cases) {
        // Every case starts from the defaults. Otherwise the Left on skill would only undo the
        // Right of the case before it, and the wrap to the last choice would go untested.
        settings_reset_defaults();
        s.track.items = kTracks, s.track.count = 3, s.track.index = 0;
        enter_main(0);
        to_row(c.row);
        ASSERT_EQ(g_menu.row, c.row);
        frame({c.key});
        EXPECT_TRUE(c.changed()) << "row " << c.row << " " << c.key;
        EXPECT_EQ(g_menu.screen, kMenuNewRace) << c.row;
    }
    draw();
    for (const char* t : {"New Race", "Back to Main Menu", "Start", "Gate 1", "Gate 20", "Gate 21", "Gate 40"})
        EXPECT_TRUE(drew(t)) << t;
    to_row(0);
    // Fifty is more than the highest row used here, 46, so the cursor ends clamped on row 0 from
    // any gate.
    for (int i = 0; i < 50; i++) frame({"up"});
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuMain) << "Back to Main Menu";
}

TEST_F(RaceMenus, TheTrackRowOpensTheChooserAndTheChoiceIsRaced) {
    enter_main(0);
    to_row(2);
    frame({"enter"});
    ASSERT_EQ(g_menu.screen, kMenuChooser);
    draw();
    EXPECT_TRUE(drew("Choose Track"));
    EXPECT_TRUE(drew("Third Hill"));
    // Row 4 less the two rows before the items is item 2, "Third Hill".
    to_row(4);  // items start at row 2
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuNewRace);
    EXPECT_EQ(g_settings.track.index, 2);
    // The chooser returns with the cursor on row 0, not on the track row it was opened from, so
    // one Down reaches Start.
    to_row(1);
    frame({"enter"});
    EXPECT_EQ(g_tracks.current, 2) << "the race loads the chosen track";
}

TEST_F(RaceMenus, StartRacesTheGatesWithTheChosenSettings) {
    Settings& s = g_settings;
    s.slots[0].index = kSlotLocalHuman;
    s.slots[1].index = kSlotRobot;
    s.slots[39].index = kSlotRobot250;
    s.record.index = 1;
    s.skill.index = 2;
    s.minutes.value = 2.5;
    s.laps.value = 3;
    enter_main(0);
    // Both keys can share a frame because Down does not change the screen; only keys after a
    // screen change are dropped.
    frame({"down", "enter"});
    ASSERT_TRUE(g_call.made);
    EXPECT_EQ(g_menu.screen, -1) << "the menu closes";
    ASSERT_TRUE(g_call.kinds_given);
    EXPECT_EQ(g_call.kinds[0], kSlotLocalHuman);
    EXPECT_EQ(g_call.kinds[1], kSlotRobot);
    EXPECT_EQ(g_call.kinds[2], kSlotEmpty);
    EXPECT_EQ(g_call.kinds[39], kSlotRobot250);
    // The array handed over is longer than the list of gates, and the recorder copies all of it,
    // so the entries past the last gate have to be zero too.
    for (int i = kGateSlots; i < kRiderSlots; i++) EXPECT_EQ(g_call.kinds[i], 0) << i;
    EXPECT_EQ(g_call.playback, 0);
    EXPECT_EQ(g_call.record, 1);
    // Minutes become 128ths of a second: 2.5 * 60 * 128 = 19200.
    EXPECT_EQ(g_call.time_limit, 2.5 * 60 * 128);
    EXPECT_EQ(g_call.laps, 3);
    EXPECT_EQ(g_call.skill, 2);
}

// A start races the gates as they are set and then moves the line-up by rotate_lineup gates for
// the next one. A rider moved past either end drops out and does not come round: by 1, Gate 40 is
// lost, and by -1, Gate 1 is. An expect_gate of 0 means the human is gone. 161, one more than a
// multiple of 40, moves the riders by one gate like 1 does.
TEST_F(RaceMenus, TheLineUpTurnsAfterEachStart) {
    struct Case {
        int rotate;
        int human_gate;  // 1-based
        int expect_gate;
    } cases[] = {{1, 20, 21}, {1, 40, 0}, {-1, 1, 0}, {-1, 2, 1}, {161, 3, 4}, {0, 5, 5}};
    for (const Case& c : cases) {
        settings_reset_defaults();
        g_settings.track.items = kTracks, g_settings.track.count = 3;
        g_cmdline.rotate_lineup = c.rotate;
        for (MenuOption& g : g_settings.slots) g.index = kSlotEmpty;
        g_settings.slots[c.human_gate - 1].index = kSlotLocalHuman;
        // A robot one gate below the human shows that the whole line-up moves, not just the human.
        if (c.human_gate >= 2) g_settings.slots[c.human_gate - 2].index = kSlotRobot;
        g_call = ResetCall();
        menu_new_race_start();
        EXPECT_EQ(g_call.kinds[c.human_gate - 1], kSlotLocalHuman) << "the race got the gates as set";
        // Checks the expected gate alone. With expect_gate 0 no gate matches and nothing is
        // checked here; the loop at the end of the case covers that.
        for (int g = 1; g <= kGateSlots; g++) {
            int want = g == c.expect_gate ? kSlotLocalHuman : -1;
            if (want < 0) continue;
            EXPECT_EQ(g_settings.slots[g - 1].index, want) << "rotate " << c.rotate << " gate " << g;
        }
        if (c.rotate == 1 && c.human_gate == 20) {
            EXPECT_EQ(g_settings.slots[19].index, kSlotRobot) << "Gate 20 takes what Gate 19 had";
            EXPECT_EQ(g_settings.slots[18].index, kSlotEmpty);
        }
        if (c.expect_gate == 0) {
            for (int g = 0; g < kGateSlots; g++) EXPECT_NE(g_settings.slots[g].index, kSlotLocalHuman) << g;
        }
    }
}

// The keys walk the rows by relative steps: 3 is the ghost fade distance, 4 the abort setting,
// then two Ups to the track on 2 and one more to Start on 1. Adding a row in between shifts all
// that follows.
TEST_F(RaceMenus, TimeTrialRowsAndStart) {
    Settings& s = g_settings;
    s.skill.index = 1;
    enter_main(3);
    draw();
    for (const char* t : {"Time Trial", "Back to Main Menu", "Start"}) EXPECT_TRUE(drew(t)) << t;
    const double fade = s.ghost_fade_distance.value;
    to_row(3);
    frame({"right"});
    EXPECT_GT(s.ghost_fade_distance.value, fade);
    const int abort = s.time_trial_abort.index;
    frame({"down", "enter"});
    EXPECT_NE(s.time_trial_abort.index, abort);
    frames({"up", "up"});
    frame({"right"});
    EXPECT_EQ(s.track.index, 1);
    frame({"up", "enter"});
    ASSERT_TRUE(g_call.made);
    EXPECT_FALSE(g_call.kinds_given) << "a time trial has no line-up";
    EXPECT_EQ(g_call.playback, 0);
    EXPECT_EQ(g_call.record, 0);
    EXPECT_EQ(g_call.time_limit, 0);
    // Fixed for a time trial, whatever the New Race screen's laps say; the skill below does come
    // from the settings.
    EXPECT_EQ(g_call.laps, 1000);
    EXPECT_EQ(g_call.skill, 1);
    EXPECT_EQ(g_tracks.current, 1);
    EXPECT_EQ(g_menu.screen, -1);
}

TEST_F(RaceMenus, PlaybackPlaysOrRacesAgainstTheChosenDemo) {
    g_demos = {{"demos/default.qvdemo", "default"}, {"demos/race1.qvdemo", "race1"}};
    Settings& s = g_settings;
    // Recording is asked for in all the cases of the table, so an expect_record of 0 means the
    // playback start turned it off.
    s.record.index = 1;
    struct Case {
        int mode;        // 0 playback only, 1 race against
        int human_gate;  // 0: none
        int demo;
        int expect_slot;  // of the human; -1 none
        int expect_record;
        bool message;
    } cases[] = {
        {0, 3, 1, -1, 0, false},
        {1, 0, 1, 0, 1, false},  // no Human gate: slot 0
        {1, 3, 1, 2, 1, false},
        {1, 3, 0, 2, 0, true},   // the default demo cannot be recorded over while it plays
    };
    for (const Case& c : cases) {
        for (MenuOption& g : s.slots) g.index = 0;
        if (c.human_gate) s.slots[c.human_gate - 1].index = kSlotLocalHuman;
        s.playback_mode.index = c.mode;
        util_clear_messages();
        g_call = ResetCall();
        enter_main(1);
        draw();
        EXPECT_TRUE(drew("race1"));
        // Three rows come before the demos, so demo 1 is on row 4.
        to_row(3 + c.demo);
        frame({"enter"});
        ASSERT_TRUE(g_call.made) << c.demo;
        EXPECT_EQ(g_menu.screen, -1);
        EXPECT_EQ(g_call.playback, 1);
        EXPECT_EQ(g_call.time_limit, 0);
        EXPECT_EQ(g_call.laps, 10);
        EXPECT_EQ(g_call.record, c.expect_record) << c.mode << " " << c.demo;
        // The demo's own riders are not passed as kinds. With an expect_slot of -1 no index
        // matches, so every slot must be empty.
        for (int i = 0; i < kRiderSlots; i++)
            EXPECT_EQ(g_call.kinds[i], i == c.expect_slot ? kSlotLocalHuman : kSlotEmpty) << i;
        EXPECT_EQ(message_shown("Can't record and play from same file - recording disabled"), c.message);
    }
    s.record.index = 0;
    s.playback_mode.index = 1;
    util_clear_messages();
    menu_playback_start(0);
    // Leaves out the ending about disabled recording, so this passes whether or not the message
    // has it.
    EXPECT_TRUE(message_shown("Can't record and play from same file")) << "shown with Record Demo \"No\" too";
}

TEST_F(RaceMenus, PlaybackListSkipsEmptyRowsAndPages) {
    // d100 to d122: a page holds twenty, so the first ends at d119 and the second has d120 to d122
    // on rows 3 to 5.
    for (int i = 0; i < 23; i++) {
        std::string n = "d" + std::to_string(100 + i);
        g_demos.push_back({"demos/" + n + ".qvdemo", n});
    }
    enter_main(1);
    to_row(3 + 19);
    frame({"down"});
    EXPECT_EQ(g_menu.row, 23);
    frame({"enter"});  // Next Page: three demos
    draw();
    EXPECT_TRUE(drew("d122"));
    EXPECT_FALSE(drew("d119"));
    // Turning the page leaves the cursor on Next Page, row 23, so this Up has to cross the 17
    // empty rows from 22 to 6.
    frame({"up"});
    EXPECT_EQ(g_menu.row, 5) << "up from Next Page to the last demo";
    frame({"enter"});
    ASSERT_TRUE(g_call.made);
}

// No series is loaded here, so the test counts on g_series being empty when it starts.
TEST_F(RaceMenus, AnEmptySeriesListShowsOnlyItsWayBack) {
    enter_main(2);
    draw();
    EXPECT_TRUE(drew("Points Series"));
    EXPECT_FALSE(drew("Prev Page"));
    EXPECT_FALSE(drew("Next Page"));
    frames({"down", "down"});
    EXPECT_EQ(g_menu.row, 0);
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuMain);
}

}  // namespace
