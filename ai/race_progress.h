#pragma once
// A rider's progress through the timing gates, kept in its bike: the stamps
// (the tick each gate of the gate sequence was passed at, -1 for one it
// missed), the gates passed so far (the index of its next gate), the finished
// flag and the mishap state. The gate passing of the auto pilot's bookkeeping
// stamps them; race control reads and rewinds them. Ticks throughout.
#include "bike/bike.h"

// The gates passed: the index of the rider's next gate in the gate sequence.
int race_gates_passed(const Bike* bike);
// Stamp k, or -1 when k lies outside the stamps.
int32_t race_get_gate_time(const Bike* bike, int k);
// Back to n gates passed: the stamps cut to at most n, the mishap cleared, and
// the finished flag too when n is below the gates passed.
void race_rewind_progress(Bike* bike, int n);
// Laps completed: 0 without timing gates or before the first lap's last gate,
// then one more every lap of N gates.
int race_laps_completed(const Bike* bike);
// 1 when the rider is overdue at its next gate against the riders ahead.
// Nobody is overdue yet: no rider passes gates.
int race_rider_off_course(const Bike* bike);
