// One rider ridden by scripted controls through whole race ticks on the
// generated default track: from the starting gates down the start chute into
// the lap, and once more round.
#include "race_fixture.h"

#include "ai/line_store.h"
#include "bike/bike_settings.h"
#include "bike/rider_progress.h"
#include "race/standings.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Pt {
    float x, z;
};

const Gate& gate_of_position(int p) { return g_race.gates[track_gate_sequence_entry(p) % kLapEntryNoSegment]; }
Pt centre(const Gate& g) { return {g.x, g.z}; }
Pt direction(const Gate& g) {
    float l = std::hypot(g.nx, g.nz);
    return {g.nx / l, g.nz / l};
}

// The course between two gates as a cubic through both centres, leaving and
// entering along the gates' normals: about where the track bed runs.
std::vector<Pt> stretch(Pt a, Pt ta, Pt b, Pt tb) {
    float len = std::hypot(b.x - a.x, b.z - a.z);
    std::vector<Pt> out;
    for (int i = 0; i <= 64; i++) {
        float t = float(i) / 64, t2 = t * t, t3 = t2 * t;
        float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
        out.push_back({h00 * a.x + h10 * len * ta.x + h01 * b.x + h11 * len * tb.x,
                       h00 * a.z + h10 * len * ta.z + h01 * b.z + h11 * len * tb.z});
    }
    return out;
}

float heading_of(const Bike* b) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    return float(std::atan2(r[2], r[10]));  // the frame's forward axis (-z) as (-sin a, -cos a)
}

// The rider's script: steer for a point 30 ft ahead on the course to the next
// gate, at a pace that drops in the turns and over jumps and whoops.
void drive(Bike* b, Pt start, Pt start_dir) {
    int p = race_gates_passed(b);
    Pt a = p > 0 ? centre(gate_of_position(p - 1)) : start;
    Pt ta = p > 0 ? direction(gate_of_position(p - 1)) : start_dir;
    const Gate &gb = gate_of_position(p), &gc = gate_of_position(p + 1);
    std::vector<Pt> path = stretch(a, ta, centre(gb), direction(gb));
    std::vector<Pt> next = stretch(centre(gb), direction(gb), centre(gc), direction(gc));
    path.insert(path.end(), next.begin() + 1, next.end());

    Vec3f at = RaceWorld::frame_pos(b->rider_slot);
    size_t near = 0;
    for (size_t i = 1; i <= 64; i++)
        if (std::hypot(path[i].x - at.x, path[i].z - at.z) < std::hypot(path[near].x - at.x, path[near].z - at.z))
            near = i;
    size_t aim = near;
    for (float run = 0; aim + 1 < path.size() && run < 30; aim++)
        run += std::hypot(path[aim + 1].x - path[aim].x, path[aim + 1].z - path[aim].z);
    float want = std::atan2(-(path[aim].x - at.x), -(path[aim].z - at.z));
    float err = std::remainder(heading_of(b) - want, 2 * float(M_PI));
    bike_set_steer(b, std::fmax(-0.3f, std::fmin(0.3f, err * 0.8f)));

    float steepest = 0, h0 = terrain_height_of(g_race.terrain, at.x, at.z);
    for (size_t i = near + 1; i < path.size() && i < near + 40; i++) {
        float h = terrain_height_of(g_race.terrain, path[i].x, path[i].z);
        float d = std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
        if (d > 0.1f) steepest = std::fmax(steepest, std::fabs(h - h0) / d);
        h0 = h;
    }
    float pace = steepest > 0.12f ? 14 : (std::fabs(err) > 0.2f ? 20 : 32);  // ft/s
    const dReal* v3 = dBodyGetLinearVel(b->bodies[kBodyFrame]);
    float v = float(std::hypot(v3[0], v3[2]));
    bike_set_throttle(b, std::fmax(0.0f, std::fmin(1.0f, (pace - v) * 0.15f)));
    float brake = v > pace + 4 ? 0.5f : 0.0f;
    bike_set_front_brake(b, brake);
    bike_set_rear_brake(b, brake);
    bike_set_clutch(b, 1);
}

TEST_F(RaceWorld, AScriptedRideRoundTheDefaultTrackPassesEveryGateAndTimesItsLaps) {
    reset({kSlotLocalHuman});
    Bike* b = g_race.bikes[0];
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(g_race.control_kind[0], 0);
    bike_set_auto_shift(b, 1);
    bike_set_direct_steering(b, 0);
    // The gate drops half a second after the reset: a bike standing on the
    // grid for the usual 13 s tips over while no foot holds it up.
    g_race.start_tick = g_race.tick + 64;
    const int f = g_race.first_lap_count, n = g_race.normal_lap_count;
    // The first lap rides the start chute and joins the lap: its list names
    // gates the normal lap does not.
    ASSERT_GT(f, 0);
    ASSERT_GT(n, 0);
    for (int i = f; i < f + n; i++) ASSERT_NE(g_race.lap_entries[i], g_race.lap_entries[0]) << "a chute gate";
    float angle = g_race.start_gate_angle[0];
    Pt start_dir = {-std::sin(angle), -std::cos(angle)};
    Vec3f p0 = frame_pos(0);
    Pt start = {p0.x, p0.z};

    std::vector<int> passed_at;
    int mishaps = 0;  // segments in which the bike met one
    bool counted = false;
    while (race_gates_passed(b) < f + n && g_race.tick < g_race.start_tick + 420 * 128) {
        // A foot down on the grid; off once the starting gate has dropped.
        bool open = g_race.start_gate_fall[0] <= 0;
        bike_set_sit_dab(b, open ? 0 : 1);
        if (open) {
            drive(b, start, start_dir);
        } else {
            bike_set_front_brake(b, 1);
            bike_set_rear_brake(b, 1);
        }
        race_tick();
        while (int(passed_at.size()) < race_gates_passed(b)) passed_at.push_back(g_race.tick - 1);
        if (b->mishap == 2 && !counted) mishaps++;
        counted = b->mishap == 2;
    }
    ASSERT_EQ(race_gates_passed(b), f + n) << "by tick " << g_race.tick;
    // One gate at a time, in order, each stamped with the tick it was passed in.
    for (int p = 0; p < f + n; p++) {
        EXPECT_EQ(race_get_gate_time(b, p), passed_at[size_t(p)]) << p;
        if (p == 0) continue;
        EXPECT_GT(passed_at[size_t(p)], passed_at[size_t(p) - 1] + 128) << p;
    }
    EXPECT_GT(passed_at[0], g_race.start_tick);
    EXPECT_EQ(race_laps_completed(b), 2);
    // Lap 1 from the gate drop to the first lap's last gate, lap 2 once round.
    EXPECT_FLOAT_EQ(race_lap_time(b, 1), float((passed_at[size_t(f - 1)] - g_race.start_tick) * kTick));
    EXPECT_FLOAT_EQ(race_lap_time(b, 2), float((passed_at[size_t(f + n - 1)] - passed_at[size_t(f - 1)]) * kTick));
    EXPECT_FALSE(b->finished) << "five laps";
    ASSERT_EQ(g_standings_count, 1);
    EXPECT_EQ(g_standings[0].gates, f + n);

    // The rider's lines were offered segment by segment (every gate ends one);
    // each stored line's times run from the gate before its segment.
    int stored = 0;
    for (int m = 0; m + 1 < f + n; m++) {
        // The rider's line is the group's newest: the track's own lines were read before the race.
        const LineSlot* slots = ai_line_group_slots(ai_line_group(m));
        const LineSlot* newest = &slots[0];
        for (int i = 1; i < kLineSlotsPerSegment; i++)
            if (slots[i].id > newest->id) newest = &slots[i];
        const LineSlot& s = *newest;
        if (s.count == 0 || s.uses != 0) continue;
        stored++;
        int from = m > 0 ? passed_at[size_t(m) - 1] : 0;
        EXPECT_EQ(s.middle_time, passed_at[size_t(m)] - from) << m;
        EXPECT_EQ(s.end_time, passed_at[size_t(m) + 1] - from) << m;
        EXPECT_GT(s.count, 2) << m;
    }
    // Only a segment with a mishap in it is canceled: a clean ride stores them all.
    EXPECT_GE(stored + mishaps, f + n - 1);

    // Had the race been two laps, the rider has finished it: the race ends
    // and the results file gives the ride's own lap times and stamps.
    g_race.laps = g_race.finish_lap = 2;
    race_update_standings();
    ASSERT_EQ(g_results_final, 1);
    std::string text = home.read("Skarvo/results.txt");
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u + 1 + 1 + 2) << text;
    auto mss = [](int ticks) {
        int64_t ms = int64_t(ticks) * 1000 / 128;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%3d:%02d.%03d", int(ms / 60000), int(ms / 1000 % 60), int(ms % 1000));
        return std::string(buf);
    };
    int lap2 = passed_at[size_t(f + n - 1)] - passed_at[size_t(f - 1)];
    EXPECT_EQ(lines[0].substr(0, 39), "Time=0.00|Laps=2|Track=rabbithill|Date=");
    EXPECT_EQ(lines[2], std::string(" 999 | 450sxf(2013) |    2 | ") + mss(passed_at.back() - g_race.start_tick) +
                            " |    2 | " + mss(lap2));
    EXPECT_EQ(lines[4], std::to_string(f + n));
    std::string first_lap, second_lap;
    char buf[32];
    for (int p = 0; p < f + n; p++) {
        std::snprintf(buf, sizeof buf, "%8.3f", (passed_at[size_t(p)] - g_race.start_tick) * kTick);
        std::string& lap = p < f ? first_lap : second_lap;
        lap += (lap.empty() ? "" : " ") + std::string(buf);
    }
    EXPECT_EQ(lines[5], first_lap);
    EXPECT_EQ(lines[6], second_lap);
}

}  // namespace
