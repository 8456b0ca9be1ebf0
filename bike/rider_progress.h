#pragma once
// A rider's progress along the course, kept in its bike record: the gates
// passed in order, the tick stamp of each gate position, and the laps and lap
// times that follow from them and the track's lap lists (g_race). Gate
// positions count over the whole race: the first-lap list (F entries) once,
// then the normal-lap list (N entries) over and over. All times are ticks;
// lap times are seconds.
#include "bike/bike.h"
#include "bike/vec3.h"
#include "engine/race_state.h"

#include <cstdint>

// Gate positions a stamp array may hold: the first lap and 1000 laps of the
// longest lap list, more than any race rides. A position beyond it (a gate
// count from the network, say) is not stored, so no sender can make the
// array grow without bound.
constexpr int32_t kMaxGateStamps = kMaxLapEntries * 1001;

// 1 when the track has timing gates and both lap lists (F and N above 0).
int race_course_has_gates();

// Gates passed in order: also the position of the rider's next gate.
int race_gates_passed(const Bike* b);
// The tick at which the rider passed gate position k; -1 for a gate it did
// not pass or a position outside the stamp array.
int race_get_gate_time(const Bike* b, int k);
// Stamps position k: the array grows with -1 until k fits. A negative k, a k
// of kMaxGateStamps or more, or a failed growth stores nothing.
void race_set_gate_time(Bike* b, int k, int tick);
// Puts the rider back to n gates passed (n held within 0..kMaxGateStamps):
// below its gates passed the finished flag goes; stamps from n on are
// dropped; the mishap state is cleared.
void race_rewind_progress(Bike* b, int n);

// The place of the rider's next gate within its lap: 0 without gates, the
// gates passed while below F, else ((gates passed - F) mod N) + 1.
int race_gate_in_lap(const Bike* b);
// Laps completed: 0 without gates or below F gates, else (passed - F) / N + 1.
int race_laps_completed(const Bike* b);
// Seconds of completed lap n (n < 0: the last completed lap). Lap 1 runs from
// the gate drop (start tick) to the stamp of position F - 1, lap n > 1 from
// stamp F - 1 + N (n - 2) to stamp F - 1 + N (n - 1). 0 for a lap not
// completed, n = 0, a missing stamp at either end, or a track without gates.
float race_lap_time(const Bike* b, int n);
// 1 when gate position p ends a lap: p + 1 - F is 0 or a multiple of N.
int race_position_ends_lap(int p);
// The gate position that ends the finish lap L (g_race.finish_lap):
// F + (L - 1) N - 1, 0 when L is 0. Held within the int range.
int race_finish_gate();
// 1 while a mishap is pending and the rider has not finished.
int race_rider_in_mishap(const Bike* b);

// 1 when the ground-plane points a and b (x and z; y ignored) lie on opposite
// sides of the line through p and q; a point on the line counts as the
// non-negative side. Inline: the robots' field look asks it for every edge
// of every near bike.
inline int race_segment_crosses(Vec3f p, Vec3f q, Vec3f a, Vec3f b) {
    auto side = [&](Vec3f c) { return (p.z - q.z) * (c.x - p.x) + (q.x - p.x) * (c.z - p.z) >= 0; };
    return side(a) != side(b);
}
