#pragma once
// The live standings: riders ordered by gates passed, then by the tick of the
// last gate, then by slot.
#include "engine/race_state.h"

struct StandingsEntry {
    int slot;
    int gates;      // gates passed
    int last_tick;  // tick of the last gate passed
};

extern StandingsEntry g_standings[kRiderSlots];
extern int g_standings_count;
// Set when the race's final order is made; race reset clears it.
extern int g_results_final;

// The order of the rows: more gates first, then the earlier last gate, then the lower slot.
int race_cmp_standing(const void* a, const void* b);
// Rebuilds the live standings from the bikes of the race: one row per slot
// holding a bike, in standings order. Nothing while the results are final.
// The race's end, its penalties and the results file are not decided yet.
// The gate bookkeeping calls it after every passed gate.
void race_update_standings();
// The bike of standings row i; NULL for a row without one or i out of range.
Bike* race_standings_bike(int row);
// Gives the gate bookkeeping (ai/) the standings: the leader's gates passed and
// the rebuild after each gate.
void race_standings_hooks_install();
