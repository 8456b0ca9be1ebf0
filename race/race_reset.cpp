// Race reset: who rides each slot, the bikes on the grid, the gate drop, and
// everything of the previous race that goes first.
#include "race/race_world.h"

#include "ai/line_memory.h"
#include "ai/line_plans.h"
#include "ai/robot.h"
#include "bike/bike.h"
#include "bike/engine_sound.h"
#include "bike/roost.h"
#include "engine/message_log.h"
#include "engine/model.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/rng.h"
#include "engine/sys_files.h"
#include "engine/texture.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/race_slots.h"
#include "race/race_track.h"
#include "race/roster.h"
#include "race/series.h"
#include "race/standings.h"
#include "race/views.h"
#include "world/track.h"

#include <cstdio>
#include <cstring>

namespace {

void loading(const char* text) { track_loading_frame(text, -1); }

// Copies as much of the text as fits (none for NULL).
void copy_text(char* out, size_t size, const char* text) {
    size_t i = 0;
    for (; text && i + 1 < size && text[i]; i++) out[i] = text[i];
    out[i] = 0;
}

// The local human's identity offline: the rider's own settings.
void local_identity(RiderIdentity* id) {
    copy_text(id->model, sizeof id->model, app_setting_text("bike"));
    copy_text(id->number, sizeof id->number, app_setting_text("number"));
    copy_text(id->rider_texture, sizeof id->rider_texture, g_app_hooks.setting_texture("rider_texture"));
    copy_text(id->helmet_texture, sizeof id->helmet_texture, g_app_hooks.setting_texture("head_texture"));
    copy_text(id->bike_texture, sizeof id->bike_texture, g_app_hooks.setting_texture("bike_texture"));
    copy_text(id->wheel_texture, sizeof id->wheel_texture, g_app_hooks.setting_texture("wheel_texture"));
}

// The folder of the "track" setting: the selected discovered track.
const char* setting_track_folder() {
    int i = g_tracks.current;
    if (i >= 0 && i < int(g_tracks.tracks.size())) return g_tracks.tracks[size_t(i)].folder.c_str();
    return app_setting_text("track");
}

// Creates and places the bikes of every slot (r counts the roster riders
// taken, d the demo riders).
void load_bikes(const RiderSlotKind kinds[kRiderSlots], int order[kRosterRiders]) {
    int r = 0, d = 0;
    int demo_riders = demo_riders_to_read();
    for (int s = 0; s < kRiderSlots; s++) {
        RiderSlotKind kind = kinds[s];
        RiderIdentity id{};
        int control = 1;
        int rider = -1;
        int demo_rider = -1;
        bool have = false;
        if (kind == kSlotLocalHuman) {
            control = 0;
            if (g_race_control.online)
                have = net_rider_identity(s, &id) != 0;
            else {
                local_identity(&id);
                have = true;
            }
        } else if (race_slot_is_robot(kind)) {
            control = 2;
            rider = race_roster_pick(order, r++, kind);
            race_roster_identity(rider, &id);
            if (kind >= kSlotNumberedRobot) {
                // A plate holds a short number: longer ones are cut like any number text.
                char number[16];
                std::snprintf(number, sizeof number, "%d", kind - kSlotNumberedRobot);
                copy_text(id.number, sizeof id.number, number);
            }
            have = true;
        } else if (kind == kSlotRemote) {
            have = net_rider_identity(s, &id) != 0;
        } else if (d < demo_riders) {
            demo_rider = d++;
            have = demo_rider_identity(demo_rider, &id) != 0;
        }
        g_race.control_kind[s] = control;
        if (!have) continue;

        GridSpot spot = race_start_spot(s, kind);
        Bike* b = bike_create(g_world, race_model_alias(id.model), s, id.number, identity_texture(id.rider_texture),
                              identity_texture(id.helmet_texture), identity_texture(id.bike_texture),
                              identity_texture(id.wheel_texture));
        if (!b) {
            g_race.control_kind[s] = 1;
            continue;
        }
        engsnd_slot_init(s, b, identity_texture(id.bike_texture));
        if (!race_place_bike(b, spot.x, spot.z, spot.heading)) {
            vorn_log("Can't place the bike of slot %d at (%g, %g): the slot stays empty\n", s, double(spot.x),
                     double(spot.z));
            engsnd_slot_free(s);
            bike_free(b);
            g_race.control_kind[s] = 1;
            continue;
        }
        g_race.bikes[s] = b;
        g_slot_identity[s] = id;
        // A demo rider's frames follow its bike, wherever the riders before it got one.
        if (demo_rider >= 0) demo_bind_rider(demo_rider, s);
        if (control == 0) {
            const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
            for (int i = 0; i < 3; i++) g_race_control.start_position[i] = float(p[i]);
            g_race_control.false_start = 0;
        }
        if (control == 1)
            bike_disable(b);
        else
            bike_enable(b);
        if (control == 2) ai_set_personality(b, g_render.practice ? "tester" : kRobotRoster[rider].personality);
    }
}

int count_bikes() {
    int n = 0;
    for (const Bike* b : g_race.bikes) n += b != nullptr;
    return n;
}

}  // namespace

GridSpot race_start_spot(int s, RiderSlotKind kind) {
    if (!g_race_control.online) return race_grid_spot(s);
    if (kind != kSlotLocalHuman) return {25.0f * float(s) + 25, 25, 0};
    // A grid position from the server that is no slot counts as none; without
    // one the rider stands at the first starting gate, as grid position 0 does.
    int g = g_net.grid;
    return race_grid_spot(g >= 0 && g < kRiderSlots ? g : 0);
}

void race_reset(const RiderSlotKind* kinds, int playback, int record, int time_limit, int laps, int skill) {
    series_record_event();
    loading("Resetting...");

    // The race's random generator starts from the tick the last race stopped at.
    int order[kRosterRiders];
    rng_seed(uint32_t(g_race.tick));
    race_roster_shuffle(order);
    g_race_control.online = kinds && kinds == net_slot_kinds();
    bool online = g_race_control.online != 0;

    loading("Remembering lines...");
    if (g_race.track_folder) {
        ai_lines_save();
        ai_lines_empty();
        demo_play_close();
    }
    demo_record_close();
    demo_clear_read();

    loading("Cleaning up...");
    vorn_log("Deallocating bikes\n");
    for (int s = 0; s < kRiderSlots; s++) race_free_rider(s);
    g_standings_count = 0;
    vorn_log("Finished deallocating bikes\n");

    g_race.tick = 0;
    g_race.time_limit = time_limit;
    g_race.laps = laps;
    g_race.span_5s = 640;
    // The gate drops between 13 and 15 s; online the server says when. The
    // draw is made either way, so the draws after it keep their order.
    uint32_t draw = rng_next() & 0x7fffffffu;
    g_race.start_tick = int32_t(128 * (13 + 2 * double(draw) / 2147483648.0));
    if (online) g_race.start_tick = net_start_tick();
    g_time_trial = kinds == nullptr;

    const char* folder = nullptr;
    if (playback && demo_play_open()) folder = demo_track_folder();
    if (!folder && online) folder = net_track_folder();
    if (!folder) folder = setting_track_folder();
    if (!race_track_use(folder, online)) return;

    RiderSlotKind slots[kRiderSlots];
    RiderSlotKind trial[kRiderSlots] = {kSlotLocalHuman};
    if (g_time_trial) {
        g_race.tick = 300 * 128;
        g_race_control.best_lap = g_race_control.last_lap = 0;
    }
    g_viewed_slot = race_resolve_kinds(g_time_trial ? trial : kinds, demo_riders_to_read(), g_viewed_slot, slots);

    ai_lines_load(skill);
    loading("Analyzing lines...");
    ai_lines_tidy();
    ai_plans_build_all();

    loading("Loading bikes...");
    load_bikes(slots, order);

    if (record) demo_record_open();
    roost_pool_reset();
    ai_lines_reset_picks();
    util_printf_message("%d MB texture memory used\n", int(tex_memory_bytes() >> 20));
    tex_purge();
    model_purge();

    // A demo played back brings its own limit and laps.
    if (g_race.time_limit == 0) {
        g_race.half_race_lap = (g_race.laps + 1) / 2;
        g_race.finish_lap = g_race.laps;
    } else {
        g_race.half_race_lap = g_race.finish_lap = 1000000;
    }
    for (int i = 0; i < g_race.start_gate_count; i++) g_race.start_gate_fall[i] = 1.0f;
    if (g_time_trial) race_time_trial_restart();
    demo_record_frames();
    if (playback) demo_play_frames();

    g_results_final = 0;
    race_update_standings();
    bool viewed_ok = g_viewed_slot >= 0 && g_viewed_slot < kRiderSlots;
    if ((!viewed_ok || !g_race.bikes[g_viewed_slot]) && g_standings_count > 0) g_viewed_slot = g_standings[0].slot;
    phys_world_empty_contacts(g_world);
    phys_world_reserve(g_world, count_bikes());
    viewed_ok = g_viewed_slot >= 0 && g_viewed_slot < kRiderSlots;
    if (Bike* b = viewed_ok ? g_race.bikes[g_viewed_slot] : nullptr) {
        if (g_race.control_kind[g_viewed_slot] == 0) g_app_hooks.apply_bike_setup(b);
        const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
        view_free_camera_to(float(p[0]), float(p[1]) + 5, float(p[2]));
    }
    sys_set_working_set();
}
