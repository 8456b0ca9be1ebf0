/*
 * Runs the attempt cycle of a time trial. Lap counts noted before a tick are compared after it,
 * and a change means a lap was completed. When the rider completes one, the demos are closed, the
 * ghosts freed, the recorded lap possibly promoted to the fast lap, and the demos reopened with
 * new ghosts; rider and ghosts then start from the same gate count. Best and last lap live in
 * g_race_control, where 0 stands for no time.
 */
#include "race/time_trial.h"

#include "ai/gates_and_lines.h"
#include "bike/bike.h"
#include "bike/engine_sound.h"
#include "bike/rider_progress.h"
#include "engine/race_state.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/demo.h"
#include "race/race_slots.h"
#include "race/race_world.h"
#include "race/roster.h"
#include "race/standings.h"
#include "world/timing_gates.h"

#include <cmath>
#include <string>

namespace {

std::string track_file(const char* folder, const char* name) { return std::string("@") + folder + "/" + name; }

bool file_exists(const std::string& name) {
    VfsFile* f = vfs_fopen(name.c_str(), "rb");
    if (!f) return false;
    vfs_fclose(f);
    return true;
}

// A lap of 0 is an incomplete one and must not count as a best, because 0 in best_lap means that
// none is set yet.
void keep_best(int32_t lap) {
    if (lap > 0 && (g_race_control.best_lap == 0 || lap < g_race_control.best_lap)) g_race_control.best_lap = lap;
}

// The recorded riders of the fast lap ride again as ghosts from slot 1 on,
// counted as having passed g gates.
void ghosts_from_demo(int g) {
    int riders = demo_riders_to_read();
    // Slot 0 belongs to the rider, so demo rider d goes to slot d + 1. A rider that can't be read
    // or created leaves its slot empty; the later ones do not move up.
    for (int d = 0; d < riders && d + 1 < kRiderSlots; d++) {
        RiderIdentity id{};
        if (!demo_rider_identity(d, &id)) continue;
        int s = d + 1;
        Bike* b = bike_create(g_world, race_model_alias(id.model), s, id.number, identity_texture(id.rider_texture),
                              identity_texture(id.helmet_texture), identity_texture(id.bike_texture),
                              identity_texture(id.wheel_texture));
        if (!b) continue;
        g_race.bikes[s] = b;
        g_race.control_kind[s] = 1;
        g_slot_identity[s] = id;
        demo_bind_rider(d, s);
        engsnd_slot_init(s, b, identity_texture(id.bike_texture));
        bike_disable(b);
        race_rewind_progress(b, g);
    }
}

}  // namespace

// With 10 gates in the first lap and 8 in a normal one, gates 9 to 17 must all have stamps, and
// the result is time(17) - time(9). A negative stamp marks a gate without a time.
int32_t race_time_trial_lap(const Bike* b) {
    int first = g_race.first_lap_count, per_lap = g_race.normal_lap_count;
    // Every gate of the lap passed, its first one included.
    for (int k = first - 1; k <= first + per_lap - 1; k++)
        if (race_get_gate_time(b, k) < 0) return 0;
    return race_get_gate_time(b, first + per_lap - 1) - race_get_gate_time(b, first - 1);
}

int race_time_trial_keep_last_lap(const char* folder) {
    // The source is opened first, so a missing last lap ends here before the fast lap's
    // replacement is begun.
    VfsFile* in = vfs_fopen(track_file(folder, "lastlap.qvdemo").c_str(), "rb");
    if (!in) return 0;
    VfsFile* out = vfs_fopen_replace(track_file(folder, "fastlap.qvdemo").c_str());
    if (!out) {
        vfs_fclose(in);
        return 0;
    }
    char block[1024];
    size_t got;
    bool ok = true;
    while (ok && (got = vfs_read(in, block, sizeof block)) > 0) ok = vfs_write(out, block, got) == got;
    vfs_fclose(in);
    if (!ok) {
        vfs_fclose(out);  // the old fast lap stays
        return 0;
    }
    return vfs_fclose_replace(out);
}

void race_time_trial_note_laps() {
    for (int i = 0; i < 2; i++)
        g_race_control.laps_before[i] = g_race.bikes[i] ? race_laps_completed(g_race.bikes[i]) : 0;
}

void race_time_trial_after_tick() {
    Bike* ghost = g_race.bikes[1];
    // The ghost's lap has to be read here, since its bike is freed below when the rider completes
    // a lap in the same tick.
    if (ghost && race_laps_completed(ghost) != g_race_control.laps_before[1]) keep_best(race_time_trial_lap(ghost));

    Bike* rider = g_race.bikes[0];
    if (!rider || race_laps_completed(rider) == g_race_control.laps_before[0]) return;
    int rider_gates = race_gates_passed(rider);
    // Both counts are taken before the ghosts are freed and the rider rewound. Without a ghost, -1
    // lets any count of the rider's win.
    int ghost_gates = ghost ? race_gates_passed(ghost) : -1;
    // Playback and recording end before the demo files are copied, and both are opened again
    // afterwards on the new state.
    demo_play_close();
    demo_record_close();
    for (int s = 1; s < kRiderSlots; s++) race_free_rider(s);
    ghost = nullptr;

    if (g_race.gate_count > 0 && g_race.track_folder) {
        const char* folder = g_race.track_folder;
        bool have_fast = file_exists(track_file(folder, "fastlap.qvdemo"));
        int32_t lap = race_time_trial_lap(rider);
        keep_best(lap);
        g_race_control.last_lap = lap;
        // The first lap always becomes the fast lap; later ones when they beat the ghost.
        if (!have_fast || (rider_gates > ghost_gates && lap > 0)) {
            if (!race_time_trial_keep_last_lap(folder)) vorn_log("Can't keep the last lap as the fast lap\n");
        }
        demo_play_open();
        demo_record_open();
        // The stamp of gate F - 1 starts the timed lap, so everyone restarts with that count: 10
        // first-lap gates give 9.
        int g = g_race.first_lap_count - 1;
        if (g < 0) g = 0;
        ghosts_from_demo(g);
        race_rewind_progress(rider, g);
        ai_gates_and_lines_step(rider);
        race_update_standings();
    }
}

// Demos and ghosts are cleared even when there is no bike or gate to restart from. best_lap
// survives a restart, while last_lap goes back to 0.
void race_time_trial_restart() {
    demo_play_close();
    demo_record_close();
    demo_clear_read();
    for (int s = 1; s < kRiderSlots; s++) race_free_rider(s);
    Bike* b = g_race.bikes[0];
    if (!b || g_race.gate_count <= 0) return;
    int first = g_race.first_lap_count;
    // One gate earlier than the rewind after a completed lap: 10 first-lap gates give entry 8, and
    // 2 or fewer give 0.
    int entry = first - 2 > 0 ? first - 2 : 0;
    // The remainder takes multiples of kLapEntryNoSegment off the entry and leaves the gate index.
    // It keeps a negative sign, which the range check below rejects.
    int gate = track_gate_sequence_entry(entry) % kLapEntryNoSegment;
    if (gate < 0 || gate >= g_race.gate_count) return;
    const Gate& at = g_race.gates[gate];
    float heading = std::atan2(-at.nx, -at.nz);
    if (!race_place_bike(b, at.x, at.z, heading))
        vorn_log("Can't place the bike of slot 0 at (%g, %g)\n", double(at.x), double(at.z));
    // Contacts gathered before or during the move don't fit the bike's new place, so they are
    // dropped before the next physics step.
    phys_world_empty_contacts(g_world);
    race_rewind_progress(b, entry);
    g_race_control.last_lap = 0;
    race_update_standings();
}
