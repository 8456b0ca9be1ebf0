#pragma once
// A robot's place on the line it follows (the bike's followed line and its
// point index).
#include "bike/bike.h"

// The real index of the point of the followed line nearest ahead of the frame:
// walking back from the point before the point index while points lie ahead
// (along the frame's forward axis), i is the first point behind (-1 for none);
// the result is i + 1 plus the frame's share of the way from point i to point
// i + 1 when that point lies ahead, else i + 1. Within 0 .. count - 1; 0 for
// an empty line.
double ai_line_nearest_point(const Bike* b);
// The nearest point's index as an index into the line: its integer part, held
// within 0 .. count - 1 (0 for an empty line).
int ai_line_nearest_index(const Bike* b);
