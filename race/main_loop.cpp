/*
 * Runs the game: each frame draws the view, updates the engine sound, measures the time passed and
 * then runs fixed-length ticks until the simulation has caught up. frame_step raises due_time and
 * loop_tick raises simulated_time by one tick; the gap between them is the work still to do. Input
 * events are handed out inside the ticks, each tick taking those due by its own wall-clock time.
 * The menu, the pause flag and the net connection decide how much of a tick runs. A quit is
 * noticed between frames, during sleeps and between ticks.
 */
#include "race/main_loop.h"

#include "bike/bike.h"
#include "bike/engine_sound.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "engine/vfs.h"
#include "platform/vorn_devices.h"
#include "platform/vorn_events.h"
#include "platform/vorn_input_script.h"
#include "platform/vorn_log.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_sound.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/frame_output.h"
#include "race/frame_timing.h"
#include "race/lineup.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/race_tick.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/view_state.h"
#include "world/projection.h"
#include "world/terrain_pages.h"

#include <algorithm>
#include <cmath>

namespace {

// True when a quit signal cut the sleep short.
bool sleep_seconds(double s) {
    if (s <= 0) return false;
    // Rounded up, so a wait shorter than a microsecond does not become zero.
    int64_t us = int64_t(std::ceil(s * 1e6));
    return vorn_sleep_unless_quit(int32_t(us / 1000000), int32_t(us % 1000000)) != 0;
}

// The quit flag, with a quit signal taken into it. Read every frame: a frame
// may run no tick at all (a very high frame-rate lock), and the close event
// that the signal otherwise becomes is read by ticks only.
bool quit_requested() {
    // Taking the signal uses it up, so it is kept in g_quit, which later checks and the tick loop
    // read.
    if (vorn_quit_signal_take()) g_quit = 1;
    return g_quit != 0;
}

// Splits clock seconds into whole seconds and microseconds: 12.25 becomes 12 and 250000. The clamp
// keeps a fraction that rounds up to a full second within the microsecond range.
void split_time(double t, int32_t* s, int32_t* us) {
    double whole = std::floor(t);
    *s = int32_t(whole);
    *us = int32_t(std::floor((t - whole) * 1e6));
    if (*us > 999999) *us = 999999;
}

bool track_loaded() { return g_race.track_folder != nullptr; }

// The range test must come first, since the slot is then used as an index.
bool viewed_has_bike() { return g_viewed_slot >= 0 && g_viewed_slot < kRiderSlots && g_race.bikes[g_viewed_slot]; }

void choose_view(MainLoop* L) {
    ViewFacts f{track_loaded(), loop_viewing_local_human() != 0, viewed_has_bike()};
    L->view = view_choose(L->view, f);
}

// The engines are heard from where the frame was seen (ViewState); when the
// frame showed no scene, from the viewed bike (as from its rider), else from
// the world's corner.
SoundListener sound_listener() {
    const ViewState& v = g_view_state;
    if (v.published)
        return {{v.eye[0], v.eye[1], v.eye[2]},
                {v.rotation[0], v.rotation[3], v.rotation[6]},
                {v.listener_velocity[0], v.listener_velocity[1], v.listener_velocity[2]}};
    SoundListener l{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
    if (!viewed_has_bike()) return l;
    dBodyID frame = g_race.bikes[g_viewed_slot]->bodies[kBodyFrame];
    const dReal* r = dBodyGetRotation(frame);
    l.eye = phys_vec(dBodyGetPosition(frame));
    l.velocity = phys_vec(dBodyGetLinearVel(frame));
    // The first column of the rotation, like elements 0, 3 and 6 above; ODE pads each matrix row
    // to four values, hence 0, 4 and 8.
    l.right = {float(r[0]), float(r[4]), float(r[8])};
    return l;
}

void engine_sound_step(MainLoop* L) {
    if (!L->sound_open) return;
    bool menu_open = g_menu.screen != -1;
    double g = engine_sound_gain(L->paused, L->view == kViewEditor, menu_open, loop_viewing_local_human());
    // A volume setting of 10 leaves the gain unchanged.
    double gain = g * g_settings.volume.value * 0.1;
    engsnd_update_slots(float(gain), sound_listener());
    vorn_sound_commit(L->sound);
}

// Turns the wall-clock time since the last frame into simulation time to run. The statistics get
// the step before the online stretch, while due_time and total_elapsed get it after.
void frame_step(MainLoop* L) {
    bool online = g_net.socket >= 0;
    double now = loop_clock();
    double m = now - L->last_frame_time;
    // The histogram counts the time before any sleep, so it shows the frame's own work and not the
    // waiting.
    g_frame_stats.histogram[frame_time_bucket(m)]++;
    g_frame_stats.longest_since_overlay = std::max(g_frame_stats.longest_since_overlay, m);
    FrameStepPlan p;
    for (;;) {
        // A frame shorter than a tick loops: 0.003 s measured with a tick of 1/128 s sleeps about
        // 0.0048 s, then the whole time is measured again. A locked frame sleeps at most once and
        // keeps its fixed step.
        p = frame_step_plan(m, online, L->opt.lock_fps, L->opt.warp != 0);
        // Woken for a quit: the frame ends without advancing, whatever the lock asked.
        if (sleep_seconds(p.sleep) && quit_requested()) return;
        // Read again so that last_frame_time includes the sleep; otherwise the next frame would
        // measure it a second time.
        if (p.sleep > 0) now = loop_clock();
        if (!p.remeasure) break;
        m = now - L->last_frame_time;
    }
    double step = p.step;
    frame_stats_add_step(&g_frame_stats, step);
    // The stretch comes after the cap on the step, so before the gate drop a frame of 0.125 s can
    // become up to 0.5 s.
    if (online) step *= online_stretch_factor(g_net.estimated_server_tick, g_race.tick, g_race.start_tick);
    L->due_time += step;
    L->total_elapsed += step;
    L->last_frame_time = now;
}

void pointer_step(MainLoop* L) {
    g_race.pointer_x = L->cursor_x ? vorn_axis_read(L->cursor_x) : 0;
    g_race.pointer_y = L->cursor_y ? vorn_axis_read(L->cursor_y) : 0;
    loop_phase("Menu Pointer\n");
    if (g_menu.screen != -1) {
        bool moved = g_race.pointer_x != L->pointer_prev_x || g_race.pointer_y != L->pointer_prev_y;
        if (!L->left_held)
            g_app_hooks.menu_pointer_hover();
        else if (moved)
            g_app_hooks.menu_key(kMenuDragCode);
    }
    // Kept up to date with the menu closed too, so that movement made before it opened is not
    // taken for a drag.
    L->pointer_prev_x = g_race.pointer_x;
    L->pointer_prev_y = g_race.pointer_y;
}

static_assert(sizeof(ControlInput) == kControlSlots * sizeof(float), "one control value per slot");

// This tick's controls to the viewed bike, the local rider's.
void apply_local_controls(MainLoop* L) {
    // The slot is not checked here; loop_tick calls this only after loop_viewing_local_human has
    // found it in range.
    Bike* b = g_race.bikes[g_viewed_slot];
    if (!b) return;
    const float* v = L->input;
    ControlInput in = {v[kCtlSteer], v[kCtlThrottle], v[kCtlFrontBrake], v[kCtlRearBrake], v[kCtlShift],
                       v[kCtlClutch],  v[kCtlSitDab],   v[kCtlBackUp],     v[kCtlLean]};
    ControlOptions opt = {g_settings.reverse_steering.index != 0, g_settings.sticky_dab.index != 0};
    bike_apply_controls(b, in, opt, &L->control_apply);
}

// "--warp": a race whose leader has finished restarts with the line-up turned by one.
void warp_restart(MainLoop* L) {
    // The count must be tested before the leader's entry is read below.
    if (!L->opt.warp || L->view == kViewTitle || g_standings_count < 1) return;
    int laps = race_laps_for_gates(g_standings[0].gates, g_race.first_lap_count, g_race.normal_lap_count);
    if (laps < g_race.finish_lap) return;
    race_lineup_rotate(g_lineup, 1);
    // The limit is in ticks, 128 to the second: 2 minutes give 15360.
    int limit = int(app_setting("minutes") * 60 * 128);
    race_reset(g_lineup, 0, int(app_setting("record")), limit, int(app_setting("laps")), int(app_setting("skill")));
}

// Draws in layers, and the order decides what each output shows: the video frame is taken after
// the HUD but before captions and menu, the screenshot after all of them. It must run between the
// begin and end of the GL frame.
void draw_frame(MainLoop* L, VornFrame* f) {
    loop_phase("Created\n");
    g_race.frame_width = f->width;
    g_race.frame_height = f->height;
    // The window's mode as it is now: the menus switch it while the game runs,
    // and a full-screen frame's size is not the windowed size to keep.
    L->windowed = !vorn_window_fullscreen(L->window);
    if (L->windowed) {
        g_render.window_width = f->width;
        g_render.window_height = f->height;
    }
    loop_phase("Init Viewport\n");
    float fov = float(g_settings.fov.value);
    const bool headless = vorn_window_is_headless(L->window);
    // Without a GL context only the frustum extents are computed, which other code such as the
    // captions reads.
    if (headless)
        scene_frustum_extents(float(f->width), float(f->height), fov, &g_race.frustum_hx, &g_race.frustum_hy);
    else
        scene_set_projection(float(f->width), float(f->height), fov);
    loop_phase("Draw\n");
    g_render_counters = RenderCounters();
    // Cleared before drawing, so a view that publishes no scene makes sound_listener fall back to
    // the viewed bike instead of using an old eye position.
    g_view_state.published = 0;
    for (int i = 0; i < 3; i++) g_view_cameras.chase_center[i] = L->opt.chase_center[i];
    view_draw(L->view, L->opt.hud_shown != 0, !headless);
    loop_phase("Draw Info\n");
    if (L->opt.hud_shown) g_app_hooks.hud_draw_info();
    if (g_cmdline.record_video && !L->paused && L->view != kViewTitle)
        frame_write_ppm(L->window, f->width, f->height, stdout);
    if (L->paused && L->opt.caption_shown) {
        frame_draw_caption("Paused", 1);
        if (loop_viewing_local_human() && g_net.socket >= 0 && g_net.grid >= kRiderSlots)
            frame_draw_caption("Warmup mode - collisions disabled", 28);
    }
    loop_phase("Draw Menu\n");
    g_app_hooks.menu_draw();
    loop_phase("Finish\n");
    if (L->opt.glfinish) frame_gl_finish(L->window);
    // The screenshot key, or a test's input script asking for this frame.
    if (L->screenshot_wanted || vorn_input_script_take_shot()) {
        L->screenshot_wanted = 0;
        frame_screenshot(L, f->width, f->height);
    }
}

}  // namespace

void loop_phase(const char* label) { vorn_log_phase(label); }

double loop_clock() {
    int32_t s = 0, us = 0;
    vorn_time_now(&s, &us);
    return double(s) + double(us) * 1e-6;
}

// Nonzero when the viewed slot is in range and its control kind is 0; an out-of-range slot gives 0
// without touching the array.
int loop_viewing_local_human() {
    return g_viewed_slot >= 0 && g_viewed_slot < kRiderSlots && g_race.control_kind[g_viewed_slot] == 0;
}

void loop_controls_init(MainLoop* L) {
    for (int i = 0; i < kControlEntries; i++) {
        L->controls[i] = kControlTableTemplate[i];
        L->controls[i].value = 0;
    }
}

// One pass of the main loop; false ends loop_run. frame_step must come before the ticks because it
// sets how far they run, and the sound step after drawing because it listens from the view just
// published.
bool loop_frame(MainLoop* L) {
    if (quit_requested()) return false;
    choose_view(L);
    loop_phase("Create frame\n");
    VornFrame* f = vorn_gl_begin_frame(L->window);
    // With no frame to draw into, only the drawing is skipped; time, input and simulation go on.
    if (f) {
        draw_frame(L, f);
        loop_phase("Show\n");
        if (!vorn_gl_end_frame(L->window)) return false;
        loop_phase("Done\n");
    }
    loop_phase("Sound \n");
    engine_sound_step(L);
    loop_phase("Done\n");
    loop_phase("Time\n");
    frame_step(L);
    loop_phase("Done\n");
    loop_phase("Pointer\n");
    pointer_step(L);
    // Cleared before the ticks, so a change that loop_dispatch_event marks during them is still
    // set when the next frame draws its menu.
    g_menu.changed = 0;
    loop_phase("Simulate\n");
    // A quit ends the frame's ticks too: a long frame (a low frame-rate lock) may hold thousands.
    while (!g_quit && L->simulated_time < L->due_time) loop_tick(L);
    warp_restart(L);
    if (L->view != kViewTitle) {
        if (g_race.terrain) terrain_update_step(g_race.terrain);
        util_expire_messages(L->total_elapsed);
    }
    loop_phase("Next Frame\n");
    return true;
}

void loop_run(MainLoop* L) {
    while (loop_frame(L)) {
    }
}

// Advances the simulation by one tick: gathers the events and axes due, then updates the controls,
// net and race as far as the current state allows. Simulated time moves on even when the race is
// held, which lets the loop in loop_frame end.
void loop_tick(MainLoop* L) {
    L->simulated_time += kTick;
    // With the frame measured at 100 s and two ticks of 1/128 s still to run after this one, the
    // deadline is 99.984375 s.
    double deadline = tick_deadline(L->last_frame_time, L->due_time, L->simulated_time);
    for (float& v : L->input) v = 0;
    // Remembered so that loop_dispatch_event can tell when the menu screen changes between events
    // of this tick.
    L->tick_menu_screen = g_menu.screen;

    loop_phase("Keys\n");
    // Once nothing is left to catch up, the deadline reaches the frame's time, and this tick takes
    // the waiting events without a time limit.
    bool last = !(deadline < L->last_frame_time);
    int32_t ds = 0, dus = 0;
    split_time(deadline, &ds, &dus);
    for (;;) {
        uint32_t code = 0;
        int down = 0;
        int got = last ? vorn_event_next(L->window, &code, &down)
                       : vorn_event_next_until(L->window, &code, &down, ds, dus);
        if (!got) break;
        loop_dispatch_event(L, code, down);
    }
    loop_phase("Keys Done\n");

    bind_capture_axes(g_render.debug_level);
    loop_phase("Read Axes\n");
    // Axes are read after the key events, so an entry bound to an axis takes the axis value over
    // whatever a key left in it.
    for (ControlTableEntry& e : L->controls)
        if (e.binding->axis) e.value = binding_axis_value(*e.binding, vorn_axis_read(e.binding->axis));
    // Entries sharing a slot add up, so equal values with opposite scales cancel. This is why the
    // inputs are zeroed at the start of the tick.
    for (const ControlTableEntry& e : L->controls) L->input[e.slot] += e.scale * e.value;

    bool menu_open = g_menu.screen != -1;
    bool offline_server = g_net.server_name.empty();
    bool human = loop_viewing_local_human();
    // A menu holds the race only offline and over the player's own ride; a watched robot or replay
    // goes on behind it, and so does an online race.
    bool stop = menu_open && human && offline_server;

    if (!stop) {
        loop_phase("Update\n");
        if (L->view == kViewEditor) {
            g_app_hooks.edit_update();
            // Offline the editor holds the race; with a server the net and race part below still
            // runs.
            stop = offline_server;
        } else if (!menu_open && L->view != kViewTitle) {
            if (human) {
                if (g_time_trial && g_settings.time_trial_abort.index != 0 && L->input[kCtlBackUp] > 0.5f)
                    race_time_trial_restart();
                apply_local_controls(L);
            } else {
                view_camera_control(L->view, L->input, viewed_has_bike() ? g_race.bikes[g_viewed_slot] : nullptr,
                                    L->paused != 0);
            }
        }
    }
    if (!stop) {
        loop_phase("Net\n");
        // A race on a server cannot be paused, so the flag is dropped before the race tick tests
        // it.
        if (!g_net.server_name.empty()) L->paused = 0;
        net_tick();
        // Checked after net_tick, so that a track missing by then sends the view to the title and
        // keeps the race tick from running.
        if (!track_loaded()) L->view = kViewTitle;

        loop_phase("Tic\n");
        // Online the race waits until the estimated server tick has reached 1.
        if (!L->paused && L->view != kViewTitle && (g_net.socket < 0 || g_net.estimated_server_tick >= 1)) {
            race_tick();
            if (L->audio_file && L->sound) {
                // At most one block is written for each race tick, so paused or held ticks add no
                // sound to the file. A block holds two bytes per audio frame.
                if (const uint8_t* block = vorn_sound_read_block(L->sound)) {
                    vfs_write(L->audio_file, block, kAudioFramesPerTick * 2);
                    L->audio_blocks++;
                }
            }
        }
    }
    loop_phase("Next Tic\n");
    // Counts held and paused ticks as well, and the observer is called for them too.
    L->ticks_run++;
    if (L->tick_observer) L->tick_observer(*L);
}
