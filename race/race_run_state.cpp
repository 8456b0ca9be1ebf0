/*
 * Puts race control's globals back to their starting values, mostly by assigning a fresh default
 * object and otherwise by calling the reset function of the module that owns the state. A global
 * added to this state needs its own line here, or its value carries over into the next run.
 */
#include "race/race_run_state.h"

#include "engine/settings.h"
#include "race/cmdline.h"
#include "race/controls.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/frame_timing.h"
#include "race/lineup.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/race_world.h"
#include "race/scene.h"
#include "race/series.h"
#include "race/standings.h"
#include "race/startup_gl.h"
#include "race/view_state.h"

#include <algorithm>

void race_control_reset_run_state() {
    g_cmdline = CmdLineOptions();
    g_menu = MenuState();
    g_viewed_slot = 0;
    g_quit = 0;
    g_net = NetClientState();
    g_tracks = TrackList();
    g_demos.clear();
    demo_reset_run_state();
    race_standings_clear();
    series_reset_run_state();
    std::fill(std::begin(g_lineup), std::end(g_lineup), kSlotEmpty);
    g_time_trial = 0;
    g_race_control = RaceControl();
    g_results_final = 0;
    g_frame_stats = FrameStats();
    g_fbo_available = 0;
    // The Track option's items are the track list's names.
    g_settings.track.items = nullptr;
    // Goes to zero along with items: a leftover count would send a reader through a null array.
    g_settings.track.count = 0;
    g_bind_capture = BindCapture();
    view_state_reset();
    scene_reset_run_state();
}
