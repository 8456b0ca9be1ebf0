// Robots racing on the generated default track through whole race ticks:
// they wait at the gate, leave it at the drop, follow the default riding
// lines round the lap and finish; one blocked on its line turns careful and
// is pushed free.
#include "race_fixture.h"

#include "ai/line_plans.h"
#include "ai/line_store.h"
#include "ai/robot.h"
#include "ai/robot_drive.h"
#include "bike/bike_collide.h"
#include "bike/rider_progress.h"
#include "race/lineup.h"
#include "world/terrain_query.h"
#include "world/track_objects.h"
#include "platform/vorn_array.h"
#include "support/body_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A body's centre lies on or above the ground (within how deep a tyre or a
// fallen rider presses in) and every coordinate is finite.
bool body_sound(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    return float(p[1]) >= terrain_height_of(g_race.terrain, float(p[0]), float(p[2])) - 0.5f;
}

struct RaceRun {
    std::vector<int32_t> finish_ticks;  // per slot; -1 not finished
    int unsound = 0;                    // ticks a body was unsound
    int unordered = 0;                  // gate stamps not after the one before
    int missed = 0;                     // gates passed without a stamp (skipped)
    int gate_drop = 0;
    int left_early = 0;                 // robots that moved off before the drop
};

RaceRun race_robots(int riders, int laps, int limit_seconds) {
    RiderSlotKind kinds[kRiderSlots] = {};
    for (int s = 0; s < riders; s++) kinds[s] = kSlotRobot;
    g_race.tick = 0;
    race_reset(kinds, 0, 0, 0, laps, 0);
    RaceRun run;
    run.gate_drop = g_race.start_tick;
    run.finish_ticks.assign(size_t(riders), -1);
    std::vector<Vec3f> grid;
    for (int s = 0; s < riders; s++) grid.push_back(RaceWorld::frame_pos(s));
    while (g_race.tick < g_race.start_tick + limit_seconds * 128) {
        race_tick();
        int done = 0;
        for (int s = 0; s < riders; s++) {
            Bike* b = g_race.bikes[s];
            for (dBodyID body : b->bodies) run.unsound += !body_sound(body);
            if (g_race.tick == g_race.start_tick)
                run.left_early += vec_length(RaceWorld::frame_pos(s) - grid[size_t(s)]) > 1.5f;
            if (b->finished && run.finish_ticks[size_t(s)] < 0) run.finish_ticks[size_t(s)] = g_race.tick;
            done += b->finished != 0;
        }
        if (done == riders) break;
    }
    for (int s = 0; s < riders; s++) {
        const Bike* b = g_race.bikes[s];
        int32_t last = -1;
        for (int k = 0; k < race_gates_passed(b); k++) {
            int32_t t = race_get_gate_time(b, k);
            if (t < 0) {
                run.missed++;
                continue;
            }
            run.unordered += t <= last || t <= g_race.start_tick;
            last = t;
        }
    }
    return run;
}

// The default track's riding lines at each skill: three lanes in every
// segment's group, chained lap after lap by the plans, the better skills faster.
TEST_F(RaceWorld, TheDefaultLinesFillEverySegmentAndChainRoundTheLap) {
    int32_t lap[3] = {};
    for (int skill = 0; skill < 3; skill++) {
        RiderSlotKind kinds[kRiderSlots] = {kSlotRobot};
        g_race.tick = 0;
        race_reset(kinds, 0, 0, 0, 3, skill);
        ASSERT_GT(ai_line_groups(), 0);
        for (int g = 0; g < ai_line_groups(); g++) {
            int lines = 0;
            for (int i = 0; i < kLineSlotsPerSegment; i++) lines += ai_line_group_slots(g)[i].count > 2;
            EXPECT_EQ(lines, 3) << "skill " << skill << " group " << g;
        }
        std::vector<int32_t> row(static_cast<size_t>(ai_line_groups()));
        PlanTimes t = ai_plan_build(row.data(), 0);
        EXPECT_LT(t.first_lap, kNoChain) << skill;
        EXPECT_LT(t.normal_lap, kNoChain) << skill;
        for (int32_t id : row) EXPECT_NE(id, 0) << "a planned line in every segment, skill " << skill;
        lap[skill] = t.normal_lap;
    }
    EXPECT_GT(lap[0], lap[1]);
    EXPECT_GT(lap[1], lap[2]);
}

TEST_F(RaceWorld, TenRobotsRideThreeLapsOfTheDefaultTrack) {
    RaceRun first = race_robots(10, 3, 540);
    EXPECT_EQ(first.left_early, 0) << "before the drop";
    for (size_t s = 0; s < first.finish_ticks.size(); s++) {
        EXPECT_GE(first.finish_ticks[s], 0) << "slot " << s;
        std::printf("slot %zu finished after %.2f s\n", s, (first.finish_ticks[s] - first.gate_drop) * kTick);
    }
    EXPECT_EQ(first.unsound, 0);
    EXPECT_EQ(first.unordered, 0);
    EXPECT_LE(first.missed, 1);
    std::printf("missed %d\n", first.missed);
    EXPECT_EQ(ai_drive_nonfinite_count(), 0);
}

// The same race twice (of one lap, to keep it short): every robot finishes in
// the same tick.
TEST_F(RaceWorld, TenRobotsRacingTwiceFinishInTheSameTicks) {
    RaceRun first = race_robots(10, 1, 240);
    RaceRun second = race_robots(10, 1, 240);
    for (int32_t t : first.finish_ticks) EXPECT_GT(t, first.gate_drop);
    EXPECT_EQ(second.finish_ticks, first.finish_ticks);
}

// The riders' step as the race tick runs it, with each bike's part watched:
// every other bike's bodies (positions, rotations, velocities) bit for bit
// before and after, and each robot's held field look against one that reads
// every body.
struct PartWatch {
    int parts = 0, moved_others = 0;
    int looks = 0, found = 0, differ = 0;
};
PartWatch g_watch;

std::vector<double> bodies_but(const Bike* except) {
    std::vector<double> states;
    for (const Bike* b : g_race.bikes)
        if (b && b != except) append_body_states(b, &states);
    return states;
}

template <class Part>
void watched(const Bike* b, Part part) {
    std::vector<double> before = bodies_but(b);
    part();
    g_watch.parts++;
    std::vector<double> after = bodies_but(b);
    g_watch.moved_others += after.size() != before.size() ||
                            std::memcmp(after.data(), before.data(), after.size() * sizeof(double)) != 0;
}

void watched_drive(Bike* b) {
    const Bike* held = ai_bike_ahead(b, 1);
    ai_field_release();
    const Bike* full = ai_bike_ahead(b, 0);
    ai_field_hold();
    g_watch.looks++;
    g_watch.found += full != nullptr;
    g_watch.differ += held != full;
    watched(b, [b] { ai_control_tick(b); });
}
void watched_step(Bike* b, int simulate) { watched(b, [b, simulate] { bike_step(b, simulate); }); }
void watched_gates(Bike* b) { watched(b, [b] { ai_gates_and_lines_step(b); }); }

// Ten robots from the drop through the first bunched corners, some
// crashing and remounting: no bike's part moves another bike's bodies, so the
// field look may hold the others' footprints through the riders' step.
TEST_F(RaceWorld, ARidersPartMovesOnlyItsOwnBike) {
    RiderSlotKind kinds[kRiderSlots] = {};
    for (int s = 0; s < 10; s++) kinds[s] = kSlotRobot;
    g_race.tick = 0;
    race_reset(kinds, 0, 0, 0, 1, 0);
    g_watch = {};
    g_race_ops.drive_robot = watched_drive;
    g_race_ops.step_bike = watched_step;
    g_race_ops.gates_and_lines = watched_gates;
    int crashed = 0;
    const int32_t first = g_race.tick, end = g_race.start_tick + 20 * 128;
    while (g_race.tick < end) {
        race_tick();
        for (int s = 0; s < 10; s++) crashed += g_race.bikes[s]->crash_timer > 0;
    }
    EXPECT_EQ(g_watch.parts, 3 * 10 * (end - first));
    EXPECT_EQ(g_watch.moved_others, 0);
    EXPECT_EQ(g_watch.differ, 0);
    EXPECT_GT(g_watch.found, 0) << "no robot ever had a bike ahead";
    std::printf("looks %d, a bike ahead in %d; bike-ticks crashed %d\n", g_watch.looks, g_watch.found, crashed);
}

}  // namespace

namespace {

// Straw bales across the start chute, three high, 60 ft in front of slot 0.
std::vector<int32_t> wall_ahead() {
    Vec3f at = RaceWorld::frame_pos(0);
    float angle = g_race.start_gate_angle[0];
    float fx = -std::sin(angle), fz = -std::cos(angle);
    std::vector<int32_t> bales;
    for (int row = 0; row < 3; row++)
        for (int across = -9; across <= 9; across++) {
            float x = at.x + fx * 60 - fz * 3.0f * float(across), z = at.z + fz * 60 + fx * 3.0f * float(across);
            bales.push_back(track_statue_add(x, 1.2f * float(row), z, angle + 1.5707963f, "@hay_bale.zm",
                                             "@hay_bale.png", "@hay_bale.shp"));
            statue_grid_insert(bales.back());
        }
    bike_collide_reserve(g_objects.statues.count);
    return bales;
}

TEST_F(RaceWorld, ARobotStuckAtAWallTurnsCarefulAfter3sAndIsPushedAt19s) {
    RiderSlotKind kinds[kRiderSlots] = {kSlotRobot};
    g_race.tick = 0;
    race_reset(kinds, 0, 0, 0, 3, 0);
    Bike* b = g_race.bikes[0];
    ASSERT_NE(b, nullptr);
    std::vector<int32_t> bales = wall_ahead();
    // Ridden up to the wall, and stuck there.
    while (g_race.tick < g_race.start_tick + 10 * 128 && !(b->careful_level == 3 && b->crash_timer == 0)) {
        int32_t before = b->last_advance, level = b->careful_level;
        race_tick();
        if (level == 0 && b->careful_level == 3) {
            // The first tick of careful riding is the first one more than 3 s after the last advance.
            EXPECT_EQ(g_race.tick - 1 - before, 3 * 128 + 1);
        }
    }
    ASSERT_EQ(b->careful_level, 3) << "never stuck";
    const int32_t stuck_since = b->last_advance;
    EXPECT_LT(race_gates_passed(b), 1);
    // Until 19 s the careful rider tries by itself; then it is pushed.
    while (g_race.tick <= stuck_since + 19 * 128) race_tick();
    ASSERT_EQ(b->last_advance, stuck_since) << "got free by itself";
    race_tick();
    EXPECT_EQ(b->throttle, 0);
    EXPECT_EQ(b->clutch, 0);
    EXPECT_EQ(b->sit_dab, 1);
    // The wall taken away: the push and the careful rider bring it back onto its line.
    for (int32_t i : bales) {
        Statue* st = track_statue(i);
        st->x += 5000;
        track_statue_update_pose(st);
    }
    statue_grid_rebuild();
    while (g_race.tick < stuck_since + 40 * 128 && b->last_advance == stuck_since) race_tick();
    EXPECT_GT(b->last_advance, stuck_since) << "still stuck";
    while (g_race.tick < stuck_since + 60 * 128 && race_gates_passed(b) < 1) race_tick();
    EXPECT_EQ(race_gates_passed(b), 1);
}

}  // namespace
