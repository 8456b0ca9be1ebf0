#pragma once
// LineUp: who starts in each of the 160 slots (RiderSlotKind values), kept
// between races; the menus fill it.
#include "engine/race_state.h"

extern int g_lineup[kRiderSlots];

// Every slot s moves to slot (s + n) mod 160; a negative n turns the other way.
void race_lineup_rotate(int* kinds, int n);
