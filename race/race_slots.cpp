/*
 * Cleans the requested slot kinds in one pass, then picks the view and keeps a single local human
 * in a second, so the line-up handed back is consistent.
 */
#include "race/race_slots.h"

RiderIdentity g_slot_identity[kRiderSlots];

int race_slot_is_robot(RiderSlotKind k) {
    return k == kSlotRobot || k == kSlotRobot125 || k == kSlotRobot250 || k >= kSlotNumberedRobot;
}

int race_resolve_kinds(const RiderSlotKind* kinds, int demo_riders, int viewed, RiderSlotKind out[kRiderSlots]) {
    int first = kRiderSlots;
    for (int s = 0; s < kRiderSlots; s++) {
        RiderSlotKind k = kinds[s];
        // Kinds come from the menus, the configuration file and the server.
        if (k < kSlotEmpty || (k > kSlotRemote && k < kSlotNumberedRobot)) k = kSlotEmpty;
        out[s] = k;
        if (k != kSlotEmpty && first == kRiderSlots) first = s;
    }
    if (first < kRiderSlots)
        viewed = first;
    else if (demo_riders > 0)
        viewed = 0;
    else
        out[0] = kSlotRobot;
    bool human = false;
    for (int s = 0; s < kRiderSlots; s++) {
        if (out[s] != kSlotLocalHuman) continue;
        if (human) {
            out[s] = kSlotEmpty;
        } else {
            // A human overrides the earlier choice: with robot, human, human in slots 1 to 3, the
            // view moves from 1 to 2 and slot 3 is emptied.
            viewed = s;
            human = true;
        }
    }
    return viewed;
}
