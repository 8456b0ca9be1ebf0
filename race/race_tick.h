#pragma once
// One simulation tick of 1/128 s of the whole race. Called by the main loop
// once per due tick, by the step key while paused and by demo seeking.
void race_tick();

// The order of the collision list: the faster frame body first (by squared speed).
int race_cmp_speed(const void* a, const void* b);
