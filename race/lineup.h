#pragma once
// LineUp: who starts in each rider slot, kept between races; the menus fill it.
#include "engine/race_state.h"

// RiderSlotKind: what race reset puts into a slot.
using RiderSlotKind = int;
constexpr RiderSlotKind kSlotEmpty = 0;     // while a demo plays: its next rider
constexpr RiderSlotKind kSlotLocalHuman = 1;
constexpr RiderSlotKind kSlotRobot = 2;     // the next robot of the shuffled roster
constexpr RiderSlotKind kSlotRobot125 = 3;  // a robot on a bike whose model name holds "125"
constexpr RiderSlotKind kSlotRobot250 = 4;  // ... "250"
constexpr RiderSlotKind kSlotRemote = 5;    // a rider of the online race
constexpr RiderSlotKind kSlotNumberedRobot = 1000;  // + n: the robot with rider number n

extern RiderSlotKind g_lineup[kRiderSlots];

// Every slot s moves to slot (s + n) mod kRiderSlots; a negative n turns the other way.
void race_lineup_rotate(RiderSlotKind* kinds, int n);
