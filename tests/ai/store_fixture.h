#pragma once
// A line store of a course with F first-lap and N normal-lap segments (one
// gate a segment, made through the timing-gate reader), and makers for the
// lines put into it: straight lanes along x and arcs.
#include "ai/line_store.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/timing_gates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// F + N gates on a line; the first lap runs gates 0 .. F - 1, the normal lap F .. F + N - 1.
inline void store_make(int first, int normal) {
    std::string s = "checkpoints:\n";
    for (int g = 0; g < first + normal; g++) s += "10 [ " + std::to_string(100 * g) + " 0 0 ] [ 1 0 0 ]\n";
    s += "firstlap:";
    for (int g = 0; g < first; g++) s += " " + std::to_string(g);
    s += "\nnormallap:";
    for (int g = first; g < first + normal; g++) s += " " + std::to_string(g);
    s += "\n";
    ScanMemory m = scan_memory(s);
    ScanSource src = scan_source_memory(&m);
    track_timing_gates_read(&src);
}

struct StoreFixture : ::testing::Test {
    void make(int first, int normal) {
        track_timing_gates_free();
        store_make(first, normal);
        ASSERT_EQ(ai_line_groups(), first + normal);
    }
    void TearDown() override { track_timing_gates_free(); }

    // Puts the points into a slot with the given counts and a fresh id.
    LineSlot& put(int group, int slot, const std::vector<LinePoint>& points, int uses = 0, int sum_middle = 0,
                  int failures = 0) {
        LineSlot& s = ai_line_group_slots(group)[slot];
        ai_line_slot_clear(&s);
        s.points = static_cast<LinePoint*>(std::malloc(sizeof(LinePoint) * points.size()));
        std::memcpy(s.points, points.data(), sizeof(LinePoint) * points.size());
        s.count = int32_t(points.size());
        s.middle_time = 600;
        s.end_time = 1200;
        s.uses = uses;
        s.sum_middle = sum_middle;
        s.sum_end = 2 * sum_middle;
        s.failures = failures;
        s.id = ++g_race.line_id_counter;
        return s;
    }
};

// n points 10 ft apart along +x from x0 at lane z, at a speed.
inline std::vector<LinePoint> lane(float x0, float z, int n = 6, float speed = 40) {
    std::vector<LinePoint> p;
    for (int i = 0; i < n; i++) p.push_back({x0 + 10.0f * float(i), 0, z, speed, 0});
    return p;
}

// n points on a circle of radius r round (cx, cz), from angle a0 by step da (radians).
inline std::vector<LinePoint> arc(float cx, float cz, float r, double a0, double da, int n = 6, float speed = 40) {
    std::vector<LinePoint> p;
    for (int i = 0; i < n; i++) {
        double a = a0 + da * i;
        p.push_back({cx + r * float(std::cos(a)), 0, cz + r * float(std::sin(a)), speed, 0});
    }
    return p;
}
