#include "ai/line_memory.h"

#include "engine/race_state.h"

#include <cstdlib>

namespace {

int store_slots() {
    if (!g_race.line_store) return 0;
    return (g_race.first_lap_segments + g_race.normal_lap_segments) * kLineSlotsPerSegment;
}

}  // namespace

void ai_lines_save() {}

void ai_lines_empty() {
    for (int i = 0, n = store_slots(); i < n; i++) {
        LineSlot& s = g_race.line_store[i];
        std::free(s.points);
        s.points = nullptr;
        s.count = 0;
        s.middle_time = s.end_time = kNoLineTime;
        s.uses = 0;
        s.best_middle = s.best_end = kNoLineTime;
        s.sum_middle = s.sum_end = 0;
        s.failures = 0;
        s.id = 0;
    }
}

void ai_lines_load(int skill) { (void)skill; }

void ai_lines_tidy() {}

void ai_lines_reset_picks() {
    for (int i = 0, n = store_slots(); i < n; i++) g_race.line_store[i].last_picked = -1000000;
}
