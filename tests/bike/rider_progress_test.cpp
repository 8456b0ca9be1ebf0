// Gate stamps, laps and lap times of a rider, on synthetic stamps.
#include "bike/rider_progress.h"
#include "world/timing_gates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A course of F first-lap and N normal-lap entries (the entries themselves
// do not matter here) and a bike record with stamps only.
struct Progress : ::testing::Test {
    std::vector<Gate> gates = std::vector<Gate>(1);
    std::vector<int32_t> entries;
    std::unique_ptr<Bike> bike = std::make_unique<Bike>();
    Bike* b = bike.get();

    void SetUp() override {
        course(4, 6);
        vorn_array_init(&b->gate_ticks, sizeof(int32_t));
        g_race.start_tick = 1000;
        g_race.finish_lap = 3;
    }
    void TearDown() override {
        vorn_array_free(&b->gate_ticks);
        g_race.gates = nullptr;
        g_race.lap_entries = nullptr;
        g_race.gate_count = g_race.first_lap_count = g_race.normal_lap_count = 0;
    }
    void course(int f, int n) {
        entries.assign(size_t(f + n), 0);
        g_race.gates = gates.data();
        g_race.gate_count = 1;
        g_race.lap_entries = entries.data();
        g_race.first_lap_count = f;
        g_race.normal_lap_count = n;
    }
    // Gates 0..passed-1 stamped 1000 + 100 (p + 1), except the missed ones.
    void ride(int passed, std::vector<int> missed = {}) {
        race_rewind_progress(b, 0);
        for (int p = 0; p < passed; p++) race_set_gate_time(b, p, 1100 + 100 * p);
        for (int p : missed) race_set_gate_time(b, p, -1);
        b->next_gate = passed;
    }
};

TEST_F(Progress, LapsAndPlacesInTheLapFollowTheGatesPassed) {
    const int cases[][3] = {
        // gates passed, laps completed, place in lap
        {0, 0, 0}, {3, 0, 3}, {4, 1, 1}, {9, 1, 6}, {10, 2, 1}, {15, 2, 6}, {16, 3, 1},
    };
    for (auto& c : cases) {
        ride(c[0]);
        EXPECT_EQ(race_gates_passed(b), c[0]);
        EXPECT_EQ(race_laps_completed(b), c[1]) << c[0];
        EXPECT_EQ(race_gate_in_lap(b), c[2]) << c[0];
    }
    // The finish gate of L = 3 with F = 4, N = 6 is 15.
    EXPECT_EQ(race_finish_gate(), 15);
    g_race.finish_lap = 1;
    EXPECT_EQ(race_finish_gate(), 3);
    g_race.finish_lap = 0;
    EXPECT_EQ(race_finish_gate(), 0);
    g_race.finish_lap = 1000000;  // a race against the clock
    EXPECT_EQ(race_finish_gate(), 4 + 999999 * 6 - 1);
    for (int p : {3, 9, 15, 21}) EXPECT_TRUE(race_position_ends_lap(p)) << p;
    for (int p : {0, 2, 4, 8, 10, -1}) EXPECT_FALSE(race_position_ends_lap(p)) << p;
}

TEST_F(Progress, LapTimesRunFromLapEndToLapEnd) {
    struct Case {
        int passed;
        std::vector<int> missed;
        int lap;
        float seconds;
    } cases[] = {
        {16, {}, 1, 400 / 128.0f},  // from the gate drop (tick 1000) to stamp 3 (1400), not from tick 0
        {16, {}, 2, 600 / 128.0f},  // stamp 3 to stamp 9
        {16, {}, 3, 600 / 128.0f},
        {16, {5}, 2, 600 / 128.0f},  // a gate skipped inside the lap
        {16, {9}, 2, 0},             // a lap end missing
        {16, {3}, 1, 0},
        {12, {}, -1, 600 / 128.0f},  // the last completed lap: lap 2
        {16, {}, -1, 600 / 128.0f},
        {16, {}, 0, 0},
        {16, {}, 4, 0},               // not completed
        {3, {}, -1, 0},               // no lap completed yet
        {3, {}, 1, 0},
    };
    for (const Case& c : cases) {
        ride(c.passed, c.missed);
        EXPECT_FLOAT_EQ(race_lap_time(b, c.lap), c.seconds) << c.passed << " passed, lap " << c.lap;
    }
    // Without gates there are no laps.
    ride(16);
    g_race.gate_count = 0;
    EXPECT_EQ(race_laps_completed(b), 0);
    EXPECT_EQ(race_lap_time(b, 1), 0);
    EXPECT_EQ(race_gate_in_lap(b), 0);
}

TEST_F(Progress, StampsGrowWithMissedGatesAndStayBounded) {
    race_set_gate_time(b, 5, 700);
    ASSERT_EQ(b->gate_ticks.count, 6);
    for (int k = 0; k < 5; k++) EXPECT_EQ(race_get_gate_time(b, k), -1);
    EXPECT_EQ(race_get_gate_time(b, 5), 700);
    EXPECT_EQ(race_get_gate_time(b, 6), -1);
    EXPECT_EQ(race_get_gate_time(b, -1), -1);
    race_set_gate_time(b, -2, 800);
    // A gate position from the network far beyond any race is not stored.
    race_set_gate_time(b, kMaxGateStamps, 900);
    race_set_gate_time(b, 2000000000, 900);
    EXPECT_EQ(b->gate_ticks.count, 6);
    race_set_gate_time(b, kMaxGateStamps - 1, 900);
    EXPECT_EQ(b->gate_ticks.count, kMaxGateStamps);
    EXPECT_EQ(race_get_gate_time(b, kMaxGateStamps - 1), 900);
}

TEST_F(Progress, RewindingClearsTheFinishOnlyWhenGatesAreTakenBack) {
    struct Case {
        int to, gates_passed, stamps;
        bool finished;
    } cases[] = {
        {10, 10, 10, true},  // the same count keeps the flag
        {11, 11, 10, true},
        {9, 9, 9, false},
        {0, 0, 0, false},
        {-5, 0, 0, false},
        {2000000000, kMaxGateStamps, 10, true},
    };
    for (const Case& c : cases) {
        ride(10);
        b->finished = 1;
        b->mishap = 2;
        race_rewind_progress(b, c.to);
        EXPECT_EQ(race_gates_passed(b), c.gates_passed) << c.to;
        EXPECT_EQ(b->gate_ticks.count, c.stamps) << c.to;
        EXPECT_EQ(bool(b->finished), c.finished) << c.to;
        EXPECT_EQ(b->mishap, 0);
    }
}

TEST_F(Progress, MishapShowsUntilTheFinish) {
    const int cases[][3] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {1, 1, 0}};
    for (auto& c : cases) {
        b->mishap = c[0];
        b->finished = c[1];
        EXPECT_EQ(race_rider_in_mishap(b), c[2]) << c[0] << " " << c[1];
    }
}

TEST(SegmentCrosses, OppositeSidesOfTheLineInTheGroundPlane) {
    const Vec3f p = {0, 0, 0}, q = {10, 0, 0};
    struct Case {
        Vec3f a, b;
        int crosses;
    } cases[] = {
        {{5, 0, 1}, {5, 0, -1}, 1},
        {{5, 0, 1}, {5, 0, 2}, 0},
        {{-50, 0, -1}, {-60, 0, -2}, 0},
        {{5, 0, 0}, {5, 0, -1}, 1},  // on the line: the non-negative side
        {{5, 0, 0}, {5, 0, 1}, 0},
        {{5, 100, 1}, {5, -100, 2}, 0},  // height plays no part
        {{50, 0, 1}, {50, 0, -1}, 1},    // the line, not the segment
    };
    for (const Case& c : cases)
        EXPECT_EQ(race_segment_crosses(p, q, c.a, c.b), c.crosses) << c.a.x << "," << c.a.z << " " << c.b.x << "," << c.b.z;
}

}  // namespace
