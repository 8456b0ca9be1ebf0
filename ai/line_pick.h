#pragma once
// Picking a robot's line for the next course segment: every stored line of
// the segment's group scored by the cheapest chain of compatible lines it
// starts over the next kPickSegments segments (in the plan mode of the
// robot's personality and its lead), by the plan, and by how well it starts
// where the followed line ends; lines another robot took in the last 3 s count
// less. The picked line is joined to the followed line through a Hermite
// blend. Times are ticks, distances feet.
#include "bike/bike.h"

constexpr int kPickSegments = 8;

// The plan mode a robot picks by now: its far mode while it leads by more than
// its personality's gap threshold, else its near mode.
int ai_pick_mode(const Bike* bike);
// Picks the line of the bike's pick segment and appends it to the followed
// line (nothing when the group holds no line).
void ai_pick_line(Bike* bike);
