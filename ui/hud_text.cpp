/*
 * Turns standings, gate times and lap times into the strings and figures the display code draws.
 * Times stay in ticks, 128 to the second, until the final formatting. A standings row holds a gate
 * count and the tick of its last gate; times at earlier gates are looked up on the bike.
 * hud_gap_ticks and hud_best_lap serve both the pitboard and the results table, so a change to
 * either shows in both. The table reads g_standings until g_results_final is set, then g_results.
 */
#include "ui/hud_text.h"

#include "bike/bike.h"
#include "bike/rider_progress.h"
#include "race/race_world.h"
#include "race/rider_state.h"
#include "race/standings.h"
#include "ui/text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A missing bike reads as a gate not passed, so race_row_bike's result can be handed in unchecked.
int stamp(const Bike* b, int k) { return b ? race_get_gate_time(b, k) : -1; }

// The tick at which the row's rider passed gate k, -1 when not passed.
int row_stamp(const StandingsEntry& row, int k) {
    // The row's own tick counts for its last gate, because in the final results it can be later
    // than the bike's stamp by a penalty.
    if (k == row.gates - 1) return row.gates > 0 ? row.last_tick : -1;
    return stamp(race_row_bike(row), k);
}

int viewed_row(int slot) {
    for (int i = 0; i < g_standings_count; i++)
        if (g_standings[i].slot == slot) return i;
    return -1;
}

}  // namespace

std::string hud_race_length_text(int limit_ticks, int laps) {
    if (limit_ticks <= 0) return ui_format("%d laps", laps);
    // 7680 ticks make a minute: 11520 ticks are 1.5 and round to 2.
    int minutes = int(std::lround(double(limit_ticks) / 128 / 60));
    return laps > 0 ? ui_format("%d minutes + %d laps", minutes, laps) : ui_format("%d minutes", minutes);
}

// Linear and not clamped: 4000 rpm gives (0.1875 - 0.375) x 360 = -67.5, and above 16000 the
// needle runs on past 135.
float hud_needle_degrees(float rpm) { return (rpm * 0.000046875f - 0.375f) * 360.0f; }

int hud_gap_ticks(const StandingsEntry* rows, int count, int i) {
    if (count < 2 || i < 0 || i >= count) return 0;
    const StandingsEntry& a = rows[i];
    const StandingsEntry& b = rows[i == 0 ? 1 : i - 1];
    int ta, tb;
    if (a.gates == b.gates) {
        ta = a.last_tick, tb = b.last_tick;
    } else {
        // The riders are compared at the last gate both have passed: with 12 and 14 gates k is 11,
        // the last gate of the one behind.
        int k = std::min(a.gates, b.gates) - 1;
        ta = row_stamp(a, k), tb = row_stamp(b, k);
    }
    if (ta < 1 || tb < 1) return 0;
    return tb - ta;
}

int hud_best_lap(const Bike* b) {
    int laps = race_laps_completed(b), best = 0, best_ticks = 0;
    for (int n = 2; n <= laps; n++) {
        int t = race_lap_ticks(b, n);
        // The strict comparison keeps the earlier of two equally fast laps.
        if (t != 0 && (best == 0 || t < best_ticks)) best = n, best_ticks = t;
    }
    return best;
}

std::string hud_tenths_text(int ticks) {
    // Cut off, not rounded: 8000 ticks are 625 tenths, shown as 1:02.5.
    int tenths = int(int64_t(std::max(ticks, 0)) * 10 / 128);
    return ui_format("%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
}

std::string hud_millis_text(int ticks) {
    // 64 bits, as the product would overflow 32 bits after about 4.7 hours of ticks.
    int64_t ms = int64_t(std::max(ticks, 0)) * 1000 / 128;
    return ui_format("%d:%02d.%03d", int(ms / 60000), int(ms / 1000 % 60), int(ms % 1000));
}

PitboardText hud_pitboard_text(int slot) {
    PitboardText p;
    const Bike* b = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    if (!b) return p;
    int row = viewed_row(slot);
    int place = row + 1;  // 0 for a rider missing from the standings
    p.number = b->number_text;
    p.place = g_time_trial ? ui_format("P%d", place) : ui_format("L%d P%d", race_laps_completed(b) + 1, place);
    p.gap = ui_format("%+.1f ", row < 0 ? 0.0 : hud_gap_ticks(g_standings, g_standings_count, row) / 128.0);
    int last = 0, best = 0;
    if (g_time_trial) {
        last = g_race_control.last_lap, best = g_race_control.best_lap;
    } else {
        int n = race_laps_completed(b);
        // The first lap is not offered as the last one, just as hud_best_lap passes over it.
        if (n >= 2) last = race_lap_ticks(b, n);
        best = race_lap_ticks(b, hud_best_lap(b));
    }
    if (last > 0) p.last = "Last - " + hud_tenths_text(last) + " ";
    if (best > 0) p.best = "Best - " + hud_tenths_text(best);
    return p;
}

std::string hud_lapping_text(int slot) {
    int me = viewed_row(slot);
    const Bike* own = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    std::string text;
    if (me < 0 || !own || g_standings_count < 2) return text;
    const int f = g_race.first_lap_count, lap = g_race.normal_lap_count;
    if (lap <= 0) return text;
    const int h = g_standings[me].gates, th = g_standings[me].last_tick;
    for (int i = 0; i < me; i++) {
        const int g = g_standings[i].gates, tg = g_standings[i].last_tick;
        if (h < f || h >= g) continue;
        // Takes whole laps off g until the count is at most h, which finds the viewed rider's own
        // passing of the gate the other reached last. With 10 gates a lap, h = 25 and g = 34, k =
        // 34 - 10 - 1 = 23.
        int k = g - lap * ((g - h - 1) / lap + 1) - 1;
        int t = stamp(own, k);
        if (t < 0 || tg < t || (th - t) * (1.0 / 128) > 15) continue;
        // How long after the viewed rider the other passed that spot: 256 ticks give 2.0 seconds.
        double e = (tg - t) * (1.0 / 128);
        if (e <= 0 || e > 3) continue;
        const Bike* other = race_row_bike(g_standings[i]);
        std::string part = ui_format(" %.5s (%.1f) ", other ? other->number_text : "", e);
        if (text.size() + part.size() < 1024) text += part;
    }
    return text;
}

ResultsTable hud_results_table(int slot) {
    ResultsTable t;
    t.final = g_results_final != 0;
    const StandingsEntry* rows = t.final ? g_results : g_standings;
    int count = t.final ? g_results_count : g_standings_count;
    if (count < 1) return t;
    Bike* first = race_row_bike(rows[0]);
    if (!first || !race_check_finished(first)) return t;
    t.shown = true;
    t.title = t.final ? "Final Results" : "Unofficial Results";
    for (int i = 0; i < count; i++) {
        Bike* b = race_row_bike(rows[i]);
        // Skipped riders still use up their number, since the position is taken from i and not
        // from the rows added.
        if (!b || (!t.final && !race_check_finished(b))) continue;
        int best = hud_best_lap(b);
        ResultsTable::Row r;
        r.pos = ui_format("%d", i + 1);
        r.number = ui_format("%3s", b->number_text);
        r.lap = ui_format("L%d", race_row_laps(rows[i].gates));
        // The gap is negative for a rider behind, so the sign is turned; the first row, measured
        // against the second, comes out as 0.
        r.gap = ui_format("%7.3f", std::max(0, -hud_gap_ticks(rows, count, i)) / 128.0);
        r.best = hud_millis_text(race_lap_ticks(b, best));
        r.best_lap = ui_format("(%d)", best);
        r.viewed = rows[i].slot == slot;
        t.rows.push_back(r);
    }
    if (!t.final) return t;
    t.total = "Total Race Time: " + hud_millis_text(rows[0].last_tick - g_race.start_tick);
    for (int i = 0; i < count; i++) {
        const Bike* b = race_row_bike(rows[i]);
        int p = rows[i].gates;
        if (!b || p <= 0) continue;
        int at = stamp(b, p - 1);
        // A result later than the bike's own stamp at the same gate is a time penalty: 640 ticks
        // more read as 5.00 seconds.
        if (at < 0 || at >= rows[i].last_tick) continue;
        std::string line = ui_format("%3s penalized ", b->number_text);
        int taken = race_laps_completed(b) - race_row_laps(p);
        if (taken > 0) line += ui_format("%d %s ", taken, taken == 1 ? "lap" : "laps");
        line += ui_format("%.2f seconds for cutting track", (rows[i].last_tick - at) / 128.0);
        t.penalties.push_back(line);
    }
    return t;
}
