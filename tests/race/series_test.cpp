// Points series: the ".series" reader, the standings file, round ranks and
// the recording of an event from the race's order.
#include "race/data_names.h"
#include "race/discovery.h"
#include "race/standings_fixture.h"

#include <climits>

namespace {

const std::vector<TrackEntry> kTracks = {{"rabbithill", "Rabbit Hill"}, {"tracks/dune", "Dune"}};

std::string points(int first, int step, int count = 40) {
    std::string s;
    for (int i = 0; i < count; i++) s += std::to_string(std::max(first - step * i, 0)) + " ";
    return s;
}
// A series text of n opponents numbered 20, 21, ... and the given events.
std::string series_text(const std::string& head, const std::vector<std::string>& events) {
    std::string s = head + "\n" + std::to_string(events.size()) + "\n";
    for (const std::string& e : events) s += e + "\n";
    return s;
}
std::string event(const std::string& name_and_track, bool closes = true) {
    return name_and_track + " 0 3\n" + points(25, 1) + "\n" + (closes ? points(50, 2) : points(0, 0));
}

int read(const std::string& text, SeriesRecord* s) {
    ScanMemory m = scan_memory(text);
    return series_read(scan_source_memory(&m), "cup.series", kTracks, s);
}

TEST(SeriesFile, ReadsNamesNumbersAndEventsAndDropsWhatDoesNotRead) {
    struct Case {
        const char* what;
        std::string text;
        int ok;
        std::string name;
        int skill;
        int opponents;
    } cases[] = {
        {"quoted names", series_text("\"Summer Cup\" 3 Amateur 20 45 81", {event("\"Round 1\" rabbithill")}), 1,
         "Summer Cup", 1, 3},
        {"plain names", series_text("Cup 1 Novice 7", {event("Opener tracks/dune")}), 1, "Cup", 0, 1},
        {"an unknown skill word reads as Expert", series_text("Cup 0 Hard", {event("E rabbithill")}), 1, "Cup", 2, 0},
        {"no events", series_text("Cup 0 Expert", {}), 1, "Cup", 2, 0},
        {"a track that is not installed", series_text("Cup 0 Expert", {event("E tracks/moon")}), 0, "", 0, 0},
        {"159 opponents", series_text("Cup 159 Expert " + points(200, 1, 159), {}), 1, "Cup", 2, 159},
        {"160 opponents", series_text("Cup 160 Expert " + points(200, 1, 160), {}), 0, "", 0, 0},
        {"a negative opponent count", series_text("Cup -1 Expert", {}), 0, "", 0, 0},
        {"fewer numbers than opponents", "Cup 3 Expert 20 21", 0, "", 0, 0},
        {"an event count the file does not hold", "Cup 0 Expert 2\n" + event("E rabbithill"), 0, "", 0, 0},
        {"an event count beyond any series", "Cup 0 Expert 2000000000\n", 0, "", 0, 0},
        {"a negative event count", "Cup 0 Expert -1\n", 0, "", 0, 0},
        {"a truncated points table", "Cup 0 Expert 1\nE rabbithill 0 3 " + points(25, 1, 50), 0, "", 0, 0},
        {"an unclosed quote", "\"Cup 0 Expert 0", 0, "", 0, 0},
        {"nothing", "", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesRecord s;
        ASSERT_EQ(read(c.text, &s), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.skill, c.skill);
        EXPECT_EQ(s.opponents, c.opponents);
        EXPECT_EQ(s.completed, 0);
        EXPECT_EQ(s.standings_file, "@cup.series_standings");
    }
    SeriesRecord s;
    ASSERT_EQ(read(series_text("\"Summer Cup\" 3 Amateur 20 45 81",
                               {event("\"Round 1\" tracks/dune", false), event("\"Round 2\" rabbithill")}),
                   &s),
              1);
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.numbers[2], 81);
    EXPECT_EQ(s.events[0].name, "Round 1");
    EXPECT_EQ(s.events[0].track, 1);
    EXPECT_EQ(s.events[1].track, 0);
    EXPECT_EQ(s.events[1].laps, 3);
    EXPECT_EQ(s.events[1].event_points[39], 0);
    EXPECT_EQ(s.events[1].event_points[1], 24);
    EXPECT_EQ(s.events[1].event_points[40], 0) << "values past the 40 read stay 0";
    EXPECT_FALSE(series_event_closes_round(s.events[0]));
    EXPECT_TRUE(series_event_closes_round(s.events[1]));
    // A name longer than 1023 characters keeps its first 1023.
    ASSERT_EQ(read(series_text("\"" + std::string(1500, 'x') + "\" 0 Expert", {}), &s), 1);
    EXPECT_EQ(s.name.size(), 1023u);
}

// A series of three opponents and three events (the third closes the round).
SeriesRecord three_opponents() {
    SeriesRecord s;
    EXPECT_EQ(read(series_text("Cup 3 Expert 20 45 81", {event("A rabbithill", false), event("B rabbithill", false),
                                                         event("C rabbithill")}),
                   &s),
              1);
    return s;
}

int read_standings(const std::string& text, SeriesRecord* s) {
    ScanMemory m = scan_memory(text);
    series_read_standings(scan_source_memory(&m), s);
    return s->completed;
}

TEST(SeriesStandingsFile, LinesArePositionsPlusOneAndTheFirstBadLineEndsTheReading) {
    struct Case {
        const char* what;
        std::string text;
        int completed;
    } cases[] = {
        {"one event", "2 4 1 3 \n", 1},
        {"every event", "2 4 1 3 \n1 2 3 4 \n4 3 2 1 \n", 3},
        {"more lines than events", "2 4 1 3 \n1 2 3 4 \n4 3 2 1 \n1 2 3 4 \n", 3},
        {"an incomplete line", "2 4 1 3 \n1 2 3\n", 1},
        {"a position 0", "2 4 1 3 \n0 2 3 4 \n", 1},
        {"a position past the riders", "2 4 1 3 \n1 2 3 5 \n", 1},
        {"a word", "2 4 1 x \n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesRecord s = three_opponents();
        EXPECT_EQ(read_standings(c.text, &s), c.completed);
    }
    SeriesRecord s = three_opponents();
    read_standings("2 4 1 3 \n1 2 3 4 \n", &s);
    // Opponent 0 second, opponent 1 fourth, opponent 2 first, the human third.
    EXPECT_EQ(std::vector<int>(s.events[0].position, s.events[0].position + 4), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(series_standings_text(s), "2 4 1 3 \n1 2 3 4 \n");
}

TEST(SeriesRounds, TheRoundClosingEventRanksByRoundPointsAndBreaksTiesByItsOwnOrder) {
    SeriesRecord s = three_opponents();
    // Event points 25, 24, 23, 22 by position. Over the round:
    // opponent 0: 1st, 4th, 3rd = 25 + 22 + 23 = 70; opponent 1: 4th, 1st, 2nd = 22 + 25 + 24 = 71;
    // opponent 2: 2nd, 3rd, 4th = 24 + 23 + 22 = 69; human: 3rd, 2nd, 1st = 23 + 24 + 25 = 72.
    read_standings("1 4 2 3 \n4 1 3 2 \n3 2 4 1 \n", &s);
    series_round_ranks(&s);
    EXPECT_EQ(std::vector<int>(s.events[2].round_rank, s.events[2].round_rank + 4), (std::vector<int>{2, 1, 3, 0}));
    // Three level on points: 10 for the first two places, 5 for the rest.
    for (SeriesEvent& e : s.events)
        for (int p = 0; p < 40; p++) e.event_points[p] = p < 2 ? 10 : 5;
    // Opponents 0, 1 and 2 all make 20, the human 30; in the closing event
    // opponent 2 was second, opponent 1 third, opponent 0 fourth.
    read_standings("1 3 4 2 \n3 1 4 2 \n4 3 2 1 \n", &s);
    series_round_ranks(&s);
    EXPECT_EQ(std::vector<int>(s.events[2].round_rank, s.events[2].round_rank + 4), (std::vector<int>{3, 2, 1, 0}));
    SeriesStandingRow rows[kSeriesRiders];
    ASSERT_EQ(series_standings_rows(s, rows), 4);
    EXPECT_EQ(rows[0].rider, 3);
    EXPECT_EQ(rows[0].points, 50);  // championship points 50, 48, 46, 44 by rank
    EXPECT_EQ(rows[1].rider, 2);
    EXPECT_EQ(rows[2].rider, 1);
    EXPECT_EQ(rows[3].rider, 0);
    EXPECT_EQ(rows[3].points, 44);
    // Points near the int limit (a file may hold any) add up without overflow.
    for (SeriesEvent& e : s.events)
        for (int p = 0; p < 40; p++) e.event_points[p] = p == 0 ? INT_MAX : 0;
    s.events[2].champ_points[0] = s.events[2].champ_points[1] = INT_MAX;
    read_standings("1 2 3 4 \n1 2 3 4 \n2 1 3 4 \n", &s);
    series_round_ranks(&s);
    EXPECT_EQ(std::vector<int>(s.events[2].round_rank, s.events[2].round_rank + 4), (std::vector<int>{0, 1, 2, 3}));
    series_standings_rows(s, rows);
    EXPECT_EQ(rows[0].points, INT_MAX);
}

struct SeriesRecordEvent : StandingsFixture {
    void SetUp() override {
        StandingsFixture::SetUp();
        series_reset_run_state();
        g_series.push_back(three_opponents());
        g_series_current = 0;
        g_series_event = 0;
    }
    void TearDown() override {
        series_reset_run_state();
        StandingsFixture::TearDown();
    }
    std::vector<int> positions(int e) const {
        const SeriesEvent& ev = g_series[0].events[size_t(e)];
        return std::vector<int>(ev.position, ev.position + 4);
    }
};

TEST_F(SeriesRecordEvent, AnAbandonedRaceRecordsTheRobotsOrderAndLeavesTheHumanLast) {
    rider(0, steady(8, 100, 100), "81");
    rider(1, steady(9, 100, 100), "999");  // the human, ahead but not finished
    g_race.control_kind[1] = 0;
    rider(2, steady(7, 100, 100), "20");
    rider(3, steady(3, 100, 100), "12");  // no rider of the series
    race_update_standings();
    ASSERT_EQ(g_results_final, 0);
    series_record_event();
    // Opponent 81 first, 20 second; 45 never rode and the human did not finish: last (3).
    EXPECT_EQ(positions(0), (std::vector<int>{1, 3, 0, 3}));
    EXPECT_EQ(g_series[0].completed, 1);
    EXPECT_EQ(g_series_current, -1);
    EXPECT_EQ(home_file("cup.series_standings"), "2 4 1 4 \n");
    // Recording again does nothing: no series is running.
    series_record_event();
    EXPECT_EQ(g_series[0].completed, 1);
    // Nor an event that is not the next one.
    g_series_current = 0, g_series_event = 0;
    series_record_event();
    EXPECT_EQ(g_series[0].completed, 1);
    EXPECT_EQ(g_series_event, -1);
}

TEST_F(SeriesRecordEvent, TheHumansRowPlacesOnlyTheHumanEvenWithAnOpponentsNumber) {
    rider(0, steady(16, 100, 100), "45");  // the human wears opponent 1's number
    g_race.control_kind[0] = 0;
    rider(1, steady(16, 100, 150), "45");
    rider(2, steady(10, 100, 2000), "20");
    race_update_standings();
    ASSERT_EQ(g_results_final, 1);  // the race end recorded the event
    EXPECT_EQ(positions(0), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(home_file("cup.series_standings"), "3 2 4 1 \n");
    // The standings file read back at the next start.
    SeriesRecord s = three_opponents();
    EXPECT_EQ(read_standings(home_file("cup.series_standings"), &s), 1);
    EXPECT_EQ(std::vector<int>(s.events[0].position, s.events[0].position + 4), positions(0));
}

}  // namespace

namespace {

TEST(SeriesData, TheDefaultDataHoldsAPointsSeriesOnTheDefaultTrack) {
    TempDir home;
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    vfs_reset_for_tests();
    series_reset_run_state();
    // Its standings from an earlier run: the first event done.
    home.write("Skarvo/rabbithill_cup.series_standings", "1 2 3 4 5 6 7 8 9 10 \n");
    series_load_all(discover_series_files(app_data_names()), {{"rabbithill", "Rabbit Hill"}});
    ASSERT_EQ(g_series.size(), 1u);
    const SeriesRecord& s = g_series[0];
    EXPECT_EQ(s.name, "Rabbit Hill Cup");
    EXPECT_EQ(s.opponents, 9);
    EXPECT_EQ(s.skill, 1);
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.completed, 1);
    EXPECT_EQ(s.events[2].minutes, 6);
    EXPECT_TRUE(series_event_closes_round(s.events[1]));
    // Without the track nothing reads.
    series_load_all(discover_series_files(app_data_names()), {{"tracks/other", "Other"}});
    EXPECT_TRUE(g_series.empty());
    series_reset_run_state();
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

}  // namespace
