#pragma once
// A robot at the start: behind the gate it blips the throttle between quiet
// pauses, revs steadily from the 5-s time, and launches at its reaction time
// after the gate drop. Times are seconds since the race reset.
#include "bike/bike.h"

// One tick of start control (until 5 s after the gate drop). 1 while it
// drives the bike, 0 once the 2 s of the launch are over: the driver then
// takes the robot on.
int ai_start_control(Bike* bike);
// Launch control t seconds after the robot's launch moment: the clutch comes
// in over 0.25 s at full throttle, then automatic shifting takes over.
void ai_launch(Bike* bike, float t);
