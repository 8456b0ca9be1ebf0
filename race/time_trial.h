#pragma once
// The time trial's part of the race tick: the laps of the rider (slot 0) and
// the ghost (slot 1) noted before the tick, and after it the lap timed, the
// best lap kept, the fastest lap's demo kept as the next attempt's ghost and
// the ghost started again.
#include <cstdint>

struct Bike;

// Before the tick: the laps completed by the rider and the ghost.
void race_time_trial_note_laps();
// After the tick: whatever the laps completed in this tick ask for.
void race_time_trial_after_tick();

// The time of the first full lap, from the stamp of the first lap's last gate
// (F - 1) to that of the lap after it (F + N - 1); 0 unless every gate
// between them was passed.
int32_t race_time_trial_lap(const Bike* bike);
// Puts the track folder's "lastlap.qvdemo" in the place of its
// "fastlap.qvdemo", through a temporary file; 1 when it was replaced.
int race_time_trial_keep_last_lap(const char* folder);
