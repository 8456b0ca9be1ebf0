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

// The bike of standings row i; NULL for a row without one or i out of range.
Bike* race_standings_bike(int row);
// Rebuilds the live standings from the riders' progress. The gate bookkeeping
// calls it after every passed gate.
void race_update_standings();
// Gives the gate bookkeeping (ai/) the standings: the leader's gates passed and
// the rebuild after each gate.
void race_standings_hooks_install();
