#include "race/race_world.h"

// No race starts yet: race reset loads no track and places no riders.
void race_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill) {
    (void)kinds;
    (void)playback;
    (void)record;
    (void)time_limit;
    (void)laps;
    (void)skill;
}

void race_time_trial_restart() {}
