// A bike ridden by scripted controls round the generated default track: from
// the starting gates down the start chute into the lap, and once more round.
#include "ai/gates_and_lines.h"
#include "bike/rider_progress.h"
#include "bike/ride_fixture.h"
#include "engine/vfs_index.h"
#include "support/temp_dir.h"
#include "world/timing_gates.h"
#include "world/terrain_query.h"
#include "world/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Rides a bike by simple pursuit through the whole first lap and one normal lap, then compares the
// race's gate stamps and lap times with ticks noted by the test itself. The fixture loads a real
// track and makes its terrain the ground. Each tick drive() rebuilds the course from the last gate
// to the two ahead, aims along it and sets the controls; collision, physics, the bike's step and
// the gate bookkeeping then follow in that order. The start point and direction must be set before
// the first drive(), which uses them until a gate is passed.
struct Pt {
    float x, z;
};

// An entry may carry a mark for a gate that ends no segment, as 100005 does for gate 5; the
// remainder takes it off to leave the gate's index.
const Gate& gate_of_position(int p) {
    int32_t e = track_gate_sequence_entry(p);
    return g_race.gates[e % kLapEntryNoSegment];
}

// The course between two gates as a cubic through both centres, leaving and
// entering along the gates' normals: what a rider would ride.
std::vector<Pt> stretch(Pt a, Pt ta, Pt b, Pt tb) {
    // The unit directions are scaled by the distance between the gates, so a straight stretch
    // comes out evenly spaced: 65 points over 100 ft lie about 1.56 ft apart.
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
    // Elements 2 and 10 are the x and z of the body's own z axis in the world. The bike faces
    // along minus that axis, so heading 0 looks towards -z.
    return float(std::atan2(r[2], r[10]));
}

struct TrackLap : RideFixture {
    TempDir home;
    Pt start{}, start_dir{};

    void SetUp() override {
        RideFixture::SetUp();
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        // The file index is reset after both directories are set, so that the load looks in them
        // and not in those of an earlier test.
        vfs_reset_for_tests();
        g_race.track_folder = strdup("rabbithill");
        ASSERT_EQ(track_load(), 1) << "the generated data in " << SKARVO_GAME_DIR;
        bike_ground_from_terrain(g_race.terrain);
    }
    void TearDown() override {
        // The ground lets go of the terrain and the bikes are torn down before track_free()
        // releases the track under them.
        bike_ground_use(nullptr);
        bike_collide_release();
        RideFixture::TearDown();
        track_free();
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }

    // Steers for a point 30 ft ahead on the course to the next gate and keeps
    // a pace that drops where the course turns.
    void drive(Bike* b) {
        int p = race_gates_passed(b);
        auto centre = [](const Gate& g) { return Pt{g.x, g.z}; };
        auto normal = [](const Gate& g) {
            float l = std::hypot(g.nx, g.nz);
            return Pt{g.nx / l, g.nz / l};
        };
        Pt a = p > 0 ? centre(gate_of_position(p - 1)) : start, ta = p > 0 ? normal(gate_of_position(p - 1)) : start_dir;
        const Gate& gb = gate_of_position(p);
        const Gate& gc = gate_of_position(p + 1);
        std::vector<Pt> path = stretch(a, ta, centre(gb), normal(gb));
        std::vector<Pt> next = stretch(centre(gb), normal(gb), centre(gc), normal(gc));
        // The first point of the second stretch is the gate centre that already ends the first, so
        // it is left out, giving 129 points.
        path.insert(path.end(), next.begin() + 1, next.end());
        Vec3f at = body_pos(b->bodies[kBodyFrame]);
        size_t near = 0;
        float best = 1e30f;
        // Only the 65 points up to the next gate are searched, so the bike cannot lock on to the
        // stretch beyond a gate it has not passed.
        for (size_t i = 0; i < 65; i++) {
            float d = std::hypot(path[i].x - at.x, path[i].z - at.z);
            if (d < best) best = d, near = i;
        }
        float travelled = 0;
        size_t aim = near;
        while (aim + 1 < path.size() && travelled < 30) {
            travelled += std::hypot(path[aim + 1].x - path[aim].x, path[aim + 1].z - path[aim].z);
            aim++;
        }
        float want = std::atan2(-(path[aim].x - at.x), -(path[aim].z - at.z));
        // Wraps the error into half a turn either way: heading 3.1 and wanted -3.1 give about
        // -0.08, not 6.2, which would steer hard the wrong way round. The steer reaches its limit
        // of 0.3 at an error of 0.375.
        float err = std::remainder(heading_of(b) - want, 2 * float(M_PI));
        bike_set_steer(b, std::fmax(-0.3f, std::fmin(0.3f, err * 0.8f)));
        float v = forward_speed(b);
        // Slow over jumps and whoops: ground ahead on the path that rises or falls steeply.
        float steepest = 0, prev_h = terrain_height_of(g_race.terrain, at.x, at.z);
        for (size_t i = near + 1; i < path.size() && i < near + 40; i++) {
            float h = terrain_height_of(g_race.terrain, path[i].x, path[i].z);
            float d = std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
            // Points closer than 0.1 ft are skipped, as dividing by so short a step would make a
            // small change in height look steep.
            if (d > 0.1f) steepest = std::fmax(steepest, std::fabs(h - prev_h) / d);
            prev_h = h;
        }
        float pace = std::fabs(err) > 0.2f ? 20.0f : 32.0f;
        // Steep ground overrides the pace chosen for the turn, even on a straight.
        if (steepest > 0.12f) pace = 14;
        // At pace 32 and speed 30 the throttle is 0.3. Between the pace and 4 ft/s above it the
        // bike coasts, which keeps throttle and brake from alternating.
        bike_set_throttle(b, std::fmax(0.0f, std::fmin(1.0f, (pace - v) * 0.15f)));
        float brake = v > pace + 4 ? 0.5f : 0.0f;
        bike_set_front_brake(b, brake);
        bike_set_rear_brake(b, brake);
        bike_set_clutch(b, 1);
    }
};

TEST_F(TrackLap, AScriptedRidePassesEveryGateInOrderAndTimesItsLap) {
    ASSERT_GT(g_race.start_gate_count, 0);
    float angle = g_race.start_gate_angle[0];
    start_dir = {-std::sin(angle), -std::cos(angle)};
    // The ride begins 20 ft in front of the first starting gate, facing out of it.
    start = {g_race.start_gate_pos[0][0] + start_dir.x * 20, g_race.start_gate_pos[0][2] + start_dir.z * 20};
    Bike* b = place_bike(start.x, start.z, angle, "crf450(2013)", false);
    bike_set_auto_shift(b, 1);
    bike_set_direct_steering(b, 0);
    g_race.start_tick = 0;
    // High enough that the bike does not finish during the two laps ridden.
    g_race.finish_lap = 1000;
    int f = g_race.first_lap_count, n = g_race.normal_lap_count;
    std::vector<int> passed_at;
    // The limit of 400 s ends the loop if the bike gets stuck, and the assertion after it then
    // reports the tick.
    while (race_gates_passed(b) < f + n && g_race.tick < 400 * 128) {
        drive(b);
        for (Bike* x : bikes) bike_collide_world(x);
        phys_world_step(world);
        bike_step(b, 1);
        ai_gates_and_lines_step(b);
        g_race.tick++;
        if (int(passed_at.size()) < race_gates_passed(b)) {
            // The tick has already moved on, so the pass belongs to the one before, on which the
            // bookkeeping ran.
            passed_at.push_back(g_race.tick - 1);
        }
    }
    ASSERT_EQ(race_gates_passed(b), f + n) << "at tick " << g_race.tick;
    for (int p = 0; p < f + n; p++) EXPECT_EQ(race_get_gate_time(b, p), passed_at[size_t(p)]) << p;
    EXPECT_EQ(race_laps_completed(b), 2);
    // The first lap counts from start tick 0 and ends at position f - 1; the second is the time
    // from there to position f + n - 1. Passes at ticks 5120 and 11520 would give 40 s and 50 s.
    EXPECT_FLOAT_EQ(race_lap_time(b, 1), float(passed_at[size_t(f - 1)] * kTick));
    EXPECT_FLOAT_EQ(race_lap_time(b, 2), float((passed_at[size_t(f + n - 1)] - passed_at[size_t(f - 1)]) * kTick));
}

}  // namespace
