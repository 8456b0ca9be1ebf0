#include "race/scene_riders.h"

#include "bike/bike.h"
#include "engine/race_state.h"

bool scene_rider_in_mishap(int slot) {
    if (slot < 0 || slot >= kRiderSlots) return false;
    const Bike* b = g_race.bikes[slot];
    return b && b->mishap != 0 && !b->finished;
}

bool scene_remote_rider_stale(int slot) {
    (void)slot;
    return false;
}

bool scene_rider_off_course(int slot) {
    (void)slot;
    return false;
}
