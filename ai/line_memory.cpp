#include "ai/line_memory.h"

#include "ai/line_store.h"
#include "engine/race_state.h"

namespace {

int store_slots() {
    if (!g_race.line_store) return 0;
    return (g_race.first_lap_segments + g_race.normal_lap_segments) * kLineSlotsPerSegment;
}

}  // namespace

void ai_lines_save() {}

void ai_lines_empty() {
    for (int i = 0, n = store_slots(); i < n; i++) ai_line_slot_clear(&g_race.line_store[i]);
}

void ai_lines_load(int skill) { (void)skill; }

void ai_lines_tidy() {}

void ai_lines_reset_picks() {
    for (int i = 0, n = store_slots(); i < n; i++) g_race.line_store[i].last_picked = -1000000;
}
