#pragma once
// The rider's controls of one tick, as the main loop builds them from the
// bound keys and axes, applied to the local rider's bike.
#include "bike/bike.h"

// In the order of the main loop's control slots.
struct ControlInput {
    float steer = 0;        // -1..1, left negative (before reversal)
    float throttle = 0;     // 0..1
    float front_brake = 0;  // 0..1
    float rear_brake = 0;   // 0..1
    float shift = 0;        // above 0.5 up a gear, below -0.5 down (once per press)
    float clutch = 0;       // lever: 0 released (engaged) .. 1 pulled
    float sit_dab = 0;      // 0..1
    float back_up = 0;      // 0..1
    float lean = 0;         // -1..1, fore and aft
};

// The rider's choices that shape the controls (settings "reverse_steering" and "sticky_dab").
struct ControlOptions {
    bool reverse_steering;
    bool sticky_dab;  // a press sits down and puts a foot out until the next press
};

// What applying the controls keeps between ticks: one for the program (race
// control owns it), kept over race resets and bike changes. Zero to start.
struct ControlApplyState {
    int32_t sit_dab_latch;     // 0 or 1
    float previous_sit_dab;    // the sit/dab input of the tick before
};

// Sets the bike's inputs from the controls through its setters (which clamp,
// and hold the rider's own inputs at 0 while crashed): the clutch engages at 4
// per second and opens at once, the last eighth of the lever travel is dead,
// and a held shift shifts one gear.
void bike_apply_controls(Bike* bike, const ControlInput& input, const ControlOptions& options, ControlApplyState* state);
