#pragma once
// The dab and pivot assist: a rider sitting with a foot out (sit/dab above 0)
// at low speed. The foot goes down (the dab value rises), a side force at the
// rider's height pushes the leaning bike back upright, and a nearly stopped,
// leaning bike with "dab when stopped" on pivots about the vertical toward the
// course. Runs at the end of the force step with this tick's inputs.
#include "bike/bike.h"

void bike_dab_assist(Bike* bike);

// A point the bike should turn toward (depth starts at 0): a robot's followed
// line at its point index; any other rider the fastest recorded line of its
// course segment, four points past the one nearest the frame; else the next
// timing gate (the frame's own position on a track without gates).
Vec3f bike_line_lookahead(const Bike* bike, int depth);
