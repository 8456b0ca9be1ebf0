#pragma once
// The race world: the physics world with its contact joint group, and race
// reset, the one operation that starts every race.
#include "bike/phys_world.h"
#include "race/lineup.h"

// The race's one physics world; NULL outside start-up to shutdown.
extern PhysWorld* g_world;
extern int g_time_trial;

// Creates the physics world; starts a race at once when "--track" chose one.
void race_world_create();
// Destroys it; the physics library is closed after it (phys_close).
void race_world_destroy();

// Starts a race: kinds holds the RiderSlotKind of every slot (NULL: time trial).
void race_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill);
void race_time_trial_restart();
