// Gate passing, line recording and the offers to the line store, with a bike
// moved round the eight-gate ring by hand.
#include "ring_fixture.h"

namespace {

using GatesAndLines = RingFixture;

// Positions 0..3 of the first lap are gates 4 5 6 7, then every lap 0..7:
// switch points at positions 0 2 3 4 5 7 8 10 11 12 13 15 ...
TEST_F(GatesAndLines, ARideRoundStampsEveryGateAndOffersEachFinishedSegment) {
    ride_past_gate(4 + 14, 0.1);
    std::vector<int> want;
    for (int p = 0; p <= 14; p++) want.push_back(ring_pass_tick(p));
    EXPECT_EQ(stamps(), want);
    EXPECT_EQ(race_gates_passed(b), 15);
    EXPECT_EQ(g_standings_rebuilds, 15) << "after every gate";
    EXPECT_EQ(race_laps_completed(b), 2);
    EXPECT_FALSE(b->finished);

    // Segment 0 runs from the start (tick 0) to position 0, segment 1 to position 2:
    // its line took 33 ticks to its end and 161 to the next segment's end.
    const LineSlot& first = group(0)[0];
    EXPECT_EQ(first.count, 2) << "recorded at ticks 0 and 32";
    EXPECT_EQ(first.middle_time, 33);
    EXPECT_EQ(first.end_time, 161);
    EXPECT_EQ(first.id, 1);
    EXPECT_FLOAT_EQ(first.points[1].x, float(kRingRadius * std::cos(ring_gate_angle(4) - 0.5 * kRingStep - kWheelLead)));
    EXPECT_GT(first.points[1].speed, 150) << "on the ground";
    // Segment 1 (positions 0..2) has four points and times of 128 and 192 ticks.
    EXPECT_EQ(group(1)[0].count, 4);
    EXPECT_EQ(group(1)[0].middle_time, 128);
    EXPECT_EQ(group(1)[0].end_time, 192);
    EXPECT_EQ(log_count("auto pilot: evicting 1 (times: 7812.50 7812.50 tested (0 0): 0.00 0.00 repl: 1.000000 "
                        "1.500000)\n"),
              1);
    // Segments 0..8 are groups 0..8; segment 9 (positions 11..12) shares group 3
    // with segment 3 (positions 3..4), 512 ticks earlier: the same points.
    for (int g = 0; g < 9; g++) EXPECT_EQ(lines_in(g), 1) << "group " << g;
    EXPECT_EQ(log_count("auto pilot: 3 rejected (duplicate)\n"), 1);
    EXPECT_EQ(log_count("auto pilot: evicting "), 9);
    EXPECT_EQ(g_race.line_id_counter, 9);
}

TEST_F(GatesAndLines, TheRaceEndsForTheBikeAtTheLapThatReachesTheFinishLap) {
    struct Case {
        int finish_lap, leader_gates;
        int finish_position;  // the gate position whose pass finishes the bike
    } cases[] = {
        {3, -1, 19},  // 4 + 8 + 8 gates
        {1, -1, 3},
        {3, 20, 3},   // the leader has passed the finish gate (position 19): the next lap end
        {3, 19, 19},  // ... and not yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finish_lap * 100 + c.leader_gates);
        TearDown();
        SetUp();
        g_race.finish_lap = c.finish_lap;
        g_fake_leader_gates = c.leader_gates;
        while (!b->finished && g_race.tick < 3000) tick();
        EXPECT_EQ(race_gates_passed(b), c.finish_position + 1);
        EXPECT_EQ(g_race.tick, ring_pass_tick(c.finish_position) + 1);
        // Finished, the bike passes no further gates and records nothing.
        int points = b->recorded_line.count + b->previous_line.count;
        ride(300);
        EXPECT_EQ(race_gates_passed(b), c.finish_position + 1);
        EXPECT_EQ(b->recorded_line.count + b->previous_line.count, points);
    }
}

// Wide round gate 1 (position 5) and on through gate 2 (position 6, no switch
// point): the gate after next.
void skip_gate_1(RingFixture& f) {
    f.ride_past_gate(8 + 1, -0.3);
    f.radius = 125;
    f.ride_past_gate(8 + 1, 0.3);
    f.radius = kRingRadius;
    f.ride_past_gate(8 + 2, 0.05);
}

TEST_F(GatesAndLines, ASkippedGateIsMissedAndTheLinesAroundItAreNotOffered) {
    skip_gate_1(*this);
    EXPECT_EQ(race_gates_passed(b), 7);
    EXPECT_EQ(race_get_gate_time(b, 5), -1);
    EXPECT_EQ(race_get_gate_time(b, 6), ring_pass_tick(6));
    // Gate 1 would have offered segment 3 (positions 3..4); gate 3 (position
    // 7) would offer segment 4 (4..5), gate 4 (position 8) segment 5 (5..7):
    // both lack the stamp of position 5.
    ride_past_gate(8 + 4, 0.1);
    EXPECT_EQ(race_gates_passed(b), 9);
    for (int g = 3; g <= 5; g++) EXPECT_EQ(lines_in(g), 0) << g;
    EXPECT_EQ(log_count("auto pilot: "), 3) << "groups 0..2 only: " << log_text();
    // Back through gates 3 and 2, two and three behind and stamped: nothing changes.
    direction = -1;
    ride_past_gate(8 + 2, -0.1);
    EXPECT_EQ(race_gates_passed(b), 9);
    EXPECT_EQ(race_get_gate_time(b, 7), ring_pass_tick(7));
}

TEST_F(GatesAndLines, ASkippedGateTwoBehindCountsWhenRiddenThroughAgain) {
    skip_gate_1(*this);
    // Back through gate 2 (one behind, not tested), then gate 1 (two behind, missed).
    direction = -1;
    ride_past_gate(8 + 1, -0.1);
    EXPECT_EQ(race_gates_passed(b), 6) << "back to the position after the retaken gate";
    int retaken = race_get_gate_time(b, 5);
    EXPECT_GT(retaken, ring_pass_tick(6));
    EXPECT_EQ(race_get_gate_time(b, 6), ring_pass_tick(6)) << "later stamps stay";
    // Forward again: gate 2 is the next gate and the ride goes on; the
    // recording of segment 4 went with the retake.
    direction = 1;
    ride_past_gate(8 + 4, 0.1);
    EXPECT_EQ(race_gates_passed(b), 9);
    EXPECT_EQ(race_get_gate_time(b, 5), retaken);
    EXPECT_GT(race_get_gate_time(b, 6), retaken);
    EXPECT_EQ(log_count("auto pilot: 4 canceled\n"), 1);
    EXPECT_EQ(lines_in(4), 0);
}

TEST_F(GatesAndLines, NoGateBeyondAnUnpassedFinishLineCounts) {
    // Wide round gate 7 (position 3, the first lap's last) and on through 0 and 1.
    ride_past_gate(7, -0.3);
    radius = 125;
    ride_past_gate(7, 0.3);
    radius = kRingRadius;
    ride_past_gate(8 + 1, 0.1);
    EXPECT_EQ(race_gates_passed(b), 3);
    EXPECT_EQ(b->gate_ticks.count, 3);
    EXPECT_EQ(race_laps_completed(b), 0);
    // Once round again, the finish line counts, and the rest follows.
    ride_past_gate(8 + 7, -0.3);
    int at = g_race.tick;
    ride_past_gate(8 + 8, 0.1);
    EXPECT_EQ(race_gates_passed(b), 5);
    EXPECT_GT(race_get_gate_time(b, 3), at);
    EXPECT_EQ(race_laps_completed(b), 1);
}

TEST_F(GatesAndLines, ALineRecordedDuringAMishapIsCanceledAtItsOffer) {
    // A mishap in segment 1 (positions 0..2): counted, then cleared at the next gate.
    ride_past_gate(4, 0.3);
    b->mishap = 1;
    tick();
    EXPECT_EQ(b->mishap, 2);
    ride_past_gate(5, 0.1);
    EXPECT_EQ(b->mishap, 0);
    ride_past_gate(4 + 6, 0.1);
    EXPECT_EQ(lines_in(0), 1);
    EXPECT_EQ(lines_in(1), 0);
    EXPECT_EQ(lines_in(2), 1);
    EXPECT_EQ(lines_in(3), 1);
    EXPECT_EQ(log_count("auto pilot: 1 canceled\n"), 1);
    EXPECT_EQ(log_count("auto pilot: "), 4) << "groups 0, 2 and 3 stored, 1 canceled";
}

TEST_F(GatesAndLines, AirbornePointsCarryTheSignEvenAtRest) {
    struct Case {
        float front, rear;
        bool airborne;
    } cases[] = {{1, 1, false}, {0, 0.5f, false}, {0.5f, 0, false}, {0, 0, true}, {-1, 0, true}};
    for (const Case& c : cases) {
        b->wheels[kWheelFront].depth = c.front;
        b->wheels[kWheelRear].depth = c.rear;
        dBodySetLinearVel(b->bodies[kBodyFrame], 0, 0, 0);
        EXPECT_EQ(ai_point_airborne(ai_line_point_of(b)), c.airborne) << c.front << " " << c.rear;
        dBodySetLinearVel(b->bodies[kBodyFrame], 3, 0, 4);
        LinePoint p = ai_line_point_of(b);
        EXPECT_FLOAT_EQ(std::fabs(p.speed), 5);
        EXPECT_EQ(ai_point_airborne(p), c.airborne);
    }
}

TEST_F(GatesAndLines, NothingHappensOnATrackWithoutGates) {
    track_timing_gates_free();
    ride(200);
    EXPECT_EQ(race_gates_passed(b), 0);
    EXPECT_EQ(b->recorded_line.count, 0);
}

}  // namespace
