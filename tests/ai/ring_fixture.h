#pragma once
// A course of eight gates on a ring of 100 ft radius (gate k at k x 45 degrees,
// passed with the angle growing) and a bike moved round it by hand: its frame
// and front wheel are put where the ride says each tick, then the gate and line
// bookkeeping runs. The log is kept in a temporary file.
#include "ai/ai_hooks.h"
#include "ai/gates_and_lines.h"
#include "ai/line_store.h"
#include "bike/bike_fixture.h"
#include "bike/rider_progress.h"
#include "engine/render_options.h"
#include "engine/scan.h"
#include "platform/vorn_array.h"
#include "platform/vorn_log.h"
#include "support/temp_dir.h"
#include "world/timing_gates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

constexpr double kRingPi = 3.14159265358979323846;
constexpr float kRingRadius = 100;
constexpr double kRingStep = 2 * kRingPi / 512;  // radians a tick: a lap of 512 ticks, 64 from gate to gate
constexpr double kWheelLead = 0.025;             // the front wheel 2.5 ft ahead of the frame on the ring

inline double ring_gate_angle(int gate) { return gate * kRingPi / 4; }

// The timing gates of the ring with the given lap lists.
inline std::string ring_gates(const std::string& first, const std::string& normal) {
    std::string s = "checkpoints:\n";
    char line[160];
    for (int k = 0; k < 8; k++) {
        double a = ring_gate_angle(k);
        std::snprintf(line, sizeof line, "10 [ %.6f 0 %.6f ] [ %.6f 0 %.6f ]\n", kRingRadius * std::cos(a),
                      kRingRadius * std::sin(a), -std::sin(a), std::cos(a));
        s += line;
    }
    return s + "firstlap: " + first + "\nnormallap: " + normal + "\n";
}

inline int g_standings_rebuilds = 0;
inline int g_fake_leader_gates = -1;

struct RingFixture : PhysFixture {
    TempDir dir;
    std::string log;
    Bike* b = nullptr;
    double angle = 0;       // the frame's place on the ring
    float radius = kRingRadius;
    int direction = 1;      // -1: riding the ring backwards
    double step = kRingStep;  // radians a tick; 0 stands
    float wheel_depth = 1;  // both wheels on the ground

    // The first lap from gate 4 (gate 5 ends no segment), then every lap from
    // gate 0 round (gates 2 and 5 end none).
    void SetUp() override { SetUpWith("4 100005 6 7", "0 1 100002 3 4 100005 6 7"); }

    void SetUpWith(const std::string& first, const std::string& normal) {
        PhysFixture::SetUp();
        radius = kRingRadius;
        direction = 1;
        step = kRingStep;
        wheel_depth = 1;
        log = dir.path() + "log.txt";
        vorn_log_reset_for_tests();
        vorn_log_directive(log.c_str());
        g_render.debug_level = 1;
        std::string text = ring_gates(first, normal);
        ScanMemory m = scan_memory(text);
        ScanSource src = scan_source_memory(&m);
        track_timing_gates_read(&src);
        ASSERT_EQ(g_race.gate_count, 8);
        g_race.tick = 0;
        g_race.start_tick = 0;
        g_race.finish_lap = 3;
        g_standings_rebuilds = 0;
        g_fake_leader_gates = -1;
        g_ai_race_hooks.update_standings = [] { g_standings_rebuilds++; };
        g_ai_race_hooks.leader_gates_passed = [] { return g_fake_leader_gates; };
        b = make_bike();
        // Gate 4 (the first lap's first) 33 ticks after the start, then one gate every 64 ticks.
        angle = ring_gate_angle(4) - 32.5 * kRingStep - kWheelLead;
        pose();
    }
    void TearDown() override {
        g_ai_race_hooks = AiRaceHooks();
        track_timing_gates_free();
        g_render.debug_level = 0;
        vorn_log_close();
        PhysFixture::TearDown();
    }

    std::string log_text() {
        vorn_log("\f");
        return read_file(log);
    }
    int log_count(const std::string& line) {
        std::string text = log_text();
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) n++;
        return n;
    }

    // Frame and front wheel where the ride has them, heading along the ring.
    void pose() {
        double speed = radius * step / kTick;
        double tx = -std::sin(angle) * direction, tz = std::cos(angle) * direction;
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 1, 0, std::atan2(-tx, -tz));
        dBodyID frame = b->bodies[kBodyFrame], wheel = b->bodies[kBodyFrontWheel];
        dBodySetPosition(frame, radius * std::cos(angle), 1, radius * std::sin(angle));
        dBodySetRotation(frame, r);
        dBodySetLinearVel(frame, tx * speed, 0, tz * speed);
        double w = angle + kWheelLead * direction;
        dBodySetPosition(wheel, radius * std::cos(w), 1, radius * std::sin(w));
        b->wheels[kWheelFront].depth = b->wheels[kWheelRear].depth = wheel_depth;
    }
    // Before every tick's bookkeeping (the robots' picker and driver).
    virtual void before_step() {}
    void tick() {
        pose();
        before_step();
        ai_gates_and_lines_step(b);
        g_race.tick++;
        angle += step * direction;
    }
    void ride(int ticks) {
        for (int i = 0; i < ticks; i++) tick();
    }
    // Rides until the frame has passed the angle of gate k (k may exceed 7 for later laps).
    void ride_past_gate(int k, double beyond = 0) {
        double to = ring_gate_angle(k) + beyond;
        while (direction > 0 ? angle < to : angle > to) tick();
    }
    std::vector<int> stamps() const {
        std::vector<int> s;
        for (int i = 0; i < b->gate_ticks.count; i++) s.push_back(race_get_gate_time(b, i));
        return s;
    }
    LineSlot* group(int g) { return ai_line_group_slots(g); }
    int lines_in(int g) {
        int n = 0;
        for (int i = 0; i < kLineSlotsPerSegment; i++) n += group(g)[i].count > 0;
        return n;
    }
};

// The tick at which the front wheel passes gate position p of an unbroken ride.
inline int ring_pass_tick(int p) { return 33 + 64 * p; }
