#pragma once
// Who rides each rider slot: the slot kinds that race reset is given, made
// into the kinds it builds the race from.
#include "race/lineup.h"
#include "race/rider_identity.h"

// The identity each slot's bike was made from (as given, before the model's
// alias), set as race reset and the time trial create the bikes; recordings
// write it into their header.
extern RiderIdentity g_slot_identity[kRiderSlots];

// 1 for the kinds a robot rides (from the roster, on a "125" or "250" bike, or by number).
int race_slot_is_robot(RiderSlotKind kind);

// The kinds race reset builds from, into out, and the slot to view:
// - a kind it does not know counts as an empty slot;
// - the first local human is viewed and any further one becomes an empty slot;
// - else the first slot that is not empty is viewed;
// - all empty: with no demo riders to read slot 0 gets a robot and the view
//   stays on `viewed`; with demo riders slot 0 is viewed.
int race_resolve_kinds(const RiderSlotKind* kinds, int demo_riders, int viewed, RiderSlotKind out[kRiderSlots]);
