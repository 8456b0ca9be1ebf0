#pragma once
// The race world: the physics world with its contact joint group and the 160
// rider slots of the race state, and race reset, the one operation that starts
// every race: against robots, a series event, practice, a demo played back, a
// time trial, an online race.
#include "bike/phys_world.h"
#include "race/lineup.h"

struct Bike;

// The race's one physics world; NULL outside start-up to shutdown.
extern PhysWorld* g_world;
extern int g_time_trial;  // the race is a time trial

// Race control's values beside the race state, set at every race reset.
struct RaceControl {
    int online = 0;                // started with the online client's slot kinds
    int reload_requested = 0;      // the console asked for the track to be loaded afresh
    float start_position[3] = {};  // the local human's frame body at the reset, feet
    int32_t false_start = 0;       // ticks the local human is still held (online); 0: none
    // Time trial, in ticks (0: none): the best lap (kept until a time-trial
    // reset) and the last one; the laps completed by the rider (slot 0) and
    // the ghost (slot 1) before the tick.
    int32_t best_lap = 0, last_lap = 0;
    int32_t laps_before[2] = {};
};
extern RaceControl g_race_control;

// Creates the physics world, empties every slot and, when "--track" or a demo
// given on the command line chose a track, starts a race with one robot (or
// the demo's riders): no recording, no time limit, 1000 laps.
void race_world_create();
// Saves the robots' memory, frees every rider and the track, destroys the
// physics world; the physics library is closed after it (phys_close).
void race_world_destroy();

// Starts a race. kinds: the RiderSlotKind of every slot (NULL: a time trial;
// the online client's own kinds: an online race); playback 1 plays the chosen
// demo, record 1 records one; time limit in ticks (0: a race over laps); skill
// 0..2 (Novice, Amateur, Expert). A track that does not load leaves the world
// without riders and without a track.
void race_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill);
// A time trial's new attempt: the rider alone, back at the start of its lap.
void race_time_trial_restart();

// Where grid position g stands: one row on the starting gates per round of
// gates, each row 10 ft behind the one before and the first 0.625 ft behind
// the gates, facing as the gates do; without starting gates in a line across
// the terrain's middle, 5 ft apart.
struct GridSpot {
    float x, z;     // feet
    float heading;  // radians about the vertical; 0 faces -z
};
GridSpot race_grid_spot(int g);
// Where slot s of the given kind starts: offline on grid position s; online
// the local human on the grid position the server gave (a position that is
// no slot counts as none: the first starting gate, as grid position 0), every
// other rider in a row at (25 s + 25, 25) facing -z, moved by its frames.
GridSpot race_start_spot(int slot, RiderSlotKind kind);

// Tries at most this many heights, 1/4 ft apart, for a bike to clear the ground.
constexpr int kPlaceMaxRaises = 4096;
// Stands a bike at (x, z) facing the heading: rest pose, turned, moved onto
// the terrain's height sample there, and raised 1/4 ft at a time until it
// clears the ground. 0 when no height within kPlaceMaxRaises steps clears it
// (or the point is not finite): the bike is then left where it was.
int race_place_bike(Bike* bike, float x, float z, float heading);
// Frees the rider of a slot (its engine sound and bike); the slot is left
// empty and replayed.
void race_free_rider(int slot);
