#include "race/race_world.h"

#include "ai/line_memory.h"
#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_hooks.h"
#include "bike/bike_ground.h"
#include "bike/engine_sound.h"
#include "engine/race_state.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/app_main.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/race_track.h"
#include "race/rider_state.h"
#include "race/series.h"
#include "race/standings.h"
#include "world/terrain.h"
#include "world/track.h"
#include "world/track_objects.h"

#include <cmath>
#include <cstdlib>

PhysWorld* g_world = nullptr;
int g_time_trial = 0;
RaceControl g_race_control;

namespace {

// The loading screen draws into the program's window; a headless one has no GL to draw with.
int loading_begin_frame() {
    if (!g_app_window || vorn_window_is_headless(g_app_window)) return 0;
    VornFrame* f = vorn_gl_begin_frame(g_app_window);
    if (!f) return 0;
    g_race.frame_width = f->width;
    g_race.frame_height = f->height;
    return 1;
}

void loading_end_frame() { vorn_gl_end_frame(g_app_window); }

// The name the discovered track of a folder is shown by.
const char* discovered_name(const char* folder) {
    if (!folder) return nullptr;
    for (const TrackEntry& t : g_tracks.tracks)
        if (t.folder == folder) return t.name.c_str();
    return nullptr;
}

}  // namespace

void race_world_create() {
    vorn_log("Create World\n");
    // The world with its gravity and its contact joint group, the library initialised first.
    g_world = phys_world_create();
    race_standings_hooks_install();
    g_bike_race_hooks.check_finished = race_check_finished;  // the assists ask whether a rider is done
    vorn_log("Create Joints\n");
    vorn_log("Created\n");
    g_track_hooks.display_name = discovered_name;
    g_track_hooks.begin_frame = loading_begin_frame;
    g_track_hooks.end_frame = loading_end_frame;
    bike_collide_init();
    ai_lines_set_learning(g_cmdline.learn);

    // A demo given on the command line races on its own track.
    bool chosen = !g_cmdline.track.empty();
    bool demo = !g_cmdline.demo_file.empty();
    if (demo && demo_play_open()) {
        chosen = true;
        demo_play_close();
    }
    for (int s = 0; s < kRiderSlots; s++) {
        g_race.bikes[s] = nullptr;
        g_race.control_kind[s] = 1;
        g_lineup[s] = kSlotEmpty;
    }
    g_standings_count = 0;
    if (!demo) g_lineup[0] = kSlotRobot;
    demo_clear_read();
    if (chosen) race_reset(g_lineup, demo ? 1 : 0, 0, 0, 1000, int(app_setting("skill")));
}

void race_world_destroy() {
    series_record_event();
    ai_lines_save();
    ai_lines_empty();
    vorn_log("Deallocating bikes\n");
    for (int s = 0; s < kRiderSlots; s++) race_free_rider(s);
    race_standings_clear();
    vorn_log("Finished deallocating bikes\n");
    demo_play_close();
    demo_record_close();
    race_track_unload();
    bike_collide_release();
    // The contact group goes with the world, after the bikes whose contacts it held.
    phys_world_destroy(g_world);
    g_world = nullptr;
}

GridSpot race_grid_spot(int g) {
    int gates = g_race.start_gate_count;
    if (gates <= 0) {
        float half = g_race.terrain ? g_race.terrain->world_size / 2 : 0;
        return {5.0f * float(g) + half, half, 0};
    }
    int k = g % gates, row = g / gates;
    float a = g_race.start_gate_angle[k];
    float back = (float(row) + 0.0625f) * 10;
    return {g_race.start_gate_pos[k][0] + std::sin(a) * back, g_race.start_gate_pos[k][2] + std::cos(a) * back, a};
}

int race_place_bike(Bike* b, float x, float z, float heading) {
    const TerrainRecord* t = g_race.terrain;
    if (!t || !t->heights || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(heading)) return 0;
    // The height sample at the cell corner the point lies in.
    auto cell = [t](float v) {
        float c = std::trunc(v / t->cell_size);
        return c < 0 ? 0 : (c > float(t->n - 1) ? t->n - 1 : int(c));
    };
    float y = terrain_sample(t, cell(x), cell(z));
    for (int i = 0; i < kPlaceMaxRaises; i++) {
        bike_reset(b);
        bike_rotate(b, 0, 1, 0, heading);
        bike_translate(b, x, y, z);
        if (!bike_collide_terrain(b)) return 1;
        y += 0.25f;
    }
    return 0;
}

void race_free_rider(int s) {
    engsnd_slot_free(s);
    if (Bike* b = g_race.bikes[s]) bike_free(b);
    g_race.bikes[s] = nullptr;
    g_race.control_kind[s] = 1;
}
