/*
 * Jumps a race that is purely played back by a number of seconds, either by running the ticks
 * between or by moving the demo stream. A jump back by stream also withdraws later gate times, so
 * progress and standings match the new tick.
 */
#include "race/demo_seek.h"

#include "bike/rider_progress.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/race_tick.h"
#include "race/standings.h"

#include <climits>
#include <cmath>

namespace {

bool every_bike_replayed() {
    for (int s = 0; s < kRiderSlots; s++)
        if (g_race.bikes[s] && g_race.control_kind[s] != 1) return false;
    return true;
}

// Gates stamped after tick t (or never stamped) are taken back, last first.
void rewind_gates_after(int32_t t) {
    for (Bike* b : g_race.bikes) {
        if (!b) continue;
        for (int n = race_gates_passed(b); n > 0; n--) {
            // The walk relies on gate times rising: with stamps 100, 300, 500 and t 350, the third
            // gate goes and the second ends the loop.
            int32_t at = race_get_gate_time(b, n - 1);
            if (at >= 0 && at <= t) break;
            race_rewind_progress(b, n - 1);
            g_results_final = 0;
        }
    }
    race_update_standings();
}

}  // namespace

void demo_seek(double seconds) {
    if (!demo_playing() || demo_recording() || !every_bike_replayed() || !std::isfinite(seconds)) return;
    double ticks = std::trunc(seconds * 128);
    if (g_cmdline.accurate_skip && ticks > 0) {
        double to = std::fmin(double(g_race.tick) + ticks, double(INT_MAX - 1));
        int roost = g_render.roost_frequency;
        g_render.roost_frequency = 0;
        while (g_race.tick < to && demo_playing()) race_tick();
        g_render.roost_frequency = roost;
        return;
    }
    double t = double(g_race.tick) + ticks;
    if (t > double(INT_MAX - 2)) return;
    // From tick 1000, one second gives t 1128: frames 1126 and 1127 are applied and the tick
    // becomes 1128. A jump to before the start lands on tick 2.
    int64_t s = t - 2 > 0 ? int64_t(t - 2) : 0;
    if (!demo_seek_to_tick(s)) return;
    int32_t to = int32_t(s + 2);
    if (to < g_race.tick) rewind_gates_after(to);
    g_race.tick = to;
    demo_play_frames();
    demo_play_frames();
}
