#include "race/race_tick.h"

#include "engine/race_state.h"

// Collisions, the world step and the riders arrive with the bikes; the tick
// counter already advances.
void race_tick() { g_race.tick++; }
