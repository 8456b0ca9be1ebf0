// The texts and numbers of the HUD and the overlay, from synthetic standings.
#include "race/standings_fixture.h"
#include "ui/hud_info.h"
#include "ui/hud_text.h"

#include "engine/settings.h"
#include "race/app_hooks.h"
#include "race/frame_timing.h"
#include "race/net_client.h"

namespace {

using HudText = StandingsFixture;

// Plain number helpers, checked without any standings. Times are in ticks, 128 to the second, so
// ten minutes are 10 * 60 * 128 ticks.
TEST(HudNumbers, RaceLengthAndNeedle) {
    EXPECT_EQ(hud_race_length_text(0, 5), "5 laps");
    EXPECT_EQ(hud_race_length_text(10 * 60 * 128, 0), "10 minutes");
    // The 3000 extra ticks are 23.4 seconds; the text counts whole minutes and drops them.
    EXPECT_EQ(hud_race_length_text(10 * 60 * 128 + 3000, 2), "10 minutes + 2 laps");
    EXPECT_FLOAT_EQ(hud_needle_degrees(0), -135);
    // The scale is linear, with 16000 spread over 270 degrees, so half of it lands on 0.
    EXPECT_FLOAT_EQ(hud_needle_degrees(8000), 0);
    EXPECT_FLOAT_EQ(hud_needle_degrees(16000), 135);
    EXPECT_EQ(hud_tenths_text(128 * 75 + 64), "1:15.5");
    // One tick is 7.8125 ms and shows as 007: the text cuts the rest off instead of rounding to
    // 008.
    EXPECT_EQ(hud_millis_text(128 * 75 + 1), "1:15.007");
}

// A gap is taken at the last gate passed by the rider behind. The leader has nobody ahead, so row
// 0 is measured against row 1 and comes out positive; the rows behind come out negative.
TEST_F(HudText, GapsAgainstTheRiderAhead) {
    rider(0, steady(6, 100, 100), "10");  // leader: gate 5 at 600
    rider(1, steady(6, 100, 228), "11");  // gate 5 at 728: 1 s behind
    rider(2, steady(4, 100, 500), "12");  // two gates down: gate 3 at 800 against 400
    race_update_standings();
    // Row 2 is compared with row 1, not with the leader: rider 1 passed gate 3 at 528 and rider 2
    // at 800, which makes -272 ticks.
    struct Case {
        int row, gap;
    } cases[] = {{0, 128}, {1, -128}, {2, 528 - 800}};
    for (const Case& c : cases) EXPECT_EQ(hud_gap_ticks(g_standings, g_standings_count, c.row), c.gap) << c.row;
    EXPECT_EQ(hud_pitboard_text(0).gap, "+1.0 ");
    EXPECT_EQ(hud_pitboard_text(1).gap, "-1.0 ");
    // A rider who passed no gate has no gap.
    rider(3, {}, "13");
    race_update_standings();
    EXPECT_EQ(hud_gap_ticks(g_standings, g_standings_count, 3), 0);
    // Alone: a plus sign and 0.0.
    TearDown();
    // A fresh fixture within the test, so that the four riders above no longer count as rivals.
    SetUp();
    rider(0, steady(6), "10");
    race_update_standings();
    EXPECT_EQ(hud_pitboard_text(0).gap, "+0.0 ");
}

// A lap is six gates, and 4, 10 and 16 gates passed complete one, two and three laps. The opening
// lap yields no lap time; each later one takes 6 * 100 = 600 ticks, 4.6875 seconds, cut to 4.6.
TEST_F(HudText, ThePitboardShowsLapPlaceAndLapTimesOnceThereAreTwoLaps) {
    struct Case {
        const char* what;
        int passed;
        const char* place;
        const char* last;
        const char* best;
    } cases[] = {
        {"one lap completed", 4, "L2 P1", "", ""},
        {"two laps", 10, "L3 P1", "Last - 0:04.6 ", "Best - 0:04.6"},
        {"three laps", 16, "L4 P1", "Last - 0:04.6 ", "Best - 0:04.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rider(0, steady(c.passed, 100, 100), "42");
        race_update_standings();
        PitboardText p = hud_pitboard_text(0);
        EXPECT_EQ(p.number, "42");
        EXPECT_EQ(p.place, c.place);
        EXPECT_EQ(p.last, c.last);
        EXPECT_EQ(p.best, c.best);
    }
    // A rider the standings do not list yet shows place 0.
    g_standings_count = 0;
    // The lap still follows from the sixteen gates left by the last case, while the place needs an
    // entry in the standings.
    EXPECT_EQ(hud_pitboard_text(0).place, "L4 P0");
    EXPECT_EQ(hud_pitboard_text(7).number, "") << "no bike in the slot";
}

// The limit of three seconds is inclusive, while a rider who passed in the very same tick is not
// named.
TEST_F(HudText, TheLappingBarNamesRidersALapAheadWithinThreeSeconds) {
    // The viewed rider (slot 2) passed gate 6 at tick 1000; a rider a lap
    // ahead passes the same gate a lap later (position 12) E seconds after.
    struct Case {
        int seconds_after;  // in tenths
        const char* text;
    } cases[] = {{25, " 7 (2.5) "}, {30, " 7 (3.0) "}, {31, ""}, {0, ""}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        std::vector<int> lead = steady(13, 10, 100);
        // Whole-number conversion from tenths to ticks: 25 gives 320, 30 gives 384, which is the
        // limit itself, and 31 gives 396, just past it.
        lead[12] = 1000 + c.seconds_after * 128 / 10;
        rider(0, lead, "7");
        std::vector<int> own = steady(7, 100, 400);
        own[6] = 1000;
        rider(2, own, "8");
        race_update_standings();
        EXPECT_EQ(hud_lapping_text(2), c.text) << c.seconds_after;
    }
}

TEST_F(HudText, TheResultsTableWaitsForTheLeaderAndListsEveryoneWhenFinal) {
    // Sixteen gates finish this race; with twelve, slot 1 is still riding, so the results stay
    // unofficial.
    rider(0, steady(16, 100, 100), "20");
    rider(1, steady(12, 100, 150), "21");
    race_update_standings();
    ResultsTable t = hud_results_table(0);
    EXPECT_TRUE(t.shown);
    EXPECT_FALSE(t.final);
    EXPECT_EQ(t.title, "Unofficial Results");
    ASSERT_EQ(t.rows.size(), 1u) << "only finished riders before the end";
    EXPECT_EQ(t.rows[0].lap, "L3");
    EXPECT_EQ(t.rows[0].gap, "  0.000");
    // Laps two and three both take 600 ticks, 4.6875 seconds cut to 4.687. On such a tie the
    // earlier lap is named as the best.
    EXPECT_EQ(t.rows[0].best, "0:04.687");
    EXPECT_EQ(t.rows[0].best_lap, "(2)");
    EXPECT_TRUE(t.rows[0].viewed);
    // Before the leader finished: nothing.
    TearDown();
    SetUp();
    // One gate short of the finish.
    rider(0, steady(15, 100, 100), "20");
    race_update_standings();
    EXPECT_FALSE(hud_results_table(0).shown);
    // Final, with a rider who cut the first lap.
    TearDown();
    SetUp();
    rider(0, steady(16, 100, 100), "20");
    // -1 marks a gate not passed. This rider gets from gate 0 to gate 3 in 50 ticks where the
    // winner needs 300, then passes all the later gates, so both riders have finished.
    rider(1, {100, -1, -1, 150, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500}, "5");
    race_update_standings();
    ASSERT_EQ(g_results_final, 1);
    t = hud_results_table(1);
    EXPECT_EQ(t.title, "Final Results");
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[1].number, "  5");
    EXPECT_TRUE(t.rows[1].viewed);
    EXPECT_EQ(t.total, "Total Race Time: 0:12.500");
    // 300 + 128 - 50 ticks added: after the winner by 1500 + 378 - 1600 ticks.
    EXPECT_EQ(t.rows[1].gap, "  2.172");
    ASSERT_EQ(t.penalties.size(), 1u);
    EXPECT_EQ(t.penalties[0], "  5 penalized 2.95 seconds for cutting track");
}

TEST(HudInfoLines, FramesPerSecondTimeAndTheirGuards) {
    app_hooks_reset();
    g_frame_stats = FrameStats();
    EXPECT_TRUE(hud_info_lines().empty()) << "nothing asked for";
    setting_set_number(setting_find("draw_fps"), 1);
    setting_set_number(setting_find("draw_time"), 1);
    // The clock runs from start_tick, so the 200 cancels out and 128 * 65 ticks remain, 65
    // seconds.
    g_race.tick = 128 * 65 + 200, g_race.start_tick = 200;
    EXPECT_EQ(hud_info_lines(), (std::vector<std::string>{"FPS - 0", "Time - 1:05.0 "})) << "no frame measured yet";
    g_frame_stats.longest_since_overlay = 0.03125;
    // The rate is one over the longest frame since the last draw, 1 / 0.03125 = 32. Building the
    // lines clears that measurement, so the order of these calls matters.
    EXPECT_EQ(hud_info_lines()[0], "FPS - 32");
    EXPECT_EQ(hud_info_lines()[0], "FPS - 0") << "reset by every draw";
    g_frame_stats.longest_since_overlay = 1e-300;
    // 1 / 1e-300 is far more than an int can hold; the rate stops at a million.
    EXPECT_EQ(hud_info_lines()[0], "FPS - 1000000");
    // Tick 0 lies 200 ticks before start_tick, yet the time stays at zero instead of going
    // negative.
    g_race.tick = 0;
    EXPECT_EQ(hud_info_lines()[1], "Time - 0:00.0 ") << "before the gate drop";
    app_hooks_reset();
    g_race.start_tick = 0;
}

// The line needs an open socket, an own slot below kRiderSlots and the draw_ping setting together;
// the first three cases each lack one of them.
TEST(HudInfoLines, ThePingLineShowsOnlineWithASlotOnly) {
    app_hooks_reset();
    g_frame_stats = FrameStats();
    net_reset();
    g_net.slots = std::make_unique<NetSlot[]>(kRiderSlots);
    g_net.slots[2].ping = 64;
    g_race.tick = 1000;
    struct Case {
        bool socket;
        int slot, draw_ping, estimated;
        const char* line;  // "" for none
    } cases[] = {
        {false, 2, 1, 1128, ""},
        {true, kRiderSlots, 1, 1128, ""},
        {true, 2, 0, 1128, ""},
        {true, 2, 1, 1128, "Ping - 500ms (1000ms offset)"},
        {true, 2, 1, 968, "Ping - 500ms (-250ms offset)"},
    };
    for (const Case& c : cases) {
        g_net.socket = c.socket ? 5 : -1;  // only looked at, never used
        g_net.own_slot = c.slot;
        // The offset is this estimate less the local tick of 1000: 1128 is 128 ticks ahead, 1000
        // ms, and 968 is 32 ticks behind, -250 ms.
        g_net.estimated_server_tick = c.estimated;
        setting_set_number(setting_find("draw_ping"), c.draw_ping);
        std::vector<std::string> lines = hud_info_lines();
        if (c.line[0]) {
            ASSERT_EQ(lines.size(), 1u) << c.line;
            EXPECT_EQ(lines[0], c.line);
        } else {
            EXPECT_TRUE(lines.empty()) << c.socket << " " << c.slot << " " << c.draw_ping;
        }
    }
    // The made-up descriptor goes first, so that nothing later takes it for an open socket.
    g_net.socket = -1;
    net_reset();
    app_hooks_reset();
    g_race.tick = 0;
}

}  // namespace
