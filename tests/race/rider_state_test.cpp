// Finishing behind the leader and being off course, judged on synthetic
// stamps and standings.
#include "bike/rider_progress.h"
#include "race/net_client.h"
#include "race/rider_state.h"
#include "race/standings.h"
#include "world/timing_gates.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// F = 4, N = 6, three laps (finish gate 15); riders in slots with stamps only.
struct RiderState : ::testing::Test {
    std::vector<Gate> gates = std::vector<Gate>(1);
    std::vector<int32_t> entries = std::vector<int32_t>(10);
    std::vector<std::unique_ptr<Bike>> riders;

    void SetUp() override {
        g_race.gates = gates.data();
        g_race.gate_count = 1;
        g_race.lap_entries = entries.data();
        g_race.first_lap_count = 4;
        g_race.normal_lap_count = 6;
        g_race.finish_lap = 3;
        g_race.start_tick = 0;
        g_net = NetClientState();
        g_standings_count = 0;
    }
    void TearDown() override {
        for (auto& r : riders) vorn_array_free(&r->gate_ticks);
        riders.clear();
        for (Bike*& b : g_race.bikes) b = nullptr;
        g_race.gates = nullptr;
        g_race.lap_entries = nullptr;
        g_race.gate_count = g_race.first_lap_count = g_race.normal_lap_count = 0;
        g_standings_count = 0;
    }
    // A rider in the next slot, with stamps of ticks (-1: missed); also the
    // next row of the standings.
    Bike* rider(const std::vector<int>& stamps) {
        riders.push_back(std::make_unique<Bike>());
        Bike* b = riders.back().get();
        vorn_array_init(&b->gate_ticks, sizeof(int32_t));
        for (size_t k = 0; k < stamps.size(); k++) race_set_gate_time(b, int(k), stamps[k]);
        b->next_gate = int(stamps.size());
        int slot = int(riders.size()) - 1;
        g_race.bikes[slot] = b;
        g_standings[g_standings_count++] = {slot, b->next_gate, stamps.empty() ? 0 : stamps.back()};
        return b;
    }
};

// Stamps every 100 ticks from 100, one per gate passed.
std::vector<int> steady(int passed, int every = 100, int from = 100) {
    std::vector<int> s;
    for (int p = 0; p < passed; p++) s.push_back(from + every * p);
    return s;
}

TEST_F(RiderState, ARiderFinishesAtItsFirstLapEndAfterTheLeaderFinished) {
    // The leader passed gate 15 at tick 1600.
    Bike* leader = rider(steady(17));
    struct Case {
        int passed;
        int last_lap_end;  // the tick at the gate that ended its latest lap
        int finished;
    } cases[] = {
        {10, 1500, 0},  // one lap down, its lap ended at gate 9 before the leader's finish
        {16, 1700, 1},  // its next lap end, after the leader's finish
        {16, 1600, 1},  // at the same tick
        {14, 1550, 0},  // its latest lap end (gate 9) was earlier
        {2, 1650, 1},   // no lap yet: gate 0 is the reference
    };
    for (const Case& c : cases) {
        std::vector<int> s(size_t(c.passed), 100);
        int reference = c.passed < 4 ? 0 : 3 + 6 * ((c.passed - 4) / 6);
        s[size_t(reference)] = c.last_lap_end;
        Bike* b = rider(s);
        EXPECT_EQ(race_check_finished(b), c.finished) << c.passed << " passed";
        EXPECT_EQ(b->finished, c.finished);
    }
    EXPECT_EQ(race_check_finished(leader), 1) << "the leader itself";
}

TEST_F(RiderState, NoFinishBeforeTheLeaderHasTheFinishGate) {
    std::vector<int> missing = steady(17);
    missing[15] = -1;
    Bike* lead = rider(missing);
    Bike* b = rider(steady(16, 100, 500));  // its gate 15 at tick 2000
    EXPECT_EQ(race_check_finished(b), 0) << "the leader has no stamp at gate 15";
    race_set_gate_time(lead, 15, 1600);
    EXPECT_EQ(race_check_finished(b), 1);
    // A leader of exactly 15 gates has not passed the finish gate.
    TearDown();
    SetUp();
    rider(steady(15));
    EXPECT_EQ(race_check_finished(rider(steady(15, 100, 5000))), 0);
    // A set flag stands on its own.
    Bike* done = rider({});
    done->finished = 1;
    EXPECT_EQ(race_check_finished(done), 1);
    // A course without a normal lap has no laps to finish.
    TearDown();
    SetUp();
    rider(steady(17));
    g_race.normal_lap_count = 0;
    EXPECT_EQ(race_check_finished(rider(steady(16, 100, 5000))), 0);
}

TEST_F(RiderState, OffCourseWhenTheStretchTakesFarLongerThanForTheRidersAhead) {
    // The rider's last gate (position 4) at tick 1280 (10 s); the riders ahead
    // took 10 s or 20 s from position 4 to 5 (1.5 x 10 s + 10 s = 25 s later is overdue).
    std::vector<int> ahead10 = steady(7), ahead20 = steady(7), no_stretch = steady(7);
    ahead10[4] = 0, ahead10[5] = 1280;
    ahead20[4] = 0, ahead20[5] = 2560;
    no_stretch[4] = -1;
    std::vector<int> own = steady(5);
    own[4] = 1280;
    struct Case {
        const char* what;
        std::vector<std::vector<int>> ahead;
        int now;
        int off;
    } cases[] = {
        {"overdue", {ahead10}, 1280 + 25 * 128, 1},
        {"a tick before", {ahead10}, 1280 + 25 * 128 - 1, 0},
        {"judged by the next rider with both stamps", {no_stretch, ahead20}, 1280 + 25 * 128, 0},
        {"... later", {no_stretch, ahead20}, 1280 + 40 * 128, 1},
        {"nobody ahead with the stretch", {no_stretch}, 1280 + 400 * 128, 0},
        {"alone", {}, 1280 + 400 * 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (const auto& a : c.ahead) rider(a);
        Bike* b = rider(own);
        g_race.tick = c.now;
        EXPECT_EQ(race_rider_off_course(b), c.off);
    }
}

TEST_F(RiderState, NeverOffCourseWithinTheBiasOfTheLastGate) {
    // Finished riders count as off course, but not within 10 s of their last gate.
    Bike* leader = rider(steady(17));
    std::vector<int> s = steady(16, 100, 500);
    Bike* b = rider(s);
    b->finished = 1;
    int last = s.back();
    g_race.tick = last + 10 * 128 - 1;
    EXPECT_EQ(race_rider_off_course(b), 0);
    g_race.tick = last + 10 * 128;
    EXPECT_EQ(race_rider_off_course(b), 1);
    // The bias and scale come from the server.
    g_net.off_course_bias = 30;
    EXPECT_EQ(race_rider_off_course(b), 0);
    // Before the first gate the gate drop counts as the last one.
    Bike* starter = rider({});
    g_race.start_tick = 2000;
    g_race.tick = 2000 + 29 * 128;
    EXPECT_EQ(race_rider_off_course(starter), 0);
    EXPECT_EQ(race_rider_off_course(leader), 1) << "finished long ago";
}

}  // namespace
