/*
 * Defines the one race record, its fields starting at their defaults.
 */
#include "engine/race_state.h"

RaceState g_race;
