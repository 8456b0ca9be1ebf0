#pragma once
// The bikes' part of a fresh run: no ground to ride on until a track points
// the bikes at its terrain, no sound driver for engine voices until one opens,
// no dirt in the air. The model table, the shape caches and the engine-sound
// caches stay.
void bike_reset_run_state();
