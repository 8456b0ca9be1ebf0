// The robot's control step on the ring course: personalities, the plan mode by
// the lead, the start at the gate, picking lines apart, and the speed control.
#include "ring_fixture.h"

#include "ai/line_pick.h"
#include "ai/robot.h"
#include "ai/robot_drive.h"
#include "ai/robot_start.h"
#include "bike/bike_settings.h"
#include "engine/rng.h"

#include <cstring>

namespace {

struct Robot : RingFixture {
    // A line of the ring's segment 0 at a radius, 12 points a few feet apart.
    void store_line(int slot, float r, int32_t id) {
        LineSlot& s = group(0)[slot];
        s.points = static_cast<LinePoint*>(std::calloc(12, sizeof(LinePoint)));
        s.count = 12;
        for (int i = 0; i < 12; i++) {
            // The line runs from 0.3 radians before gate 4 to 0.03 past it, so at radius 100 the
            // points lie 3 ft apart and point 10 sits at the gate.
            double a = ring_gate_angle(4) - 0.3 + 0.03 * i;
            s.points[i] = {float(r * std::cos(a)), 1, float(r * std::sin(a)), 30, 0};
        }
        s.id = id;
        s.uses = 5;
        s.middle_time = s.end_time = 1000;
        // Far enough in the past that a fresh line never counts as recently picked.
        s.last_picked = -1000000;
    }
};

// A name that differs even in case falls back to row 1 and is logged. The log is counted as a
// whole, but the quoted name in each message keeps the cases apart.
TEST_F(Robot, PersonalitiesByExactName) {
    struct Case {
        const char* name;
        int row;
        int logged;
    } cases[] = {{"tolo", 1, 0}, {"vexa", 2, 0}, {"quen", 3, 0}, {"tester", 4, 0}, {"empty", 1, 1}, {"Tolo", 1, 1}};
    for (const Case& c : cases) {
        ai_set_personality(b, c.name);
        EXPECT_EQ(b->personality, c.row) << c.name;
        std::string line = std::string("auto pilot personality '") + c.name + "' not found";
        EXPECT_EQ(log_count(line), c.logged) << c.name;
    }
}

TEST_F(Robot, ALeaderByMoreThanTheGapRidesItsFarMode) {
    Bike* second = make_bike("crf450(2013)", "2");
    // Static, so the hook below can read it without capturing anything.
    static Bike* rows[2];
    rows[0] = b;
    rows[1] = second;
    g_ai_race_hooks.standings_bike = [](int row) { return row >= 0 && row < 2 ? rows[row] : nullptr; };
    struct Case {
        const char* name;
        int lead_ticks;
        int mode;
    } cases[] = {{"vexa", 0, 2}, {"vexa", 1280, 2}, {"vexa", 1281, 1}, {"quen", 1281, 0}, {"quen", 640, 1},
                 {"tolo", 129, 0}};
    // Both bikes have passed only position 0, so the difference of their stamps there is the lead.
    // For vexa 1280 ticks, 10 s at 128 a second, still gives mode 2 and 1281 gives mode 1: the gap
    // itself is not enough.
    for (const Case& c : cases) {
        ai_set_personality(b, c.name);
        race_set_gate_time(b, 0, 500);
        race_set_gate_time(second, 0, 500 + c.lead_ticks);
        b->next_gate = second->next_gate = 1;
        EXPECT_EQ(ai_pick_mode(b), c.mode) << c.name << " " << c.lead_ticks;
    }
    rows[0] = second;  // not leading
    ai_set_personality(b, "vexa");
    EXPECT_EQ(ai_pick_mode(b), 2);
}

TEST_F(Robot, AtTheStartItBlipsThenRevsAndLaunchesWithinItsReaction) {
    // A fixed seed makes the random blip, pause and reaction times the same on every run.
    rng_seed(7);
    ai_set_personality(b, "tolo");
    g_race.span_5s = 640;
    g_race.start_tick = 13 * 128;
    int blips = 0, pauses = 0, launch = -1, clutch_in = -1, handed_over = -1;
    int run = 0;
    float was = -1;
    // The start falls at tick 1664. The loop runs 5 s beyond it, enough for the longest reaction
    // of 0.4 s and the 2 s of launch.
    for (g_race.tick = 0; g_race.tick < g_race.start_tick + 5 * 128; g_race.tick++) {
        int driving = ai_start_control(b);
        if (!driving) {
            if (handed_over < 0) handed_over = g_race.tick;
            continue;
        }
        if (g_race.tick < g_race.start_tick) {
            EXPECT_EQ(b->clutch, 0);
            EXPECT_EQ(b->front_brake, 1);
        }
        float thr = b->throttle;
        // A run is measured when the throttle changes, and only once 2.5 s have gone by. A
        // throttle of 1 is a blip, any other value a pause; 64 ticks at 1 count as 0.5 s. The
        // upper limits leave about one tick for rounding.
        if (g_race.tick < 640) {
            // Each full run of one throttle value: a blip or a pause.
            if (thr != was && was >= 0 && g_race.tick > 2 * 128 + 64 && run > 0) {
                float seconds = float(run) / 128;
                if (was == 1) {
                    blips++;
                    EXPECT_GE(seconds, 0.25f);
                    EXPECT_LE(seconds, 0.76f);
                } else {
                    pauses++;
                    EXPECT_GE(seconds, 2.0f);
                    EXPECT_LE(seconds, 2.51f);
                }
            }
            run = thr == was ? run + 1 : 1;
        } else if (g_race.tick >= 6 * 128 && g_race.tick < g_race.start_tick) {
            EXPECT_EQ(thr, 1) << "revs at the gate";
        }
        was = thr;
        if (launch < 0 && b->clutch > 0) launch = g_race.tick;
        if (clutch_in < 0 && b->clutch == 1) clutch_in = g_race.tick;
    }
    EXPECT_GE(blips, 1);
    EXPECT_GE(pauses, 1);
    // The reaction is 0.2 to 0.4 s, so the clutch first moves between ticks 1689 and 1716.
    EXPECT_GE(launch, g_race.start_tick + int(0.2 * 128));
    EXPECT_LE(launch, g_race.start_tick + int(0.4 * 128) + 1);
    EXPECT_NEAR(clutch_in - launch, 32, 1) << "in after 0.25 s";
    EXPECT_NEAR(handed_over - launch, 256, 1) << "the driver after 2 s of launch";
    EXPECT_EQ(b->assist_flags & kAssistAutoShift, kAssistAutoShift);
}

TEST_F(Robot, TwoRobotsPickingWithinThreeSecondsTakeDifferentLines) {
    store_line(0, 100, 11);
    store_line(1, 104, 12);
    Bike* other = make_bike("crf450(2013)", "2");
    for (Bike* r : {b, other}) {
        ai_set_personality(r, "tolo");
        // At radius 102 both bikes are 2 ft from either line, so distance alone favours neither.
        dBodySetPosition(r->bodies[kBodyFrame], 102 * std::cos(ring_gate_angle(4) - 0.3), 1,
                         102 * std::sin(ring_gate_angle(4) - 0.3));
    }
    g_race.tick = 1000;
    ai_pick_line(b);
    g_race.tick = 1000 + 2 * 128;
    ai_pick_line(other);
    EXPECT_EQ(b->held_line_ids[0], 11);
    EXPECT_EQ(other->held_line_ids[0], 12);
    EXPECT_EQ(b->pick_segment, 1);
    // 5 copies of the first point, then the line; the point index past the first 10 ft.
    EXPECT_EQ(b->followed_line.count, 17);
    EXPECT_GT(b->follow_index, 5);
    EXPECT_EQ(b->last_advance, 30 * 128);
    // Both were stamped.
    EXPECT_EQ(group(0)[0].last_picked, 1000);
    EXPECT_EQ(group(0)[1].last_picked, 1000 + 256);
}

TEST_F(Robot, SpeedControlOnTheGround) {
    // Half a ft/s below the target gives half throttle and half a ft/s above it half brake on both
    // wheels; larger errors stop at 1, and throttle and brake are never on together.
    struct Case {
        float v, target, throttle, brake;
    } cases[] = {{10, 20, 1, 0}, {19.5f, 20, 0.5f, 0}, {20, 20, 0, 0}, {20.5f, 20, 0, 0.5f}, {30, 20, 0, 1}};
    b->gear = 2;
    for (const Case& c : cases) {
        ai_speed_control(b, c.v, c.target);
        EXPECT_FLOAT_EQ(b->throttle, c.throttle) << c.v;
        EXPECT_FLOAT_EQ(b->front_brake, c.brake) << c.v;
        EXPECT_FLOAT_EQ(b->rear_brake, c.brake) << c.v;
        EXPECT_FLOAT_EQ(b->clutch, 1) << c.v;
    }
}

TEST_F(Robot, StandingStillUprightTheDriverWritesOnlyFiniteControls) {
    store_line(0, 100, 11);
    ai_set_personality(b, "tolo");
    // Puts the start long before tick 0, so the bike is not treated as waiting at the gate.
    g_race.start_tick = -10000;
    dBodySetLinearVel(b->bodies[kBodyFrame], 0, 0, 0);
    dMatrix3 r;
    dRSetIdentity(r);
    dBodySetRotation(b->bodies[kBodyFrame], r);
    // The count is compared with its value beforehand, since earlier driving may have raised it.
    // It spans both drivers, while the loop at the end sees the controls as they stand after the
    // second.
    int before = ai_drive_nonfinite_count();
    ai_pick_line(b);
    g_race.tick = b->last_advance;
    ai_drive(b);
    ai_drive_careful(b);
    EXPECT_EQ(ai_drive_nonfinite_count(), before);
    for (float v : {b->throttle, b->steer, b->clutch, b->front_brake, b->rear_brake, b->sit_dab})
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
