/*
 * Answers yes-or-no questions about a rider slot, giving false for a slot number out of range.
 */
#include "race/scene_riders.h"

#include "bike/bike.h"
#include "engine/race_state.h"
#include "race/net_client.h"
#include "race/rider_state.h"

namespace {

Bike* bike_of(int slot) { return slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr; }

}  // namespace

bool scene_rider_in_mishap(int slot) {
    const Bike* b = bike_of(slot);
    return b && b->mishap != 0 && !b->finished;
}

// Asks by slot number alone, without looking for a bike there.
bool scene_remote_rider_stale(int slot) { return slot >= 0 && slot < kRiderSlots && !net_rider_state_fresh(slot); }

bool scene_rider_off_course(int slot) {
    Bike* b = bike_of(slot);
    return b && race_rider_off_course(b) != 0;
}
