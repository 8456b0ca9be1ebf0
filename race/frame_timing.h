#pragma once
// Frame and tick arithmetic of the main loop, kept free of the clock so that
// every rule can be checked with plain numbers.
#include "engine/race_state.h"

constexpr double kMaxFrameStep = 0.125;  // 16 ticks: the most one frame may advance
constexpr int kWarpTicks = 100;

// Shortest and longest frame step, and a histogram of measured frame times.
struct FrameStats {
    double shortest = 1.0;
    double longest = 0;
    double longest_since_overlay = 0;  // seconds; the overlay reads and clears it
    int histogram[8] = {};
};

extern FrameStats g_frame_stats;

// What to do with one measurement m (seconds since the last frame): sleep for
// `sleep` seconds, then either measure again (`remeasure`) or advance by `step`.
struct FrameStepPlan {
    double sleep = 0;
    double step = 0;
    bool remeasure = false;
};

FrameStepPlan frame_step_plan(double measured, bool online, float lock_fps, bool warp);

// Online the step follows the server: behind it the step stretches (strongly
// before the gate drop), ahead of it the step shrinks down to half.
double online_stretch_factor(int estimated_server_tick, int tick, int start_tick);

// Histogram bucket of a measured frame time: the first b in 0..6 with
// tick * 2^b above it, else 7.
int frame_time_bucket(double measured);
void frame_stats_add_step(FrameStats* s, double step);

// Wall-clock time by which a tick's events are due: the frame's measured time
// less what the simulation still has to catch up after this tick.
inline double tick_deadline(double frame_time, double due_time, double simulated_time) {
    return frame_time - (due_time - simulated_time);
}

// Engine-sound gain: silent while paused or editing, quiet behind a menu when
// a robot or replay is watched, silent behind a menu over the player's own ride.
double engine_sound_gain(bool paused, bool editor_view, bool menu_open, bool viewing_local_human);

// Laps completed for a count of gates passed (first lap of `first` gates,
// then `per_lap` gates a lap).
int race_laps_for_gates(int gates_passed, int first, int per_lap);
