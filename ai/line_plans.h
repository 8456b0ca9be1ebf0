#pragma once
// The auto pilot's plans: which stored line of one course segment can be
// followed by which line of the next (they meet on the same curve without a
// big drop of speed), a cost for every line by plan mode, and the cheapest
// chains of compatible lines over several segments, found by dynamic
// programming over kLineSlotsPerSegment x kLineSlotsPerSegment transitions per
// segment. Race reset builds one plan per mode (the ids of the cheapest first
// lap and the cheapest repeating normal lap); the line picker runs the same
// search over the next segments every time a robot picks. Costs are ticks.
#include "bike/vec3.h"
#include "engine/race_state.h"

#include <cstdint>

// Plan modes: 0 mean time with the full failure penalty (lines with 5 uses or
// more), 1 the same with 8/7 of the penalty, 2 four times the penalty (lines
// with a use), 3 exploration (the least tried lines are the cheapest).
constexpr int kPlanModes = 4;
constexpr int kBuiltPlanModes = 3;        // the plan table's rows: modes 0..2
constexpr int kPlanMinUses = 5;           // a planned line has at least this many uses
constexpr int32_t kNoChain = 100000000;   // no compatible chain
constexpr int32_t kUnusableLine = 1000000;  // the cost of a line its mode cannot use
constexpr uint8_t kNoBack = 0xff;         // a back pointer above 44: none

using PlanChains = int32_t[kLineSlotsPerSegment][kLineSlotsPerSegment];
using PlanBack = uint8_t[kLineSlotsPerSegment][kLineSlotsPerSegment];

// Centre of the circle through three line points in the ground plane (x, z);
// its y is a's. Points on one straight line (|determinant| <= 1e-6) put it
// 1000000 ft out along the perpendicular bisector of a and b, a circle of
// effectively infinite radius.
Vec3f ai_circle_centre(const LinePoint& a, const LinePoint& b, const LinePoint& c);

// Line b (of the next segment) can follow line a: a has more than 2 points and
// b more than 1; a ends at most 15 ft/s faster than b starts; b's first point
// lies within 2.5 ft of the radius of the circle through a's last three points
// and its second point keeps that distance from the centre within 2 ft.
bool ai_lines_compatible(const LineSlot& a, const LineSlot& b);

// The cost of a line in a plan mode (0..3), 0..kUnusableLine; kUnusableLine
// when the mode cannot use it. Negative counts from a damaged memory count as 0.
int32_t ai_line_cost(const LineSlot& line, int mode);

// Cheapest chains from group fold(s0) over k >= 1 segments: table[r][j] is
// the least sum of the costs of the lines of segments s0 .. s0 + k - 1 along a
// compatible chain from slot r of segment s0 to slot j of segment s0 + k,
// kNoChain (or above) when none. back[t][r][j] (t = 1 .. k - 1; back[0] is not
// used) is the slot of segment s0 + t on that chain just before j, kNoBack
// when none: back must hold at least k matrices, or be NULL when only the
// chains are wanted. Nothing is done without a store.
void ai_plan_search(PlanBack* back, PlanChains& table, int s0, int k, int mode);

// The least chain of each row of ai_plan_search's table (best[r] = the least
// table[r][j] over j), found without the table; nothing is done without a store.
void ai_plan_cheapest(int32_t best[kLineSlotsPerSegment], int s0, int k, int mode);

// One plan row (F + N line ids) for a mode, and the predicted lap times in
// ticks: the cheapest closed normal lap, then the cheapest first lap that
// leads into it. Lines with fewer than kPlanMinUses uses are planned as 0.
struct PlanTimes {
    int32_t first_lap, normal_lap;
};
PlanTimes ai_plan_build(int32_t* row, int mode);
// The rows of modes 0, 1 and 2 into the plan table; after the riding-line
// memory is read and tidied at race reset.
void ai_plans_build_all();
// The planned line id of a segment's group in a mode (0..2); 0 for none.
int32_t ai_plan_entry(int mode, int group);
