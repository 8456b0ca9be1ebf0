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
