/*
 * Checks the arithmetic that turns measured frame time into simulation time, along with frame
 * statistics, engine volume and lap counting. The functions get their inputs as arguments, so no
 * clock or window is needed. A frame plan gives a time to sleep, a step to simulate and whether to
 * measure again. Online, a separate factor speeds up or slows down the local clock to follow the
 * server.
 */
#include "race/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameStep, Table) {
    struct Case {
        double measured;
        bool online;
        float lock;
        bool warp;
        double sleep, step;
        bool remeasure;
    } cases[] = {
        {0.5, false, 0, false, 0, 0.125, false},                    // a stall advances 16 ticks only
        {0.02, false, 0, false, 0, 0.02, false},
        {kTick, false, 0, false, 0, kTick, false},
        {0.003, false, 0, false, kTick - 0.003, 0, true},           // less than a tick: wait for one
        {0.01, false, 30, false, 1.0 / 30 - 0.01, 1.0 / 30, false}, // lock: exactly 1/30
        {0.2, false, 30, false, 0, 1.0 / 30, false},
        {0.5, false, 0, true, 0, 100 * kTick, false},               // warp: 100 ticks
        {0.5, true, 30, true, 0, 0.125, false},                     // lock and warp are offline only
        {0.01, false, -5, false, 0, 0.01, false},                   // a negative lock is none
    };
    for (const Case& c : cases) {
        FrameStepPlan p = frame_step_plan(c.measured, c.online, c.lock, c.warp);
        EXPECT_DOUBLE_EQ(p.sleep, c.sleep) << c.measured << " lock " << c.lock;
        EXPECT_DOUBLE_EQ(p.step, c.step) << c.measured << " lock " << c.lock;
        EXPECT_EQ(p.remeasure, c.remeasure) << c.measured;
    }
}

// A step of 1/30 s is 128/30, about 4.27 ticks, so most frames run 4 and the carried remainder
// sometimes makes it 5. Over 300 frames that is 1280 ticks, give or take the one in progress.
TEST(FrameStep, LockAt30RunsFourOrFiveTicksAFrame) {
    double due = 0, sim = 0;
    int total = 0;
    for (int frame = 0; frame < 300; frame++) {
        due += frame_step_plan(0.001, false, 30, false).step;
        int ticks = 0;
        while (sim < due) {
            sim += kTick;
            ticks++;
        }
        EXPECT_TRUE(ticks == 4 || ticks == 5) << frame << ": " << ticks;
        total += ticks;
    }
    EXPECT_NEAR(total, 300 * 128 / 30.0, 1.0);
}

// A lead of one tick counts as in step, so 1065 against 1000 is 64 behind. Once the start tick has
// passed, the speed-up stops at 18/16 = 1.125, which 3065 already reaches.
TEST(OnlineStretch, FollowsTheServer) {
    // 64 ticks (0.5 s) behind before the start, then after it, then 64 ahead.
    EXPECT_DOUBLE_EQ(online_stretch_factor(1065, 1000, 2000), 2.5);
    EXPECT_DOUBLE_EQ(online_stretch_factor(3065, 3000, 2000), 1.125);
    EXPECT_DOUBLE_EQ(online_stretch_factor(937, 1000, 2000), 0.75);
    EXPECT_DOUBLE_EQ(online_stretch_factor(1001, 1000, 2000), 1.0);       // in step
    EXPECT_DOUBLE_EQ(online_stretch_factor(100000, 1000, 2000), 4.0);     // at most 64 ticks a frame
    EXPECT_DOUBLE_EQ(online_stretch_factor(100000, 3000, 2000), 1.125);   // 18 after the start
    EXPECT_DOUBLE_EQ(online_stretch_factor(0, 3000, 2000), 0.5);
    // Two ticks behind after the one-tick allowance: 1 + 2/128 = 1.015625, still below the cap.
    EXPECT_DOUBLE_EQ(online_stretch_factor(3003, 3000, 2000), 1 + 0.125 * 2 * kTick * 8);
}

TEST(FrameStats, BucketsAndExtremes) {
    EXPECT_EQ(frame_time_bucket(0), 0);
    EXPECT_EQ(frame_time_bucket(kTick * 0.99), 0);
    EXPECT_EQ(frame_time_bucket(kTick), 1);
    // 0.016 s is 2.048 ticks, just into bucket 2. The last bucket is open-ended: 3 s, or 384
    // ticks, still lands in 7.
    EXPECT_EQ(frame_time_bucket(0.016), 2);
    EXPECT_EQ(frame_time_bucket(kTick * 64 - 0.001), 6);
    EXPECT_EQ(frame_time_bucket(kTick * 64), 7);
    EXPECT_EQ(frame_time_bucket(3.0), 7);
    FrameStats s;
    frame_stats_add_step(&s, 0.02);
    frame_stats_add_step(&s, 0.125);
    frame_stats_add_step(&s, 0.01);
    // The shortest must not start out as a plain 0 in a fresh record, or no real step could
    // replace it.
    EXPECT_DOUBLE_EQ(s.shortest, 0.01);
    EXPECT_DOUBLE_EQ(s.longest, 0.125);
}

TEST(EngineSoundGain, Table) {
    EXPECT_EQ(engine_sound_gain(true, false, false, false), 0);
    EXPECT_EQ(engine_sound_gain(false, true, false, false), 0);
    EXPECT_EQ(engine_sound_gain(false, false, false, true), 1);
    // The third flag alone lowers the gain to a quarter, but together with the fourth it silences
    // the engine.
    EXPECT_EQ(engine_sound_gain(false, false, true, true), 0);
    EXPECT_EQ(engine_sound_gain(false, false, true, false), 0.25);
}

TEST(LapsForGates, FirstLapThenPerLap) {
    EXPECT_EQ(race_laps_for_gates(3, 4, 6), 0);
    EXPECT_EQ(race_laps_for_gates(4, 4, 6), 1);
    // The second lap needs 4 + 6 = 10 gates, so 9 still counts as one.
    EXPECT_EQ(race_laps_for_gates(9, 4, 6), 1);
    EXPECT_EQ(race_laps_for_gates(10, 4, 6), 2);
    EXPECT_EQ(race_laps_for_gates(50, 4, 0), 1);  // no gates a lap: no division by zero
}

}  // namespace
