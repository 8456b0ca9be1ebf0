/*
 * Feeds small timing gate texts to the reader and checks what it leaves in g_race: gates, lap
 * entries, starting gates with their statues, and the line store. read_gates runs the reader over
 * text in memory, and checkpoints builds as many well-formed gate lines as a test needs. Some
 * tests read more than once on the same state, so a later read has to replace the gates of the one
 * before.
 */
#include "world_fixture.h"

#include <cmath>

namespace {

using TimingGates = WorldFixture;

void read_gates(const std::string& text) {
    read_text(text, [](const ScanSource& src) { track_timing_gates_read(&src); });
}

std::string checkpoints(int n) {
    std::string s = "checkpoints:\n";
    for (int i = 0; i < n; i++) s += "30 [ " + std::to_string(i * 10) + " 5 7 ] [ 1 0 0 ]\n";
    return s;
}

TEST_F(TimingGates, WithoutNormalLapTheTrackHasNoGates) {
    read_gates("startinggate: [ 10 0 10 ] 0.5 " + checkpoints(3) + "firstlap: 0 1 2\n");
    EXPECT_EQ(g_race.gate_count, 0);
    EXPECT_EQ(g_race.gates, nullptr);
    EXPECT_EQ(g_race.line_store, nullptr);
    EXPECT_EQ(g_race.start_gate_count, 1);  // the starting gates stay
}

TEST_F(TimingGates, LapEntriesAreFixedAndFlagsKept) {
    read_gates(checkpoints(10) + "firstlap: 100003 100017 12 -4 5\nnormallap: 1 2\n");
    ASSERT_EQ(g_race.gate_count, 10);
    ASSERT_EQ(g_race.first_lap_count, 5);
    // With ten gates the highest index is 9. A flag of 100000 is kept while the index under it is
    // clamped: 100017 becomes 100009, 12 becomes 9 and -4 becomes 0. The two normal lap entries
    // follow the five of the first lap in the same array. Flagged entries make no segment, so the
    // first lap has three: 9, 0 and 5.
    const int32_t want[] = {100003, 100009, 9, 0, 5, 1, 2};
    for (int i = 0; i < 7; i++) EXPECT_EQ(g_race.lap_entries[i], want[i]) << i;
    EXPECT_EQ(g_race.first_lap_segments, 3);
    EXPECT_EQ(g_race.normal_lap_segments, 2);
    EXPECT_FLOAT_EQ(g_race.gates[4].x, 40.0f);
    EXPECT_FLOAT_EQ(g_race.gates[4].radius, 30.0f);
}

TEST_F(TimingGates, SegmentsBeforeGateAndLineStore) {
    read_gates(checkpoints(6) + "firstlap: 0 1 2 3\nnormallap: 4 100005 0\n");
    // Each pair is a sequence position and the number of unflagged entries before it. Past the
    // first lap the normal lap repeats: ten entries stand before position 10, and 100005 at
    // positions 5 and 8 does not count, which leaves 8.
    const int cases[][2] = {{0, 0}, {-3, 0}, {2, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 6}, {10, 8}};
    for (auto& c : cases) EXPECT_EQ(track_segments_before_gate(c[0]), c[1]) << c[0];
    EXPECT_EQ(track_gate_sequence_entry(8), 100005);
    // One segment in the first lap and five in the normal lap: 6 x 45 slots.
    read_gates(checkpoints(6) + "firstlap: 0 100001\nnormallap: 0 1 2 3 4\n");
    EXPECT_EQ((g_race.first_lap_segments + g_race.normal_lap_segments) * kLineSlotsPerSegment, 270);
    // Slot 269 is the last of the 270, so this shows that the store is initialised to its end.
    const LineSlot& s = g_race.line_store[269];
    EXPECT_EQ(s.points, nullptr);
    EXPECT_EQ(s.middle_time, kNoLineTime);
    EXPECT_EQ(s.best_end, kNoLineTime);
    EXPECT_EQ(s.uses, 0);
}

TEST_F(TimingGates, StartingGatesAddStatuesAheadOfTheLine) {
    read_gates("startinggate:\n[ 100 0.5 200 ] 4.0\n[ 50 0 60 ] -1.5707964\n" + checkpoints(2) +
               "firstlap: 0 1\nnormallap: 0 1\n");
    ASSERT_EQ(g_race.start_gate_count, 2);
    // 4.0 lies above pi, so a full turn is taken off, giving about -2.283.
    EXPECT_FLOAT_EQ(g_race.start_gate_angle[0], 4.0f - 2.0f * float(M_PI));
    const Statue* s = track_statue(g_race.start_gate_statue[1]);
    EXPECT_NEAR(s->x, 53.0f, 1e-4);  // 3 ft along +x, where bikes at angle -pi/2 face
    EXPECT_NEAR(s->z, 60.0f, 1e-4);
    EXPECT_STREQ(s->shape_name, "@startgate.shp");
    EXPECT_NE(s->shape, nullptr);
    EXPECT_FLOAT_EQ(track_statue(g_race.start_gate_statue[0])->y, 10.5f);
}

TEST_F(TimingGates, CountsBeyondTheLimitsAreDroppedWithAWarning) {
    std::string text = "startinggate:\n";
    for (int i = 0; i < 170; i++) text += "[ " + std::to_string(i) + " 0 5 ] 0\n";
    text += checkpoints(300) + "firstlap:";
    for (int i = 0; i < 400; i++) text += " 1";
    text += "\nnormallap: 2\n";
    read_gates(text);
    EXPECT_EQ(g_race.start_gate_count, kMaxStartingGates);
    EXPECT_EQ(g_race.gate_count, kMaxGates);
    EXPECT_EQ(g_race.first_lap_count, kMaxLapEntries);
    // The surplus entries have to be read past, or the normallap after them would not be found.
    EXPECT_EQ(g_race.normal_lap_count, 1);
    EXPECT_TRUE(shown("more than 160 starting gates"));
    EXPECT_TRUE(shown("more than 256 checkpoints"));
    EXPECT_TRUE(shown("more than 256 firstlap entries"));
}

TEST_F(TimingGates, BadInputEndsTheSectionCleanly) {
    // 1e999 is beyond the range of a double, 1e40 beyond that of a float.
    const char* cases[] = {
        "", "garbage", "startinggate: [ 1 2", "checkpoints: 30 [ 1 2 3 ] [ 1e999 0 0 ]\nfirstlap: 0\nnormallap: 0\n",
        "checkpoints: 30 [ 1 2 3 ] [ 1 0 0 ]\nfirstlap: 100000\nnormallap: 0\n",  // no segment in the first lap
        "\x01\xff\x00", "startinggate: [ 1e40 0 0 ] 0 checkpoints:",
    };
    for (const char* c : cases) {
        read_gates(c);
        EXPECT_EQ(g_race.gate_count, 0) << c;
    }
}

TEST_F(TimingGates, SavedTextLoadsBackToTheSameRecords) {
    read_gates("startinggate:\n[ 100.5 0 200.25 ] 1.5\n" + checkpoints(4) + "firstlap: 0 1 100002 3\nnormallap: 3 0\n");
    std::string text = track_timing_gates_text();
    // Copies, because the second read replaces the arrays in g_race.
    std::vector<Gate> gates(g_race.gates, g_race.gates + g_race.gate_count);
    std::vector<int32_t> laps(g_race.lap_entries, g_race.lap_entries + 6);
    float angle = g_race.start_gate_angle[0];
    track_objects_init();
    read_gates(text);
    ASSERT_EQ(g_race.gate_count, 4);
    EXPECT_EQ(std::vector<int32_t>(g_race.lap_entries, g_race.lap_entries + 6), laps);
    EXPECT_EQ(std::memcmp(g_race.gates, gates.data(), sizeof(Gate) * 4), 0);
    EXPECT_EQ(g_race.start_gate_angle[0], angle);
    EXPECT_EQ(g_race.start_gate_count, 1);
    EXPECT_EQ(track_timing_gates_text(), text);
}

}  // namespace
