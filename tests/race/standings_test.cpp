// The standings order, the timed race's laps, the race end, the cut
// penalties with the best-lap rule and the results file.
#include "race/standings_fixture.h"

namespace {

using Standings = StandingsFixture;

std::vector<int> order(const StandingsEntry* rows, int n) {
    std::vector<int> slots;
    for (int i = 0; i < n; i++) slots.push_back(rows[i].slot);
    return slots;
}

// The rows sort on three keys, each used only when the one before it ties. Stamps {100, 200, -1}
// and {100, 200, 300} both count three gates, so the last ticks decide, and -1 sorts ahead of 300
// like any smaller number.
TEST_F(Standings, RowsAreOrderedByGatesThenLastTickThenSlot) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> stamps;  // by slot, {} = no bike
        std::vector<int> order;
    } cases[] = {
        {"more gates first", {steady(3), steady(5), steady(4)}, {1, 2, 0}},
        {"the earlier last gate", {steady(5, 100, 200), steady(5, 100, 100)}, {1, 0}},
        {"a tie decided by slot", {{}, steady(5), {}, steady(5)}, {1, 3}},
        {"nobody passed a gate: by slot, tick 0", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {1}, {}}, {9}},
        {"a missed last stamp counts as given", {{100, 200, -1}, {100, 200, 300}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The race state is global and SetUp does not empty the bike slots, so TearDown must run
        // first or riders of the previous case would still be ranked in this one.
        TearDown();
        SetUp();
        for (size_t s = 0; s < c.stamps.size(); s++)
            if (!c.stamps[s].empty()) rider(int(s), c.stamps[s]);
        race_update_standings();
        EXPECT_EQ(order(g_standings, g_standings_count), c.order);
        // Three laps take 4 + 6 x 2 = 16 gates and nobody here has more than five, so the race has
        // to stay open.
        EXPECT_EQ(g_results_final, 0);
    }
}

TEST_F(Standings, ATimedRaceFixesTheHalfRaceAndTheFinishLapFromTheLeader) {
    // 10 minutes and 1 lap; the leader has 7 laps completed (F + 6 N gates).
    g_race.time_limit = 10 * 60 * 128;
    g_race.laps = 1;
    // A lap number nobody reaches, so the checks below can tell the moment each value is replaced.
    g_race.half_race_lap = g_race.finish_lap = 1000000;
    rider(0, steady(40, 100, 100));
    rider(1, steady(22, 100, 150));
    // One tick before half time nothing may change; the limit is 76800 ticks, so the half falls at
    // 38400.
    g_race.tick = g_race.time_limit / 2 - 1;
    race_update_standings();
    EXPECT_EQ(g_race.half_race_lap, 1000000);
    g_race.tick = g_race.time_limit / 2;
    race_update_standings();
    // Seven laps completed plus the one under way gives 8.
    EXPECT_EQ(g_race.half_race_lap, 8);
    EXPECT_EQ(g_race.finish_lap, 1000000);
    g_race.tick = g_race.time_limit;
    race_update_standings();
    // The lap under way, 8, plus the one extra lap from g_race.laps gives 9.
    EXPECT_EQ(g_race.finish_lap, 9);
    // The lap under way when the time ran out ends at gate 3 + 6 x 7 = 45: a
    // stamp there before the limit (a late update) adds one more lap.
    race_set_gate_time(g_race.bikes[0], 45, 1000);
    race_update_standings();
    EXPECT_EQ(g_race.finish_lap, 10);
    race_update_standings();
    EXPECT_EQ(g_race.finish_lap, 10) << "its stamp is not at the new lap's end";
    EXPECT_EQ(g_results_final, 0);
}

// For each stretch around missed gates the penalty is the others' average time plus 128 ticks,
// less the rider's own time, and never below 0. With stamps 100 and 144 the rider took 44, so 300
// + 128 - 44 = 384.
TEST_F(Standings, CutPenaltiesChargeWhatTheSkippedStretchSavedOverTheOthersPlusOneSecond) {
    // The others take 300 ticks from gate 0 to gate 3 (and 600 for a lap).
    struct Case {
        const char* what;
        std::vector<int> own;
        int penalty;
    } cases[] = {
        {"no gate missed", steady(10), 0},
        {"two gates skipped, 3 s faster than 300 + 128", {100, -1, -1, 144}, 384},
        {"slower than the others plus 1 s", {100, -1, -1, 600}, 0},
        {"the first gate missed: from the gate drop", {-1, 200, 300, 400}, 250 + 128 - 200},
        {"a stretch of a later lap, averaged over the laps ridden", {100, 200, 300, 400, 500, -1, 600}, 328 - 100},
        {"two cuts add", {100, -1, -1, 144, 244, -1, 254}, 384 + 328 - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rider(0, steady(16));
        // Starting 100 ticks later leaves every stretch as long as the first rider's but moves the
        // times from the gate drop: gate 1 falls at 200 and 300, hence the average of 250 in the
        // table.
        rider(1, steady(16, 100, 200));
        Bike* b = rider(2, c.own);
        race_update_standings();
        EXPECT_EQ(race_cut_penalty(b), c.penalty);
    }
    TearDown();
    SetUp();
    // With no other rider there is no average to compare with, and a fixed 7680 ticks, 60 s at 128
    // a second, stands in for it.
    Bike* alone = rider(0, {100, -1, -1, 200});
    race_update_standings();
    EXPECT_EQ(race_avg_others_time(0, 3), 7680) << "nobody has the stretch";
    EXPECT_EQ(race_cut_penalty(alone), 7680 + 128 - 100);
}

// Laps of the given ticks from gate 3 on (lap 1 ends at tick 1000).
std::vector<int> laps_of(const std::vector<int>& laps) {
    // The first lap has four gates, the later ones six. Five gaps of 100 and a last one of t - 500
    // make a lap of exactly t, so t must be above 500 for the stamps to rise.
    std::vector<int> s = {250, 500, 750, 1000};
    for (int t : laps)
        for (int k = 1; k <= 6; k++) s.push_back(s.back() + (k == 6 ? t - 500 : 100));
    return s;
}

// Each whole best-lap time in the penalty takes six gates off the row and the remainder goes on
// its tick. A 10 s best lap would turn 70 s into seven laps, but ten gates allow only one before
// the first lap's four are reached, so 60 s stay as ticks.
TEST_F(Standings, APenaltyCostsALapPerBestLapTimeAndTheRestAddsToTheTick) {
    const int sec = 128;
    struct Case {
        const char* what;
        std::vector<int> stamps;
        int penalty;
        int best;
        int gates_off;
        int ticks_on;
    } cases[] = {
        {"70 s with a best lap of 30 s: two laps and 10 s", laps_of({40 * sec, 30 * sec, 35 * sec}), 70 * sec, 3, 12,
         10 * sec},
        {"the earliest of equal best laps", laps_of({30 * sec, 30 * sec, 31 * sec}), 29 * sec, 2, 0, 29 * sec},
        {"one lap: best lap 0, no conversion", laps_of({}), 70 * sec, 0, 0, 70 * sec},
        {"never below the first lap's gates", laps_of({10 * sec}), 70 * sec, 2, 6, 60 * sec},
        {"a best lap without a time (missed stamps) converts nothing", {}, 70 * sec, 2, 0, 70 * sec},
    };
    cases[4].stamps = laps_of({30 * sec});
    // Index 9 is the gate that ends lap 2, so that lap is still the best one but has no time to
    // divide by.
    cases[4].stamps[9] = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Bike* b = rider(0, c.stamps);
        EXPECT_EQ(race_best_lap(b), c.best);
        // The tick of 5000 is an arbitrary base; the checks look only at what the penalty changes
        // in the row, with the bike's own gate count as the reference.
        StandingsEntry row{0, race_gates_passed(b), 5000};
        race_penalise_row(&row, b, c.penalty);
        EXPECT_EQ(race_gates_passed(b) - row.gates, c.gates_off);
        EXPECT_EQ(row.last_tick - 5000, c.ticks_on);
    }
}

// Three finishers: "20" wins; "5" cut the first lap (2778 ticks added) and
// comes second on gates; "7" finished a lap down.
struct ThreeFinishers : StandingsFixture {
    // The cut from gate 0 to gate 3 took "5" 500 ticks, against 3000 and 3300 for the others: 3150
    // + 128 - 500 = 2778. That is less than its best lap of 5400, so no lap is lost.
    void ride() {
        rider(0, {1000, 2000, 3000, 4000, 4800, 5600, 6400, 7200, 8000, 8800, 9500, 10200, 10900, 11600, 12300, 13000},
              "20", "crf250(2008)");
        rider(1, {1100, 2200, 3300, 4400, 6000, 7500, 9000, 10500, 12000, 13500}, "7", "yz125(2004)");
        rider(2, {1000, -1, -1, 1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500, 9500, 10500, 11500, 12200, 12900}, "5",
              "kx250(2005)");
    }
};

// Times are ticks / 128. The table cuts off after three decimals while the gate lists round: 13500
// ticks show as 1:45.468 above and 105.469 below. The total of "5" includes its penalty, but its
// gate list keeps the raw stamps, with -1 for missed gates.
constexpr char kGolden[] =
    "Time=0.00|Laps=3|Track=rabbithill|Date=1700000000\r\n"
    " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
    "  20 | crf250(2008) |    3 |   1:41.562 |    3 |   0:32.812\r\n"
    "   5 |  kx250(2005) |    3 |   2:02.484 |    3 |   0:42.187\r\n"
    "   7 |  yz125(2004) |    2 |   1:45.468 |    2 |   1:11.093\r\n"
    "\r\n16\r\n"
    "   7.812   15.625   23.438   31.250\r\n"
    "  37.500   43.750   50.000   56.250   62.500   68.750\r\n"
    "  74.219   79.688   85.156   90.625   96.094  101.562\r\n"
    "\r\n16\r\n"
    "   7.812       -1       -1   11.719\r\n"
    "  19.531   27.344   35.156   42.969   50.781   58.594\r\n"
    "  66.406   74.219   82.031   89.844   95.312  100.781\r\n"
    "\r\n10\r\n"
    "   8.594   17.188   25.781   34.375\r\n"
    "  46.875   58.594   70.312   82.031   93.750  105.469\r\n";

TEST_F(ThreeFinishers, TheRaceEndsWhenEveryRiderIsDoneAndTheResultsFileListsTheFinalOrder) {
    ride();
    race_update_standings();
    // The live standings carry no penalty: slots 2 and 0 both have 16 gates, and 12900 beats
    // 13000. In the final results 12900 + 2778 = 15678 puts slot 2 behind slot 0.
    EXPECT_EQ(order(g_standings, g_standings_count), (std::vector<int>{2, 0, 1}));
    ASSERT_EQ(g_results_final, 1);
    ASSERT_EQ(order(g_results, g_results_count), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(g_results[1].last_tick, 12900 + 2778);
    EXPECT_EQ(race_results_text(1700000000), kGolden);
    // The file holds the same text with the day's date.
    std::string file = home_file("results.txt");
    ASSERT_FALSE(file.empty());
    size_t eol = file.find("\r\n");
    // Only the first line holds the date, so everything after it must match exactly.
    EXPECT_EQ(file.substr(eol), std::string(kGolden).substr(std::string(kGolden).find("\r\n")));
    // Forty characters reach through "Date=" and the first digit of the date.
    EXPECT_EQ(file.substr(0, 40), std::string(kGolden).substr(0, 40));
    EXPECT_FALSE(home.exists("Skarvo/results.txt.tmp"));
    // Final: the standings stand still.
    race_set_gate_time(g_race.bikes[1], 10, 14000);
    g_race.bikes[1]->next_gate = 11;
    race_update_standings();
    EXPECT_EQ(g_standings[2].gates, 10);
}

TEST_F(ThreeFinishers, NoResultsWhileARiderIsStillOut) {
    ride();
    // "7" has not yet ended a lap after the leader's finish.
    g_race.bikes[1]->next_gate = 9;
    g_race.bikes[1]->gate_ticks.count = 9;
    race_update_standings();
    EXPECT_EQ(g_results_final, 0);
    EXPECT_FALSE(home.exists("Skarvo/results.txt"));
    // Online, a remote rider whose state has stopped coming counts as done.
    g_race_control.online = 1;
    // Slot 0 is the local rider, which makes the unfinished "7" in slot 1 a remote one, and the
    // fresh g_net holds no state received from it.
    g_net.own_slot = 0;
    race_update_standings();
    EXPECT_EQ(g_results_final, 1);
    EXPECT_TRUE(home.exists("Skarvo/results.txt"));
}

}  // namespace
