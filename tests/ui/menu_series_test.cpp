// The points series' standings screen, its table and the start of a series
// event on its grid order, through the menus' keys.
#include "menu_fixture.h"

#include "engine/settings.h"
#include "engine/vfs_index.h"
#include "race/discovery.h"
#include "race/race_world.h"
#include "race/series.h"
#include "ui/menu_race.h"
#include "ui/menu_series.h"

#include "support/temp_dir.h"

#include <cstdlib>
#include <cstring>

namespace {

// Stands in for the race reset: a series event started from the standings screen is counted here
// with its line-up, time limit, laps and skill, and no race is built. The fixture below keeps its
// files in a temporary home and puts one three-event series in g_series, whose results the tests
// fill in through completed(). It is a count and not a flag because some tests must show that a
// further Enter started nothing.
struct Reset {
    int calls = 0;
    RiderSlotKind kinds[kRiderSlots] = {};
    int time_limit = -1, laps = -1, skill = -1;
};
Reset g_reset;

// The two unnamed arguments, playback and record, are not checked by these tests. The kinds are
// copied without a null check, so a start without a line-up must not come through here.
void record(const RiderSlotKind* kinds, int, int, int time_limit, int laps, int skill) {
    g_reset.calls++;
    std::memcpy(g_reset.kinds, kinds, sizeof g_reset.kinds);
    g_reset.time_limit = time_limit, g_reset.laps = laps, g_reset.skill = skill;
}

// n opponents numbered 20, 21, ...; three events: two making round 1, one round 2.
SeriesRecord series(int n) {
    SeriesRecord s;
    s.name = "Cup";
    s.standings_file = "@cup.series_standings";
    s.opponents = n;
    s.skill = 1;
    for (int k = 0; k < n; k++) s.numbers[k] = 20 + k;
    const char* names[] = {"Moto 1", "Moto 2", "Final"};
    for (int e = 0; e < 3; e++) {
        SeriesEvent ev;
        ev.name = names[e];
        ev.track = 1;
        ev.minutes = e == 2 ? 6 : 0;
        ev.laps = 2;
        for (int p = 0; p < 40; p++) ev.event_points[p] = 40 - p;
        // Moto 1 pays no championship points, so Moto 2 closes round 1, and the Final is round 2
        // by itself. First place pays 50, second 48, third 46.
        if (e > 0)
            for (int p = 0; p < 40; p++) ev.champ_points[p] = 50 - 2 * p;
        s.events.push_back(ev);
    }
    return s;
}

struct SeriesMenu : MenuLoop {
    TempDir home;
    void SetUp() override {
        // Has to come before the file index is reset, so that the standings files are looked up in
        // the temporary directory and not in the user's own.
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        vfs_reset_for_tests();
        MenuLoop::SetUp();
        settings_reset_defaults();
        g_tracks.tracks = {{"rabbithill", "Rabbit Hill"}, {"dune", "Dune"}};
        g_reset = Reset();
        g_menu_race_reset = record;
        series_reset_run_state();
        // Pushed after the run state is reset; the events test does the same again after a reset
        // of its own.
        g_series.push_back(series(3));
        g_menu_series_selected = 0;
    }
    void TearDown() override {
        g_menu_race_reset = race_reset;
        series_reset_run_state();
        g_tracks.tracks.clear();
        MenuLoop::TearDown();
        vfs_reset_for_tests();
    }
    // Within an event the opponents come first and the human last: with three opponents, index 3
    // is the human. Places are stored from 0, so a 1 becomes position 0. The ranks are worked out
    // last, once the positions and the completed count are in.
    void completed(const std::vector<std::vector<int>>& places) {  // finishing places (1 = first) by event
        SeriesRecord& s = g_series[0];
        for (size_t e = 0; e < places.size(); e++)
            for (size_t k = 0; k < places[e].size(); k++) s.events[e].position[k] = places[e][k] - 1;
        s.completed = int(places.size());
        series_round_ranks(&s);
    }
};

TEST_F(SeriesMenu, TheListShowsTheLoadedSeriesAndARowOpensItsStandings) {
    menu_set_screen(kMenuSeriesList);
    draw();
    EXPECT_TRUE(drew("Cup"));
    frames({"down", "down", "enter"});
    EXPECT_EQ(g_menu.screen, kMenuSeriesStandings);
    draw();
    EXPECT_TRUE(drew("Enter Next Event"));
    EXPECT_TRUE(drew("Reset Points"));
}

// Opponents 20 and 21 both have 40 + 39 = 79 event points in round 1, and the winner of Moto 2
// takes the 50. Third in the Final then pays 50 - 2 * 2 = 46, so 21 leads with 96. A round whose
// closing event is still to come shows "-" for its points and only the places so far, as in "-
// (1-)".
TEST_F(SeriesMenu, TheTableGivesEachRoundsPointsAndPlaces) {
    struct Case {
        std::vector<std::vector<int>> places;
        std::vector<std::string> first_row;  // the leader's
    } cases[] = {
        {{}, {"20", "0", "", ""}},
        {{{1, 2, 3, 4}}, {"20", "0", "- (1-)", ""}},
        // Level on points after round 1: opponent 1 won its closing event.
        {{{1, 2, 3, 4}, {2, 1, 3, 4}}, {"21", "50", "50 (2-1)", ""}},
        {{{1, 2, 3, 4}, {2, 1, 3, 4}, {4, 3, 2, 1}}, {"21", "96", "50 (2-1)", "46 (3)"}},
    };
    for (const Case& c : cases) {
        completed(c.places);
        std::vector<SeriesTableBlock> t = menu_series_table(g_series[0], "999");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].header, (std::vector<std::string>{"No.", "Total", "Rd 1", "Rd 2"}));
        ASSERT_EQ(t[0].rows.size(), 4u);
        EXPECT_EQ(t[0].rows[0], c.first_row) << c.places.size();
    }
    // The human's row shows the Number setting's text.
    std::vector<SeriesTableBlock> t = menu_series_table(g_series[0], "999");
    // Without this flag the test would pass even if no row were marked as the human's.
    bool human_found = false;
    for (size_t r = 0; r < t[0].rows.size(); r++)
        if (t[0].human[r]) {
            human_found = true;
            EXPECT_EQ(t[0].rows[r][0], "999");
        }
    EXPECT_TRUE(human_found);
}

// The standings rows used are 1 Enter Next Event, 2 Practice and 3 Reset Points. The first event
// lines up in fixed order from slot 0, opponents first and then the human; later ones go by the
// result of the event before.
TEST_F(SeriesMenu, EventsStartOnTheirGridOrderAndEnterCountsOnlyOnce) {
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "enter"});  // Enter Next Event
    ASSERT_EQ(g_reset.calls, 1);
    EXPECT_EQ(g_reset.kinds[0], kSlotNumberedRobot + 20);
    EXPECT_EQ(g_reset.kinds[2], kSlotNumberedRobot + 22);
    EXPECT_EQ(g_reset.kinds[3], kSlotLocalHuman);
    EXPECT_EQ(g_reset.laps, 2);
    EXPECT_EQ(g_reset.skill, 1);
    EXPECT_EQ(g_series_current, 0);
    EXPECT_EQ(g_series_event, 0);
    EXPECT_EQ(g_tracks.current, 1) << "the event's track";
    // Again while it runs: nothing; Practice always starts.
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "enter"});
    EXPECT_EQ(g_reset.calls, 1);
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "down", "enter"});
    EXPECT_EQ(g_reset.calls, 2);
    // The second event: the last of the first on grid slot 6, the winner last.
    series_reset_run_state();
    g_series.push_back(series(3));
    // Number 21 was fourth, the human third, 20 second and 22 first. Taken from last to first they
    // go on slots 6, 8, 10 and 12.
    completed({{2, 4, 1, 3}});
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "enter"});
    ASSERT_EQ(g_reset.calls, 3);
    EXPECT_EQ(g_reset.kinds[6], kSlotNumberedRobot + 21);
    EXPECT_EQ(g_reset.kinds[8], kSlotLocalHuman);
    EXPECT_EQ(g_reset.kinds[10], kSlotNumberedRobot + 20);
    EXPECT_EQ(g_reset.kinds[12], kSlotNumberedRobot + 22);
    EXPECT_EQ(g_reset.kinds[0], kSlotEmpty);
    EXPECT_EQ(g_series_event, 1);
    // Reset Points, then Enter: the first event's fixed order. The old
    // standings file goes too, so a restart reads no old points back.
    g_series_current = -1;
    // The '@' name in the record leads to this path under the data home. The line stands for
    // results left by an earlier run.
    home.write("Skarvo/cup.series_standings", "2 4 1 3 \n");
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "down", "down", "enter"});
    EXPECT_EQ(g_series[0].completed, 0);
    // Reset Points empties the file but leaves it in place.
    EXPECT_TRUE(home.exists("Skarvo/cup.series_standings"));
    EXPECT_EQ(home.read("Skarvo/cup.series_standings"), "");
    menu_set_screen(kMenuSeriesStandings);
    frames({"down", "enter"});
    EXPECT_EQ(g_reset.kinds[0], kSlotNumberedRobot + 20);
    EXPECT_EQ(g_reset.kinds[3], kSlotLocalHuman);
    // Every event done: nothing starts.
    g_series_current = -1;
    // Three completed of three events leaves no next one, so the start returns 0 and never reaches
    // the reset.
    g_series[0].completed = 3;
    int before = g_reset.calls;
    EXPECT_EQ(menu_series_event_start(0), 0);
    EXPECT_EQ(g_reset.calls, before);
}

TEST(SeriesGrid, TwentyOpponentsUseTheFortySlotOrderWithThePreviousWinnerLast) {
    SeriesRecord s = series(20);
    // Index 20, one past the opponents, is the human, hence the <=.
    for (int k = 0; k <= 20; k++) s.events[0].position[k] = k;  // opponent 0 won, the human last
    s.completed = 1;
    int kinds[kRiderSlots];
    ASSERT_EQ(menu_series_event_kinds(s, kinds), 1);
    EXPECT_EQ(kinds[10], kSlotLocalHuman) << "the last first: the order's first slot";
    EXPECT_EQ(kinds[9], kSlotNumberedRobot + 20 + 19);
    EXPECT_EQ(kinds[20], kSlotNumberedRobot + 20) << "the winner on the 21st slot used";
    // More opponents than the order has slots: the slots after it.
    SeriesRecord big = series(60);
    for (int k = 0; k <= 60; k++) big.events[0].position[k] = k;
    big.completed = 1;
    ASSERT_EQ(menu_series_event_kinds(big, kinds), 1);
    // The 61 riders fill the order's 40 slots from the last finisher on. The other 21 take slots
    // 40 to 60, which puts the winner on 60.
    EXPECT_EQ(kinds[60], kSlotNumberedRobot + 20) << "the winner";
    int riders = 0;
    // Sixty opponents and the human: a smaller count would mean two riders were given the same
    // slot.
    for (int k : kinds) riders += k != kSlotEmpty;
    EXPECT_EQ(riders, 61);
}

}  // namespace

#include "support/gl_frame.h"
#include "world/projection.h"

namespace {

struct SeriesMenuGl : GlGameFrameTest {
    // Set in the constructor, which GoogleTest runs before SetUp, so the size is known before the
    // frame is made.
    SeriesMenuGl() { width = 1024, height = 768; }
};

TEST_F(SeriesMenuGl, TheStandingsScreenShowsTheNextEventAndTheTable) {
    // This fixture is not a MenuLoop, so the test installs the menus and sets the projection and
    // frame size itself, and clears the shared state by hand at the end.
    app_hooks_reset();
    menu_install();
    scene_set_projection(float(width), float(height), 90.0f);
    g_race.frame_width = width, g_race.frame_height = height;
    series_reset_run_state();
    g_series.push_back(series(3));
    SeriesRecord& s = g_series[0];
    const int places[2][4] = {{1, 2, 3, 4}, {2, 1, 3, 4}};
    for (int e = 0; e < 2; e++)
        for (int k = 0; k < 4; k++) s.events[size_t(e)].position[k] = places[e][k] - 1;
    s.completed = 2;
    series_round_ranks(&s);
    g_menu_series_selected = 0;
    // Dark enough that no background pixel passes the threshold of 200 below; 0.3 is about 77 of
    // 255.
    glClearColor(0.2f, 0.3f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    menu_set_screen(kMenuSeriesStandings);
    menu_draw_screen();
    std::vector<uint8_t> px = read_frame("menu_series_standings");
    // White text below the buttons (the bar's line and the table; GL rows from the bottom).
    int lit = 0;
    // Rows 384 to 575 from the bottom, the second quarter of the screen from the top. Asking for
    // both red and blue counts white text but not yellow or other strongly coloured pixels.
    for (int y = height / 2; y < height * 3 / 4; y++)
        for (int x = 0; x < width; x++) lit += at(px, x, y)[0] > 200 && at(px, x, y)[2] > 200;
    EXPECT_GT(lit, 200);
    g_menu = MenuState();
    series_reset_run_state();
    app_hooks_reset();
}

}  // namespace
