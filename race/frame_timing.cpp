/*
 * Pure arithmetic for the main loop: how long to sleep and how far to advance a frame, how to
 * follow the server's tick, and the sound and lap rules. Only the statistics have state, and the
 * caller passes them in.
 */
#include "race/frame_timing.h"

#include <algorithm>

FrameStats g_frame_stats;

FrameStepPlan frame_step_plan(double m, bool online, float lock_fps, bool warp) {
    FrameStepPlan p;
    if (!online && lock_fps > 0) {
        // At a lock of 50, a frame measured at 0.005 s sleeps 0.015 s and advances 0.02 s; a
        // slower frame still advances 0.02 s.
        double frame = 1.0 / double(lock_fps);
        if (m < frame) p.sleep = frame - m;
        p.step = frame;
    } else if (!online && warp) {
        p.step = kWarpTicks * kTick;
    } else if (m >= kTick) {
        p.step = std::min(m, kMaxFrameStep);
    } else {
        p.sleep = kTick - m;
        p.remeasure = true;
    }
    return p;
}

double online_stretch_factor(int estimated_server_tick, int tick, int start_tick) {
    double w = (double(estimated_server_tick) - tick - 1) * kTick;
    if (w >= 0) {
        // A full second behind the server gives 4 before the start tick, but only 1.125 after it.
        if (tick < start_tick) return 1 + 3 * std::min(w, 1.0);
        return 1 + 0.125 * std::clamp(8 * w, 0.0, 1.0);
    }
    // Half a second ahead gives 0.75.
    return 0.5 + 0.5 * std::clamp(w + 1, 0.0, 1.0);
}

int frame_time_bucket(double measured) {
    for (int b = 0; b < 7; b++)
        if (kTick * double(1 << b) > measured) return b;
    return 7;
}

void frame_stats_add_step(FrameStats* s, double step) {
    s->shortest = std::min(s->shortest, step);
    s->longest = std::max(s->longest, step);
}

double engine_sound_gain(bool paused, bool editor_view, bool menu_open, bool viewing_local_human) {
    if (paused || editor_view) return 0;
    if (!menu_open) return 1;
    return viewing_local_human ? 0 : 0.25;
}

int race_laps_for_gates(int gates_passed, int first, int per_lap) {
    if (gates_passed < first) return 0;
    // A track whose lap has no gates never completes a second lap.
    if (per_lap <= 0) return 1;
    // With first = 10 and per_lap = 8, 17 gates are one lap and 18 are two.
    return (gates_passed - first) / per_lap + 1;
}
