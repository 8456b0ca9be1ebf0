#pragma once
// The line store: the riding lines the robots know of a track, kLineSlotsPerSegment
// slots for each group of course segments (g_race.line_store, made by the
// track load). Segment s belongs to group s while s is below the first-lap
// segment count F, else to group F + (s - F) mod N, N the normal-lap segment
// count: every later lap shares the groups of the first normal lap.
// Times are ticks; a lower score is a better line.
#include "engine/race_state.h"

#include <cmath>
#include <cstdint>

// Ticks in 5 s: the penalty a failure adds to a line's score.
constexpr int32_t kLineFailurePenalty = int32_t(5.0 / kTick);
// While a group holds fewer proven lines (fewer failures than uses) than
// this, no proven line is given up.
constexpr int kLineProvenKept = 23;

// A point was recorded in the air: its speed carries the sign bit (0 ft/s
// too, as -0.0).
inline bool ai_point_airborne(const LinePoint& p) { return std::signbit(p.speed); }

// Groups of the store (F + N); 0 without a store.
int ai_line_groups();
// The group of course segment s (s >= 0), folded as above.
int ai_line_group(int segment);
// The kLineSlotsPerSegment slots of a group; NULL without a store or for a
// group outside it.
LineSlot* ai_line_group_slots(int group);
// The slot holding line id in the group; NULL for id 0, an id not there, or no group.
LineSlot* ai_line_find(int group, int32_t id);

// Score of one slot: with uses, the mean credited end time plus the failure
// penalty times the failures' share of all runs; without, the recorded end
// time x 5/4, plus the penalty after a failure. Computed without overflow and
// held within the int range.
int ai_line_score(const LineSlot* slot);
// The slot of the group to give up for a new line: the worst score, a line
// whose first point lies 2 ft or more from every other line's counting 3/4 of
// its score, proven lines spared while fewer than kLineProvenKept exist; the
// lower index on equal scores. -1 when no slot may be chosen (all free).
int ai_line_pick_victim(int group);

// Empties a slot: no points (freed), count 0, times and best times
// kNoLineTime, uses, sums and failures 0, id 0; its last-picked tick stays.
void ai_line_slot_clear(LineSlot* slot);

// A robot completed the line: uses + 1, the best times and the sums take the
// run's middle and end times (sums held at the int maximum). Unknown ids do nothing.
void ai_line_credit(int group, int32_t id, int32_t middle, int32_t end);
// A robot failed on the line: failures + 1. Unknown ids do nothing.
void ai_line_fail(int group, int32_t id);

enum class LineOffer { kCanceled, kDuplicate, kTooSlow, kStored };
// Offers a recorded line of the group with its middle and end times: an empty
// or canceled recording is refused, as is a copy of a stored line (same point
// count, every point within 1/16 ft and 1/16 ft/s) and a line slower than what
// it would replace (the first free slot, else the victim). A stored line gets
// a copy of the points and the next line id. Each outcome logs its line at a
// debug level above 0, naming the group.
LineOffer ai_line_offer(int group, const LinePoint* points, int count, bool canceled, int32_t middle, int32_t end);
