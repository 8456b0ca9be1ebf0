/*
 * Reads and rewinds a bike's gate progress, where the next gate's index doubles as the number of
 * gates passed.
 */
#include "ai/race_progress.h"

#include "engine/race_state.h"

int race_gates_passed(const Bike* b) { return b->next_gate; }

int32_t race_get_gate_time(const Bike* b, int k) {
    if (k < 0 || k >= b->gate_ticks.count) return -1;
    return vorn_array_items<int32_t>(&b->gate_ticks)[k];
}

void race_rewind_progress(Bike* b, int n) {
    if (n < 0) n = 0;
    // Must run before next_gate is overwritten below.
    if (n < b->next_gate) b->finished = 0;
    if (b->gate_ticks.count > n) b->gate_ticks.count = n;
    b->next_gate = n;
    b->mishap = 0;
}

int race_laps_completed(const Bike* b) {
    int first = g_race.first_lap_count, per_lap = g_race.normal_lap_count;
    if (g_race.gate_count == 0 || per_lap <= 0 || b->next_gate < first) return 0;
    // With 5 gates in the first lap and 4 in later ones, 5 to 8 gates passed give 1 lap and 9 give
    // 2.
    return (b->next_gate - first) / per_lap + 1;
}

int race_rider_off_course(const Bike* b) {
    (void)b;
    return 0;
}
