/*
 * Holds the shared line-up and turns it through a copy, so no slot is overwritten before it is
 * read.
 */
#include "race/lineup.h"

RiderSlotKind g_lineup[kRiderSlots];

void race_lineup_rotate(RiderSlotKind* kinds, int n) {
    // A C++ remainder keeps the sign of n, so the second step brings a negative shift into range.
    int shift = ((n % kRiderSlots) + kRiderSlots) % kRiderSlots;
    if (shift == 0) return;
    RiderSlotKind turned[kRiderSlots];
    for (int s = 0; s < kRiderSlots; s++) turned[(s + shift) % kRiderSlots] = kinds[s];
    for (int s = 0; s < kRiderSlots; s++) kinds[s] = turned[s];
}
