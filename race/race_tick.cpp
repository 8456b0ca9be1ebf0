#include "race/race_tick.h"

#include "engine/race_state.h"

// Race reset places no riders yet: a tick only advances the race's tick counter.
void race_tick() { g_race.tick++; }
