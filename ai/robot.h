#pragma once
// Robot riders: the auto pilot that drives a robot's bike along the stored
// riding lines. Once a tick, before the bike's force step, the control step
// moves the robot's target point along its followed line, picks the line of
// the next course segment from the line store in time, holds the robot at the
// start and launches it after the gate drop, and hands over to the drivers.
#include "bike/bike.h"
#include "engine/hook.h"

#include <cstdint>

// A riding personality: the plan modes it picks lines by (near while it does
// not lead by more than the gap threshold, far while it does) and its
// reaction to the gate drop.
struct AiPersonality {
    const char* name;
    int32_t near_mode, far_mode;
    float gap_threshold;              // seconds
    float reaction_min, reaction_max;  // seconds after the gate drop
};
// Row 0 is no robot; robots take rows 1..kAiPersonalityRows - 1.
constexpr int kAiPersonalityRows = 5;
extern const AiPersonality kAiPersonalities[kAiPersonalityRows];

// Gives a robot its riding personality by name ("tolo", "vexa", "quen",
// "tester"; exact case); any other name gives the first one and a log line.
void ai_set_personality(Bike* bike, const char* name);
// One tick of the auto pilot's decisions for a robot's bike (personality not 0).
void ai_control_tick(Bike* bike);
// In a large field each robot's record, line and frame body have left the
// caches by its turn: the riders' step asks for them ahead, while another
// bike's part runs. ai_control_warm_record asks for the record's lines the
// control step reads first (for the robot two parts ahead);
// ai_control_warm_reads, with the record at hand, for its target stretch of
// line and its frame body (the next one). Neither changes anything.
void ai_control_warm_record(const Bike* bike);
void ai_control_warm_reads(const Bike* bike);
