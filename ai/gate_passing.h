#pragma once
// The gate and line bookkeeping of every bike, once a tick after its force
// step: the timing gates it passes (stamps and progress, then the standings),
// the riding line it records and offers to the robots' line store.
// No gate is passed and no line recorded yet.
#include "bike/bike.h"

void ai_gates_and_lines_step(Bike* bike);
