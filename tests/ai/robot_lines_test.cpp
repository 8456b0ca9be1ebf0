// The lines robots follow: credited at each switch point while the robot keeps
// to them, failed when it leaves them or meets a mishap, and slowed down after
// the finish.
#include "ring_fixture.h"

#include <cstdlib>

namespace {

constexpr double kLineSpacing = kRingPi / 72;  // radians between the followed line's points
constexpr int kLinePoints = 432;               // three laps

struct RobotLines : RingFixture {
    double line_start = 0;

    void SetUp() override {
        RingFixture::SetUp();
        b->personality = 1;
        // One stored line in every group, id 1000 + group.
        for (int g = 0; g < ai_line_groups(); g++) {
            LineSlot& s = group(g)[0];
            s.points = static_cast<LinePoint*>(std::calloc(1, sizeof(LinePoint)));
            s.count = 1;
            s.id = 1000 + g;
        }
        follow_ring_line(1);
    }
    // The followed line: the ring itself, at the ride's speed times factor.
    void follow_ring_line(float factor) {
        b->followed_line.count = 0;
        line_start = angle - 0.1;
        float speed = float(kRingRadius * kRingStep / kTick) * factor;
        for (int i = 0; i < kLinePoints; i++) {
            double a = line_start + i * kLineSpacing;
            LinePoint p = {float(kRingRadius * std::cos(a)), 1, float(kRingRadius * std::sin(a)), speed, 0};
            vorn_array_append(&b->followed_line, &p);
        }
    }
    // As the robot's picker and driver would: the line of the segment ridden
    // is held, the point index is the one after the first point ahead.
    void before_step() override {
        int s = track_segments_before_gate(b->next_gate);
        b->held_line_ids[s % 4] = 1000 + ai_line_group(s);
        b->follow_index = int(std::floor((angle - line_start) / kLineSpacing)) + 2;
    }
    float line_speed(int i) const { return vorn_array_items<LinePoint>(&b->followed_line)[i].speed; }
};

TEST_F(RobotLines, OnItsLineEachFinishedLineIsCredited) {
    ride_past_gate(4 + 8, 0.1);  // positions 0..8
    struct Want {
        int group, middle, end;
    } want[] = {{0, 33, 161}, {1, 128, 192}, {2, 64, 128}, {3, 64, 128}, {4, 64, 192}, {5, 128, 192}};
    for (const Want& w : want) {
        const LineSlot& s = group(w.group)[0];
        SCOPED_TRACE(w.group);
        EXPECT_EQ(s.uses, 1);
        EXPECT_EQ(s.failures, 0);
        EXPECT_EQ(s.sum_middle, w.middle);
        EXPECT_EQ(s.sum_end, w.end);
        EXPECT_EQ(s.best_middle, w.middle);
        EXPECT_EQ(s.best_end, w.end);
    }
    EXPECT_EQ(group(6)[0].uses, 0) << "offered at position 10";
    EXPECT_EQ(b->recorded_line.count + b->previous_line.count, 0) << "robots record nothing";
    EXPECT_EQ(log_count("auto pilot: "), 0);
}

TEST_F(RobotLines, OffItsLineTheLineOfTheEndedSegmentFails) {
    struct Case {
        float radius, line_speed;
        bool on_line;
    } cases[] = {
        {100, 1, true},       {103.5f, 1, true},  // within 4 ft of the line
        {106, 1, false},      {95, 1, false},     // beyond
        {100, 0.95f, true},   {100, 0.9f, false},  // a line much slower than the ride
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " ft, line at " << c.line_speed);
        TearDown();
        SetUp();
        radius = c.radius;
        follow_ring_line(c.line_speed);
        // Position 2 ends segment 1: on the line, segment 0's line is credited;
        // off it, segment 1's fails and every held line is let go.
        ride_past_gate(4 + 2, 0.001);
        EXPECT_EQ(group(0)[0].uses, c.on_line ? 1 : 0);
        EXPECT_EQ(group(1)[0].failures, c.on_line ? 0 : 1);
        // Off it, the lines held for segments 0 and 1 were let go too.
        EXPECT_EQ(b->held_line_ids[0] != 0, c.on_line);
        EXPECT_EQ(b->held_line_ids[1] != 0, c.on_line);
    }
}

TEST_F(RobotLines, AMishapFailsTheLineRiddenAndWithinASecondTheOneBefore) {
    struct Case {
        int position;     // passed just before
        int stand_ticks;  // standing still after it before the mishap
        std::vector<int> failed;
    } cases[] = {
        {2, 10, {1, 2}},  // position 2 ends segment 1: segments 1 and 2
        {1, 10, {1}},     // position 1 ends no segment: the segment ridden only
        {2, 150, {2}},    // more than a second after the gate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position * 1000 + c.stand_ticks);
        TearDown();
        SetUp();
        ride_past_gate(4 + c.position, 0.001);
        step = 0;
        ride(c.stand_ticks);
        b->mishap = 1;
        tick();
        EXPECT_EQ(b->mishap, 2);
        for (int32_t id : b->held_line_ids) EXPECT_EQ(id, 0);
        std::vector<int> failed;
        for (int g = 0; g < ai_line_groups(); g++)
            if (group(g)[0].failures) failed.push_back(g);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST_F(RobotLines, AfterTheFinishTheLineSlowsToAQuarter) {
    g_race.finish_lap = 1;
    ride_past_gate(7, 0.001);
    ASSERT_TRUE(b->finished);
    float v = float(kRingRadius * kRingStep / kTick);
    // The frame at the angle of gate 7: points behind it keep their speed.
    int at = int((ring_gate_angle(7) - line_start) / kLineSpacing);
    EXPECT_FLOAT_EQ(line_speed(at - 1), v);
    EXPECT_NEAR(line_speed(at + 1), v, v * 0.01f);
    EXPECT_NEAR(line_speed(kLinePoints - 1), 0.25f * v, v * 0.01f);
    // Falling evenly from there.
    float drop = line_speed(at + 1) - line_speed(at + 2);
    EXPECT_GT(drop, 0);
    for (int i = at + 2; i + 1 < kLinePoints; i++) EXPECT_NEAR(line_speed(i) - line_speed(i + 1), drop, 1e-3f) << i;
}

}  // namespace
