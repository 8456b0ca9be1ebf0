#pragma once
// The texts and numbers the HUD and the information overlay show, built from
// race control's state without drawing anything.
#include <string>
#include <vector>

struct Bike;
struct StandingsEntry;

// The race's length: "%d laps" without a time limit, else the rounded minutes
// with "+ %d laps" when the lap count is positive.
std::string hud_race_length_text(int limit_ticks, int laps);
// The needle's turn, clockwise from straight up, in degrees: -135 at 0 rpm,
// 0 at 8000, 135 at 16000.
float hud_needle_degrees(float rpm);
// Gap of row i in ticks against the row directly ahead (row 0: against row 1):
// positive when row i is ahead. 0 with fewer than two rows, i out of range or
// a gate not passed.
int hud_gap_ticks(const StandingsEntry* rows, int count, int i);
// Best lap for the HUD: the fastest non-zero lap of laps 2..completed; 0 when none.
int hud_best_lap(const Bike* b);
// "%d:%02d.%d" of minutes, seconds and tenths of a tick count.
std::string hud_tenths_text(int ticks);
// "%d:%02d.%03d" of minutes, seconds and milliseconds of a tick count.
std::string hud_millis_text(int ticks);

// The pitboard of the viewed slot: number, "L%d P%d" (or "P%d" in a time
// trial), the gap, and the last and best laps ("" when not shown).
struct PitboardText {
    std::string number, place, gap, last, best;
};
PitboardText hud_pitboard_text(int slot);
// The lapping warning: " %.5s (%.1f) " for each rider ahead on the road within
// 3 s behind the viewed rider while a lap or more ahead in the race; "" for none.
std::string hud_lapping_text(int slot);

// The results table: shown once the first row's rider has finished.
struct ResultsTable {
    bool shown = false;
    bool final = false;
    std::string title;
    struct Row {
        std::string pos, number, lap, gap, best, best_lap;
        bool viewed;
    };
    std::vector<Row> rows;
    std::string total;               // "Total Race Time: ..." when final
    std::vector<std::string> penalties;  // "%3s penalized ..." when final
};
ResultsTable hud_results_table(int slot);
