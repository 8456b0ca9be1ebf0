#include "race/race_world.h"

// Race reset arrives with the riders, the track load and the demos.
void race_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill) {
    (void)kinds;
    (void)playback;
    (void)record;
    (void)time_limit;
    (void)laps;
    (void)skill;
}

void race_time_trial_restart() {}
