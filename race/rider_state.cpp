/*
 * Judges one rider against the live standings from gate counts and gate time stamps. The
 * off-course test calls the finish test, so it too can set the rider's finished flag.
 */
#include "race/rider_state.h"

#include "bike/rider_progress.h"
#include "race/net_client.h"
#include "race/standings.h"

int race_check_finished(Bike* b) {
    if (b->finished) return 1;
    if (!race_course_has_gates() || g_standings_count <= 0) return 0;
    int finish = race_finish_gate();
    const Bike* leader = race_standings_bike(0);
    if (!leader || race_gates_passed(leader) <= finish) return 0;
    int leader_finish = race_get_gate_time(leader, finish);
    if (leader_finish == -1) return 0;
    // With f = 10, n = 8 and passed = 27 the reference is 9 + 8 * 2 = 25, so gate 26 belongs to
    // the lap still being ridden.
    int f = g_race.first_lap_count, n = g_race.normal_lap_count, passed = race_gates_passed(b);
    // The gate that ended the rider's latest lap (0 before the first lap ends).
    int reference = passed < f ? 0 : f - 1 + n * ((passed - f) / n);
    int own = race_get_gate_time(b, reference);
    if (own == -1 || own < leader_finish) return 0;
    b->finished = 1;
    return 1;
}

int race_rider_off_course(Bike* b) {
    int a = race_gates_passed(b);
    double last = a > 0 ? race_get_gate_time(b, a - 1) : g_race.start_tick;
    double now = double(g_race.tick) * kTick, bias = g_net.off_course_bias, scale = g_net.off_course_scale;
    if (last * kTick + bias > now) return 0;
    if (race_check_finished(b)) return 1;
    if (g_standings_count <= 1) return 0;
    for (int i = 0; i < g_standings_count; i++) {
        const Bike* other = race_standings_bike(i);
        if (!other) continue;
        if (race_gates_passed(other) <= a) return 0;
        int from = race_get_gate_time(other, a - 1), to = race_get_gate_time(other, a);
        if (from == -1 || to == -1) continue;
        // A last gate at 60 s, a stretch of 5 s for the other rider, scale 2 and bias 3 s make
        // this rider overdue from 73 s on.
        return last * kTick + scale * (double(to) - from) * kTick + bias <= now;
    }
    return 0;
}
