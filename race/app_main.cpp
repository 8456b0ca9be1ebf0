#include "race/app_main.h"

#include "ai/ai_run_state.h"
#include "bike/bike_run_state.h"
#include "bike/engine_sound.h"
#include "engine/engine_run_state.h"
#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/sys_files.h"
#include "engine/vfs.h"
#include "platform/vorn_devices.h"
#include "platform/vorn_error.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"
#include "platform/vorn_run_state.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_sound.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "race/app_hooks.h"
#include "race/camera_path.h"
#include "race/cmdline.h"
#include "race/data_names.h"
#include "race/discovery.h"
#include "race/main_loop.h"
#include "race/net_client.h"
#include "race/net_disconnect.h"
#include "race/play_state.h"
#include "race/race_run_state.h"
#include "race/race_world.h"
#include "race/render_derive.h"
#include "platform/vorn_sock.h"
#include "race/series.h"
#include "race/startup_gl.h"
#include "world/lighting.h"
#include "world/span_detect.h"
#include "world/track.h"
#include "world/world_run_state.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <string>

VornWindow* g_app_window = nullptr;

namespace {

MainLoop* g_loop = nullptr;
bool g_audio_streamed = false;  // "--record-audio" names a pipe or a device

// The message lines count their time on the main loop's elapsed time.
double loop_elapsed() { return g_loop ? g_loop->total_elapsed : 0; }

void close_window_for_fatal() {
    if (!g_app_window) return;
    vorn_gl_window_close(g_app_window);
    g_app_window = nullptr;
}

// A fresh run: nothing left over from an earlier app_main in this process.
// Each layer clears its own run state, the highest first, so that a track
// left over is freed while the race record still names it; the toolkit's log
// opens anew last.
void reset_run_state() {
    g_app_hooks.edit_reset_run_state();
    race_control_reset_run_state();
    ai_reset_run_state();
    bike_reset_run_state();
    world_reset_run_state();
    engine_reset_run_state();
    vorn_reset_run_state();
}

// Tracks, demos and series from the data. -1 to go on, else the exit code.
int discover_data() {
    try {
        std::vector<std::string> names = app_data_names();
        g_tracks.tracks = discover_tracks(names, app_data_read);
        if (g_tracks.tracks.empty()) {
            std::fputs("No tracks found\n", stderr);
            return 1;
        }
        if (g_render.debug_level >= 1)
            for (const TrackEntry& t : g_tracks.tracks) vorn_log("%s -> %s\n", t.folder.c_str(), t.name.c_str());
        g_demos = discover_demos(names);
        if (g_render.debug_level >= 1)
            for (const DemoEntry& d : g_demos) vorn_log("%s -> %s\n", d.file.c_str(), d.name.c_str());
        // The menus fill the first page of the demo list.
        series_load_all(discover_series_files(names), g_tracks.tracks);
    } catch (const std::bad_alloc&) {
        vorn_fatal("Out of virtual memory");
    }
    return -1;
}

// "--open-home": the run ends with the folder opened, or with code 1 and the reason.
int open_home_folder() {
    if (path_open_home_folder()) return 0;
    std::fputs("Can't open the home folder: the file browser could not be started\n", stderr);
    return 1;
}

void select_track_setting() {
    if (!g_cmdline.track.empty() && tracks_select(g_tracks.tracks, g_cmdline.track, -1) < 0) {
        std::fprintf(stderr, "Warning: there is no track \"%s\"\n", g_cmdline.track.c_str());
        vorn_log("Warning: there is no track \"%s\"\n", g_cmdline.track.c_str());
        // No race then: the player picks a track in the menus.
        g_cmdline.track.clear();
    }
    std::string wanted = g_cmdline.track;
    if (wanted.empty()) {
        const char* remembered = app_setting_text("track");
        wanted = remembered ? remembered : "rabbithill";
    }
    g_tracks.current = tracks_select(g_tracks.tracks, wanted, g_tracks.current);
    // The Track option shows the list by display name; the file keeps the folder.
    g_tracks.names.clear();
    for (const TrackEntry& t : g_tracks.tracks) g_tracks.names.push_back(t.name.c_str());
    g_settings.track.items = g_tracks.names.data();
    g_settings.track.count = int32_t(g_tracks.names.size());
    g_settings.track.index = g_tracks.current;
}

VornWindow* open_window(MainLoop* L) {
    const char* mode = app_setting_text("video_mode");
    if (!mode) mode = "Default Fullscreen";
    uint32_t depth = uint32_t(L->opt.colour_depth) & VORN_WINDOW_DEPTH_MASK;
    L->windowed = std::strcmp(mode, "Windowed") == 0;
    if (L->windowed)
        return vorn_gl_window_open("Skarvo", g_render.window_width, g_render.window_height, depth, 0, 16, 0, 0);
    int w = 0, h = 0;
    if (std::strcmp(mode, "Default Fullscreen") != 0 && std::sscanf(mode, "%dx%d", &w, &h) != 2) w = h = 0;
    return vorn_gl_window_open("Skarvo", w, h, depth | VORN_WINDOW_FULLSCREEN, 0, 16, 0, 0);
}

// "--record-audio" mixes into its file at 88320 Hz, one block of
// kAudioFramesPerTick frames a tick; otherwise the playback driver plays
// unless "--nosound". Without a driver the game runs silent.
void open_sound(MainLoop* L) {
    if (!g_cmdline.record_audio.empty()) {
        // A file is written beside itself and put in its place at shutdown, so
        // it is replaced by a whole recording or not at all. A pipe or a device
        // (an encoder reading the mix as it comes) is written directly, and
        // only when a reader is there already: the open never waits for one.
        const char* name = g_cmdline.record_audio.c_str();
        g_audio_streamed = vorn_path_kind(name) == VORN_PATH_OTHER;
        L->audio_file = g_audio_streamed ? vfs_fopen(name, "wb") : vfs_fopen_replace(name);
        if (!L->audio_file) vorn_log("Can't create %s\n", g_cmdline.record_audio.c_str());
        L->sound = vorn_sound_open_readback(L->window, kAudioRate, kAudioFramesPerTick);
    } else if (!g_cmdline.nosound) {
        L->sound = vorn_sound_open(L->window);
    }
    L->sound_open = L->sound != nullptr;
    if (!L->sound_open) vorn_log(g_cmdline.nosound ? "Sound off\n" : "No sound: running silent\n");
    engsnd_set_sound(L->sound);
}

void close_sound(MainLoop* L) {
    engsnd_set_sound(nullptr);
    if (L->sound) vorn_sound_close(L->sound);
    L->sound = nullptr;
    L->sound_open = 0;
    // A run that recorded nothing leaves the named file as it was.
    if (L->audio_file && (L->audio_blocks == 0 || g_audio_streamed)) vfs_fclose(L->audio_file);
    else if (L->audio_file && !vfs_fclose_replace(L->audio_file))
        vorn_log("Can't write %s\n", g_cmdline.record_audio.c_str());
    L->audio_file = nullptr;
}

void bind_inputs(MainLoop* L) {
    L->cursor_x = vorn_axis_open(L->window, "cursor-x");
    L->cursor_y = vorn_axis_open(L->window, "cursor-y");
    bindings_resolve(L->window);
    loop_controls_init(L);
    menu_keys_resolve(L->window);
}

void release_inputs(MainLoop* L) {
    if (L->cursor_x) vorn_axis_close(L->cursor_x);
    if (L->cursor_y) vorn_axis_close(L->cursor_y);
    L->cursor_x = L->cursor_y = nullptr;
    if (g_bind_capture.binding) bind_capture_end(0);
    // The control table points at the bindings: their handles are closed once.
    bindings_release_axes();
}

void create_world() {
    vorn_array_init(&g_camera_path, sizeof(CameraKeyframe));
    // The bike contacts' two scratch arrays are created with the bike collision step.
    race_world_create();
}

int shutdown(MainLoop* L) {
    vorn_log("Close\n");
    net_disconnect();
    net_reset();
    race_world_destroy();
    phys_close();
    vorn_array_free(&g_camera_path);
    release_inputs(L);
    close_sound(L);
    vorn_fatal_cleanup_remove(close_window_for_fatal);
    vorn_gl_window_close(g_app_window);
    g_app_window = nullptr;
    L->window = nullptr;
    engsnd_free_tables();
    g_app_hooks.config_write();
    vorn_log("Done\n");
    vorn_log_close();
    sock_cleanup();
    util_set_message_clock(nullptr);
    g_loop = nullptr;
    vorn_sleep(1, 0);
    return 0;
}

// The run's claim on SIGINT and SIGTERM, from its first step to its last.
struct QuitSignalScope {
    QuitSignalScope() { vorn_quit_signals_install(); }
    ~QuitSignalScope() { vorn_quit_signals_restore(); }
    QuitSignalScope(const QuitSignalScope&) = delete;
    QuitSignalScope& operator=(const QuitSignalScope&) = delete;
};

// A start-up step that ends the run before the window is open.
int end_before_window(int code) {
    util_set_message_clock(nullptr);
    g_loop = nullptr;
    return code;
}

// A quit signal during start-up: the next step stops it, in order, the log closed.
bool quit_signalled() { return vorn_quit_signal_pending() != 0; }

int quit_before_window() {
    vorn_quit_signal_take();
    vorn_log("Close\n");
    vorn_log("Done\n");
    vorn_log_close();
    return end_before_window(0);
}

}  // namespace

int app_main(int argc, char** argv) {
    // First of all: a quit signal from here on is a request the run answers.
    QuitSignalScope signals;
    reset_run_state();
    MainLoop loop;
    MainLoop* L = &loop;
    g_loop = L;
    loop_controls_init(L);

    // Linux has no text mode: standard output already carries the video frames as they are.
    if (!sys_init_files()) {
        vorn_fatal_box("Problem starting Skarvo", "Can't find game data\n");
        return end_before_window(1);
    }
    if (quit_signalled()) return quit_before_window();
    g_net.stock_shapes_ok = net_stock_shapes_check();
    util_clear_messages();
    util_set_message_clock(loop_elapsed);
    g_app_hooks.video_modes_build();
    if (!span_detect_mmx()) vorn_log("This CPU does not have MMX!\n");
    g_app_hooks.handling_preset_apply();
    g_app_hooks.graphics_presets_apply();
    g_app_hooks.texture_lists_build();
    g_lighting = lighting_defaults();
    g_app_hooks.config_read();
    engsnd_clear_slots();
    render_options_from_settings(&g_render);
    if (quit_signalled()) return quit_before_window();

    std::string err;
    int code = app_parse_cmdline(argc, argv, {&g_render, &g_cmdline, &L->opt, &g_span_mmx}, &err);
    if (!err.empty()) std::fputs(err.c_str(), stderr);
    if (code == 0 && g_cmdline.open_home) code = open_home_folder();
    if (code < 0 && !g_cmdline.connect.empty()) g_cmdline.track.clear();
    if (code < 0) code = discover_data();
    if (code >= 0) return end_before_window(code);
    g_net.server_name = g_cmdline.connect;
    g_net.password = g_cmdline.password;
    std::fill(g_cmdline.password.begin(), g_cmdline.password.end(), '\0');
    g_cmdline.password.clear();
    net_password_from_environment();
    g_net.fake_lag = g_cmdline.fake_lag;
    g_net.fake_loss = g_cmdline.fake_loss;
    g_net_hooks.now = loop_elapsed;
    g_track_editor_enabled = g_cmdline.editor;  // each track load starts the editor
    select_track_setting();
    if (quit_signalled()) return quit_before_window();

    L->window = g_app_window = open_window(L);
    if (!g_app_window) {
        const char* why = vorn_last_error();
        size_t n = std::strlen(why);
        std::fprintf(stderr, "Can't open the window: %s%s", why, n && why[n - 1] == '\n' ? "" : "\n");
        return end_before_window(1);
    }
    vorn_fatal_cleanup_add(close_window_for_fatal);
    open_sound(L);
    if (!startup_first_frame(L->window)) {
        // Asked to quit while waiting, the run ends as a quit does; else the
        // window that never showed a frame is a failure.
        if (vorn_quit_signal_take()) return shutdown(L);
        std::fputs("Can't open the window: it never showed a frame\n", stderr);
        shutdown(L);
        return 1;
    }

    bind_inputs(L);
    create_world();
    g_race.frame_width = g_render.window_width;
    g_race.frame_height = g_render.window_height;
    menu_set_screen(g_cmdline.connect.empty() ? kMenuMain : -1);

    vorn_log("Init time\n");
    L->last_frame_time = loop_clock();
    loop_run(L);
    return shutdown(L);
}
