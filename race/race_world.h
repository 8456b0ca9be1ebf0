#pragma once
// The race world: the physics world with its contact joint group, and race
// reset, the one operation that starts every race.
#include <ode/ode.h>

extern dWorldID g_world;
extern dJointGroupID g_contact_group;
extern int g_time_trial;

// Creates the physics world; starts a race at once when "--track" chose one.
void race_world_create();
void race_world_destroy();

// Starts a race: kinds is the RiderSlotKind of every slot (NULL: time trial).
void race_reset(const int* kinds, int playback, int record, int time_limit, int laps, int skill);
void race_time_trial_restart();
