#include "ai/line_store.h"

#include <cstdlib>

int ai_line_groups() {
    if (!g_race.line_store) return 0;
    return g_race.first_lap_segments + g_race.normal_lap_segments;
}

int ai_line_group(int segment) {
    int f = g_race.first_lap_segments, n = g_race.normal_lap_segments;
    if (segment < f || n <= 0) return segment;
    return f + (segment - f) % n;
}

LineSlot* ai_line_group_slots(int group) {
    if (group < 0 || group >= ai_line_groups()) return nullptr;
    return g_race.line_store + size_t(group) * kLineSlotsPerSegment;
}

int ai_line_pick_victim(int group) {
    const LineSlot* slots = ai_line_group_slots(group);
    if (!slots) return -1;
    for (int i = kLineSlotsPerSegment - 1; i >= 0; i--)
        if (slots[i].count > 0) return i;
    return -1;
}

void ai_line_slot_clear(LineSlot* s) {
    std::free(s->points);
    s->points = nullptr;
    s->count = 0;
    s->middle_time = s->end_time = kNoLineTime;
    s->uses = 0;
    s->best_middle = s->best_end = kNoLineTime;
    s->sum_middle = s->sum_end = 0;
    s->failures = 0;
    s->id = 0;
}
