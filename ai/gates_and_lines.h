#pragma once
// The gate and line bookkeeping of one bike, run by the race tick for every
// bike after its force step:
// - a bike not driven by the auto pilot records its riding line, one point of
//   its frame every kLineRecordTicks ticks, into the recording buffer of the
//   course segment it rides (buffer s mod 2);
// - the bike passes timing gates with its front wheel: each passed gate is
//   stamped and advances the gates passed; a gate two or three behind that was
//   skipped can be ridden through again, a gate one or two ahead skips those
//   between; no gate beyond an unpassed finish line counts;
// - at each gate that ends a course segment, the line a rider has just
//   finished is offered to the line store, or the line a robot followed is
//   credited or failed;
// - a finished lap may finish the race; the standings are rebuilt after every gate.
#include "bike/bike.h"

#include <cstdint>

constexpr int32_t kLineRecordTicks = 32;

// One tick of it; nothing on a track without gates or for a finished bike.
void ai_gates_and_lines_step(Bike* b);

// The recording buffer of course segment s (s mod 2).
DynArray* ai_line_buffer(Bike* b, int segment);
// The point a recording takes of the bike now: the frame body's position,
// speed (sign bit set while neither wheel touches the ground) and lean.
LinePoint ai_line_point_of(const Bike* b);
