#pragma once
// The standings: riders ordered by gates passed, then by the tick of the last
// gate, then by slot. The same update fixes the half-race and finish laps of
// a timed race, ends the race, charges course-cutting penalties, makes the
// final order, writes "@results.txt" and records the points-series event.
#include "engine/race_state.h"

#include <cstdint>
#include <string>

struct Bike;

struct StandingsEntry {
    int slot;
    int gates;      // gates passed
    int last_tick;  // tick of the last gate passed; 0 when none
};

extern StandingsEntry g_standings[kRiderSlots];
extern int g_standings_count;
// The final order (penalties included in gates and ticks), made once per race.
extern StandingsEntry g_results[kRiderSlots];
extern int g_results_count;
// Set when the race's final order is made; race reset clears it. While it is
// set, the update does nothing.
extern int g_results_final;

// The order of the rows: more gates first, then the earlier last gate, then the lower slot.
int race_cmp_standing(const void* a, const void* b);
// Rebuilds the live standings; in a timed race fixes the half-race and finish
// laps; when every rider is done, makes the final order, writes the results
// file (when the winner finished) and records the series event. The gate
// bookkeeping calls it after every passed gate, the online race every 512 ticks.
void race_update_standings();
// The bike of standings row i; NULL for a row without one or i out of range.
Bike* race_standings_bike(int row);
// The bike of a row of any list of rows; NULL for an empty slot.
Bike* race_row_bike(const StandingsEntry& row);
// Gives the gate bookkeeping (ai/) the standings: the leader's gates passed and
// the rebuild after each gate.
void race_standings_hooks_install();
// Empties the live standings and the final order (race world teardown, tests).
void race_standings_clear();

// 1 when the slot is driven by the local human online without a grid position
// (a rider warming up, who takes part in nothing the standings decide).
int race_slot_warming_up(int slot);

// The average ticks the riders of the live standings took from gate position
// start to gate position end (a stretch of the first lap, or the same stretch
// in every completed lap), or 7680 (60 s) when nobody has it.
int race_avg_others_time(int start, int end);
// The course-cutting penalty of a rider, in ticks: for every run of missed
// gates, how much faster than the others' average for that stretch plus 1 s
// it reached the next gate it passed.
int race_cut_penalty(const Bike* b);
// Ticks of completed lap n (1 = from the gate drop); 0 when a stamp is missing
// or the lap is not completed.
int race_lap_ticks(const Bike* b, int n);
// The best lap's number: the fastest non-zero lap of laps 2..completed (the
// earliest on ties), else the last completed lap; 0 below 2 laps.
int race_best_lap(const Bike* b);
// Charges a penalty of p ticks on a row of rider b: while a best lap's time
// fits in what is left and the row has more than the first lap's gates, one
// lap comes off the row's gates per best-lap time; the rest adds to its tick.
void race_penalise_row(StandingsEntry* row, const Bike* b, int p);
// Laps counted from a row's gates: 0 below the first lap's gates, else
// (gates - F) / N + 1.
int race_row_laps(int gates);

// The text of "@results.txt" for the final order, with the given date in
// seconds since 1970 on its first line.
std::string race_results_text(int64_t date);
// Writes the results file through a temporary file and rename; 1 when written.
int race_results_write(int64_t date);
