#pragma once
// The bikes' part of a fresh run: no ground to ride on until a track points
// the bikes at its terrain, and no dirt in the air. The model table and the
// shape caches stay.
void bike_reset_run_state();
