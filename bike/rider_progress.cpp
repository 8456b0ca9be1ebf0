/*
 * Keeps a rider's gate count and gate stamps, and derives place, laps and lap times from them and
 * the lap list lengths in g_race. Nothing derived is stored, so rewinding next_gate moves laps and
 * place with it. The functions that divide by normal_lap_count first ask race_course_has_gates,
 * which rules out a zero divisor.
 */
#include "bike/rider_progress.h"

#include "platform/vorn_array.h"

#include <algorithm>
#include <climits>

namespace {

int clamp_int(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

int race_course_has_gates() {
    const RaceState& r = g_race;
    return r.gate_count > 0 && r.gates && r.lap_entries && r.first_lap_count > 0 && r.normal_lap_count > 0;
}

int race_gates_passed(const Bike* b) { return b->next_gate; }

int race_get_gate_time(const Bike* b, int k) {
    if (k < 0 || k >= b->gate_ticks.count) return -1;
    return vorn_array_items<int32_t>(&b->gate_ticks)[k];
}

void race_set_gate_time(Bike* b, int k, int tick) {
    if (k < 0 || k >= kMaxGateStamps) return;
    const int32_t missed = -1;
    DynArray& a = b->gate_ticks;
    while (a.count <= k) {
        // The append makes the room; the loop below then fills it up to k, and another append
        // follows only if k still doesn't fit.
        if (!vorn_array_append(&a, &missed)) return;
        // The rest of the room the append made, without a call for each.
        int32_t* stamps = vorn_array_items<int32_t>(&a);
        while (a.count < a.capacity && a.count <= k) stamps[a.count++] = missed;
    }
    vorn_array_items<int32_t>(&a)[k] = tick;
}

void race_rewind_progress(Bike* b, int n) {
    n = std::clamp(n, 0, kMaxGateStamps);
    // This compares with the old gate count, so it must come before next_gate is overwritten.
    if (n < b->next_gate) b->finished = 0;
    if (b->gate_ticks.count > n) b->gate_ticks.count = n;
    b->next_gate = n;
    b->mishap = 0;
}

int race_gate_in_lap(const Bike* b) {
    if (!race_course_has_gates()) return 0;
    int f = g_race.first_lap_count, passed = race_gates_passed(b);
    if (passed < f) return passed;
    // With F = 5 and N = 8, 5 gates passed give 1, 12 give 8 and 13 give 1 again.
    return (passed - f) % g_race.normal_lap_count + 1;
}

int race_laps_completed(const Bike* b) {
    if (!race_course_has_gates()) return 0;
    int f = g_race.first_lap_count, passed = race_gates_passed(b);
    if (passed < f) return 0;
    return (passed - f) / g_race.normal_lap_count + 1;
}

float race_lap_time(const Bike* b, int n) {
    if (!race_course_has_gates()) return 0;
    int laps = race_laps_completed(b);
    if (n < 0) n = laps;
    // A negative n with no lap completed has become 0 here and ends as 0 seconds.
    if (n <= 0 || n > laps) return 0;
    int64_t f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    // n <= laps keeps both positions within the gates passed.
    int end = race_get_gate_time(b, int(f - 1 + lap * (n - 1)));
    // With F = 5 and N = 8, lap 2 runs from position 4 to position 12.
    int start = n == 1 ? g_race.start_tick : race_get_gate_time(b, int(f - 1 + lap * (n - 2)));
    if (end == -1 || start == -1) return 0;
    return float(double(int64_t(end) - start) * kTick);
}

int race_position_ends_lap(int p) {
    if (!race_course_has_gates()) return 0;
    // Widened first, so that p + 1 can't overflow. With F = 5 and N = 8, positions 4, 12 and 20
    // end laps.
    int64_t rest = int64_t(p) + 1 - g_race.first_lap_count;
    return rest >= 0 && rest % g_race.normal_lap_count == 0;
}

int race_finish_gate() {
    int64_t laps = g_race.finish_lap;
    if (laps == 0) return 0;
    return clamp_int(int64_t(g_race.first_lap_count) + (laps - 1) * g_race.normal_lap_count - 1);
}

int race_rider_in_mishap(const Bike* b) { return b->mishap != 0 && !b->finished; }

