#pragma once
// The line store: the riding lines the robots know of a track, kLineSlotsPerSegment
// slots for each group of course segments (g_race.line_store, made by the
// track load). Segment s belongs to group s while s is below the first-lap
// segment count F, else to group F + (s - F) mod N, N the normal-lap segment
// count: every later lap shares the groups of the first normal lap.
#include "engine/race_state.h"

#include <cmath>
#include <cstdint>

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
// The slot of the group to give up for a new line (the worst score); -1 when
// all are free.
int ai_line_pick_victim(int group);
// Empties a slot: no points (freed), count 0, times and best times
// kNoLineTime, uses, sums and failures 0, id 0; its last-picked tick stays.
void ai_line_slot_clear(LineSlot* slot);
