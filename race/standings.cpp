/*
 * Orders the riders during a race and settles the result at its end. Each update rebuilds
 * g_standings from the gate stamps, where -1 marks a missing one, and fixes the laps of a timed
 * race. Once every rider is done, the rows are built again in g_results, cut penalties are
 * charged, the results file is written if the winner has finished, and series_record_event is
 * called. From then on g_results_final stops further updates. Penalties compare a rider with
 * averages over g_standings, so those rows must be up to date first.
 */
#include "race/standings.h"

#include "ai/ai_hooks.h"
#include "bike/bike.h"
#include "bike/rider_progress.h"
#include "engine/util_sort.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/net_client.h"
#include "race/race_world.h"
#include "race/rider_state.h"
#include "race/series.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

StandingsEntry g_standings[kRiderSlots];
int g_standings_count = 0;
StandingsEntry g_results[kRiderSlots];
int g_results_count = 0;
int g_results_final = 0;

namespace {

constexpr int kNoFinishLap = 1000000;  // the half-race or finish lap not fixed yet
constexpr int kNobodysStretch = 7680;  // 60 s

int clamp_int(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// One row per slot holding a bike, sorted.
int build_rows(StandingsEntry* rows) {
    int n = 0;
    for (int s = 0; s < kRiderSlots; s++) {
        const Bike* b = g_race.bikes[s];
        if (!b) continue;
        int gates = race_gates_passed(b);
        rows[n++] = {s, gates, gates > 0 ? race_get_gate_time(b, gates - 1) : 0};
    }
    util_heapsort(rows, size_t(n), sizeof(StandingsEntry), race_cmp_standing);
    return n;
}

int stamp(const Bike* b, int k) { return race_get_gate_time(b, k); }

// 1 when every stamp of positions a < k < b is present.
int stamps_between_present(const Bike* b, int a, int c) {
    for (int k = std::max(a + 1, 0); k < c; k++)
        if (stamp(b, k) == -1) return 0;
    return 1;
}

// The rider's ticks over the stretch start..end, -1 when it has none.
int64_t stretch_ticks(const Bike* b, int start, int end) {
    int f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    // A stretch beginning in the first-lap gates is passed once; a later one comes round every lap
    // and is averaged below.
    if (start < f) {
        int t0 = start < 0 ? 0 : stamp(b, start), t1 = stamp(b, end);
        if (t0 == -1 || t1 == -1 || !stamps_between_present(b, start, end)) return -1;
        return t1 >= t0 ? int64_t(t1) - t0 : -1;
    }
    if (lap <= 0) return -1;
    int64_t total = 0, count = 0;
    int passed = race_gates_passed(b);
    // Starts at the same place in the first normal lap: f 5, lap 8 and stretch 22..24 give 6..8,
    // then 14..16 and 22..24, as far as the rider has got. Laps with a missing stamp in the
    // stretch are left out.
    for (int64_t s = f + (start - f) % lap, e = int64_t(end) - start + s; e < passed; s += lap, e += lap) {
        int t0 = s < 0 ? 0 : stamp(b, int(s)), t1 = stamp(b, int(e));
        if (t0 == -1 || t1 == -1 || !stamps_between_present(b, int(s), int(e))) continue;
        if (int64_t(t1) - t0 < 0) continue;
        total += int64_t(t1) - t0;
        count++;
    }
    if (count == 0) return -1;
    return total / count;
}

// The lap ending at gate position g in a timed race's finish rule.
int finish_rule_gate() {
    // Finds the gate ending lap finish_lap - laps: with f 5, lap 8, laps 2 and finish_lap 6 that
    // is lap 4 and gate 4 + 8 * 3 = 28. Lap 0 has no such gate, so gate 0 stands in.
    int64_t f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    if (g_race.finish_lap == g_race.laps) return 0;
    return clamp_int(f - 1 + lap * (int64_t(g_race.finish_lap) - g_race.laps - 1));
}

void fix_timed_laps() {
    RaceState& r = g_race;
    Bike* leader = race_standings_bike(0);
    int leader_laps = leader ? race_laps_completed(leader) : 0;
    if (r.half_race_lap == kNoFinishLap && r.tick >= r.time_limit / 2) r.half_race_lap = leader_laps + 1;
    if (r.tick < r.time_limit) return;
    if (r.finish_lap == kNoFinishLap) {
        // The lap under way and then laps more: a leader with 3 laps done and laps 2 gives 6.
        r.finish_lap = clamp_int(int64_t(leader_laps) + r.laps + 1);
        return;
    }
    int g = finish_rule_gate();
    // A stamp from before the limit at that gate shows the lap was over in time, so the finish
    // moves one lap on. Each update moves it once at most; the next tests the following lap.
    for (int i = 0; i < g_standings_count; i++) {
        const Bike* b = race_standings_bike(i);
        if (!b) continue;
        int t = stamp(b, g);
        if (t > 0 && t < r.time_limit) {
            if (r.finish_lap < INT_MAX) r.finish_lap++;
            break;
        }
    }
}

// Every row is done: finished, or online a remote rider gone quiet or the
// local human warming up.
int every_rider_done() {
    for (int i = 0; i < g_standings_count; i++) {
        int slot = g_standings[i].slot;
        Bike* b = race_standings_bike(i);
        if (b && race_check_finished(b)) continue;
        if (g_race_control.online) {
            if (slot != g_net.own_slot && !net_rider_state_fresh(slot)) continue;
            if (race_slot_warming_up(slot)) continue;
        }
        return 0;
    }
    return 1;
}

void make_final_order() {
    g_results_count = build_rows(g_results);
    for (int i = 0; i < g_results_count; i++) {
        const Bike* b = race_row_bike(g_results[i]);
        // Penalties can change both gates and last tick, so the rows need a second sort.
        // g_standings is not touched, which keeps each penalty independent of those already
        // charged.
        if (b) race_penalise_row(&g_results[i], b, race_cut_penalty(b));
    }
    util_heapsort(g_results, size_t(g_results_count), sizeof(StandingsEntry), race_cmp_standing);
}

// Whole milliseconds of a tick count (truncated), as "%3d:%02d.%03d".
void append_time(std::string* out, int64_t ticks) {
    // 128 ticks make a second: 12345 ticks are 96445 ms, printed as 1:36.445.
    int64_t ms = std::max<int64_t>(ticks, 0) * 1000 / 128;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%3d:%02d.%03d", int(ms / 60000), int(ms / 1000 % 60), int(ms % 1000));
    *out += buf;
}

// The lap a gate position belongs to: the first-lap gates are lap 0, then every N.
int64_t lap_of_position(int64_t i) {
    int64_t f = g_race.first_lap_count, lap = std::max(g_race.normal_lap_count, 1);
    return i < f ? 0 : (i - f) / lap + 1;
}

}  // namespace

int race_cmp_standing(const void* a, const void* b) {
    const auto* x = static_cast<const StandingsEntry*>(a);
    const auto* y = static_cast<const StandingsEntry*>(b);
    if (x->gates != y->gates) return x->gates > y->gates ? -1 : 1;
    if (x->last_tick != y->last_tick) return x->last_tick < y->last_tick ? -1 : 1;
    return x->slot < y->slot ? -1 : (x->slot > y->slot ? 1 : 0);
}

int race_slot_warming_up(int slot) {
    return g_race_control.online && slot >= 0 && slot < kRiderSlots && g_race.control_kind[slot] == 0 &&
           g_net.grid >= kRiderSlots;
}

void race_update_standings() {
    if (g_results_final) return;
    g_standings_count = build_rows(g_standings);
    if (g_race.time_limit > 0) fix_timed_laps();
    if (g_race.tick < g_race.time_limit) return;
    if (!every_rider_done()) return;
    make_final_order();
    Bike* winner = g_results_count > 0 ? race_row_bike(g_results[0]) : nullptr;
    // Online every row can be done without a finish, so the file is written only for a winner that
    // has finished.
    if (g_standings_count > 0 && winner && race_check_finished(winner))
        race_results_write(int64_t(std::time(nullptr)));
    // Must be set before the call below, which chooses g_results over g_standings by it.
    g_results_final = 1;
    series_record_event();
}

Bike* race_row_bike(const StandingsEntry& row) {
    return row.slot >= 0 && row.slot < kRiderSlots ? g_race.bikes[row.slot] : nullptr;
}

Bike* race_standings_bike(int row) {
    if (row < 0 || row >= g_standings_count || row >= kRiderSlots) return nullptr;
    return race_row_bike(g_standings[row]);
}

void race_standings_clear() {
    // g_results_final keeps its value; while it is set race_update_standings does nothing.
    g_standings_count = 0;
    g_results_count = 0;
}

void race_standings_hooks_install() {
    g_ai_race_hooks.leader_gates_passed = [] {
        if (g_standings_count <= 0) return -1;
        const Bike* leader = race_standings_bike(0);
        // The stored row answers when the leader's slot has lost its bike since the last update.
        return leader ? race_gates_passed(leader) : g_standings[0].gates;
    };
    g_ai_race_hooks.update_standings = race_update_standings;
    g_ai_race_hooks.standings_bike = race_standings_bike;
}

// Averages over the standings rows, the rider being judged among them: its cut lap drops out in
// stretch_ticks, but its other laps may count.
int race_avg_others_time(int start, int end) {
    int64_t sum = 0, count = 0;
    for (int i = 0; i < g_standings_count; i++) {
        if (race_slot_warming_up(g_standings[i].slot)) continue;
        const Bike* b = race_standings_bike(i);
        if (!b) continue;
        int64_t t = stretch_ticks(b, start, end);
        if (t < 0) continue;
        sum += t;
        count++;
    }
    return count == 0 ? kNobodysStretch : clamp_int(sum / count);
}

int race_cut_penalty(const Bike* b) {
    int64_t p = 0, t0 = 0;
    int missing = 0;
    int n = std::min(race_gates_passed(b), int(b->gate_ticks.count));
    for (int i = 0; i < n; i++) {
        int t = stamp(b, i);
        if (t == -1) {
            missing++;
            continue;
        }
        if (missing >= 1) {
            // Makes a cut cost time: after missing gates 3 and 4 the stretch is 2..5. With an
            // average of 1000 the rider must have taken 1128 ticks (128 is one second), so 600
            // costs 528 and 1200 nothing.
            int64_t h = int64_t(race_avg_others_time(i - missing - 1, i)) + 128;
            if (t - t0 < h) p += h - (t - t0);
            missing = 0;
        }
        t0 = t;
    }
    return clamp_int(p);
}

int race_lap_ticks(const Bike* b, int n) {
    if (!race_course_has_gates() || n <= 0 || n > race_laps_completed(b)) return 0;
    int64_t f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    // Lap 1 runs from the start tick to gate f - 1, later laps from one lap end to the next: with
    // f 5 and lap 8, lap 3 is gates 12 to 20.
    int end = stamp(b, clamp_int(f - 1 + lap * (n - 1)));
    int start = n == 1 ? g_race.start_tick : stamp(b, clamp_int(f - 1 + lap * (n - 2)));
    if (end == -1 || start == -1) return 0;
    return clamp_int(int64_t(end) - start);
}

int race_best_lap(const Bike* b) {
    int laps = race_laps_completed(b);
    if (laps < 2) return 0;
    int best = 0, best_ticks = 0;
    // Lap 1 is left out, being run from the start over its own set of gates. Equal times keep the
    // earlier lap; if no lap has a time, the last one is returned.
    for (int n = 2; n <= laps; n++) {
        int t = race_lap_ticks(b, n);
        if (t != 0 && (best == 0 || t < best_ticks)) best = n, best_ticks = t;
    }
    return best ? best : laps;
}

// Charges whole laps first and the rest as time: with f 5 and lap 8, p 9000 and a best lap of 4000
// turn 29 gates into 13 and add the last 1000 to the tick. Without a usable best lap all of p
// becomes time.
void race_penalise_row(StandingsEntry* row, const Bike* b, int p) {
    int best = race_best_lap(b);
    if (best > 1 && p > 0) {
        int64_t f = g_race.first_lap_count, lap = g_race.normal_lap_count;
        int end = stamp(b, clamp_int(f - 1 + lap * (best - 1)));
        int before = stamp(b, clamp_int(f - 1 + lap * (best - 2)));
        int64_t t = int64_t(end) - before;
        // A best lap with a missing stamp (the fallback lap) gives no time:
        // taking it off would make the penalty grow.
        if (end != -1 && before != -1 && t > 0)
            while (t < p && row->gates > f) {
                p -= int(t);
                row->gates -= int(lap);
            }
    }
    row->last_tick = clamp_int(int64_t(row->last_tick) + p);
}

int race_row_laps(int gates) {
    int f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    if (gates < f || lap <= 0) return 0;
    return (gates - f) / lap + 1;
}

std::string race_results_text(int64_t date) {
    std::string out;
    char buf[512];
    std::snprintf(buf, sizeof buf, "Time=%.2f|Laps=%d|Track=%s|Date=%ld\r\n", g_race.time_limit * kTick, g_race.laps,
                  g_race.track_folder ? g_race.track_folder : "", long(date));
    out += buf;
    std::snprintf(buf, sizeof buf, "%4s | %12s | %4s | %10s | %4s | %10s\r\n", "No.", "Bike", "Laps", "Total Time",
                  "BLap", "Best Time");
    out += buf;
    for (int i = 0; i < g_results_count; i++) {
        Bike* b = race_row_bike(g_results[i]);
        if (!b || !race_check_finished(b)) continue;
        const char* model = b->model.model_name ? b->model.model_name : "";
        // Laps come from the row, after penalties; the stamp lists below use the bike's own gate
        // count.
        std::snprintf(buf, sizeof buf, "%4s | %12s | %4d | ", b->number_text, model, race_row_laps(g_results[i].gates));
        out += buf;
        append_time(&out, int64_t(g_results[i].last_tick) - g_race.start_tick);
        int best = race_best_lap(b);
        std::snprintf(buf, sizeof buf, " | %4d | ", best);
        out += buf;
        append_time(&out, race_lap_ticks(b, best));
        out += "\r\n";
    }
    // Every finisher's own stamps, one lap a line.
    for (int i = 0; i < g_results_count; i++) {
        Bike* b = race_row_bike(g_results[i]);
        if (!b || !race_check_finished(b)) continue;
        int passed = race_gates_passed(b);
        std::snprintf(buf, sizeof buf, "\r\n%d\r\n", passed);
        out += buf;
        for (int k = 0; k < passed; k++) {
            int t = stamp(b, k);
            if (t == -1)
                std::snprintf(buf, sizeof buf, "%8d", -1);
            else
                std::snprintf(buf, sizeof buf, "%8.3f", (int64_t(t) - g_race.start_tick) * kTick);
            out += buf;
            // The line ends at the last gate of a lap: f 5 and lap 8 put up to 5 stamps on the
            // first line and up to 8 on each further one.
            out += k + 1 < passed && lap_of_position(k + 1) == lap_of_position(k) ? " " : "\r\n";
        }
    }
    return out;
}

int race_results_write(int64_t date) {
    std::string text = race_results_text(date);
    VfsFile* f = vfs_fopen_replace("@results.txt");
    if (!f) {
        vorn_log("Can't write results.txt\n");
        return 0;
    }
    vfs_write(f, text.data(), text.size());
    // The new text takes the place of the old file only here, so this result decides success.
    if (!vfs_fclose_replace(f)) {
        vorn_log("Can't write results.txt\n");
        return 0;
    }
    return 1;
}
