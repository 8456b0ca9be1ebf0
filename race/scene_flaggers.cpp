// The flaggers: the start flagger walks off before the gate drop, the lap
// flagger shows the laps of the race, and the checkpoint flaggers warn of a
// rider in trouble ahead of their gates.
#include "engine/texture.h"
#include "race/net_client.h"
#include "race/scene.h"
#include "race/scene_riders.h"
#include "race/standings.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track_objects.h"

#include <algorithm>

namespace {

// Shows texture on the billboard; a change pauses the old animation and
// starts the new one now.
void show(int32_t billboard, uint32_t texture) {
    // A negative index is ignored here, so callers can pass on records that have no billboard.
    if (billboard < 0 || billboard >= g_objects.billboards.count) return;
    Billboard* b = track_billboard(billboard);
    // Leaving early when nothing changes keeps a running animation from being restarted on each
    // frame.
    if (b->texture == texture) return;
    if (b->texture) tex_anim_pause(b->texture);
    if (texture) tex_anim_start(texture, g_race.tick);
    b->texture = texture;
}

void start_flagger(double t, int t5) {
    const StartFlagger& s = g_objects.start_flagger;
    if (s.billboard < 0 || s.billboard >= g_objects.billboards.count) return;
    const float u = scene_start_flagger_walk(t, t5, s.walk_time);
    Billboard* b = track_billboard(s.billboard);
    b->x = s.a[0] + (s.b[0] - s.a[0]) * u;
    b->z = s.a[2] + (s.b[2] - s.a[2]) * u;
    b->y_offset = s.a[1] + (s.b[1] - s.a[1]) * u;
    // The two end points hold heights above the ground, so the flagger follows the terrain between
    // them instead of a straight line through the air.
    b->y = terrain_height(b->x, b->z) + b->y_offset;
    show(s.billboard, s.textures[scene_start_flagger_texture(t, t5, s.walk_time)]);
}

void lap_flagger() {
    const LapFlagger& l = g_objects.lap_flagger;
    if (l.billboard < 0) return;
    // Empty standings give -1, which scene_leader_lap turns into lap 0.
    const int gates = g_standings_count > 0 ? g_standings[0].gates : -1;
    const int lap = scene_leader_lap(gates, g_race.first_lap_count, g_race.normal_lap_count);
    show(l.billboard, l.textures[scene_lap_flagger_texture(lap, g_race.finish_lap, g_race.half_race_lap)]);
}

void checkpoint_flaggers() {
    // Alerts are rebuilt from nothing on each call, so a warning ends as soon as no rider raises
    // it.
    for (int g = 0; g < g_race.gate_count; g++) g_race.gates[g].flagger_alert = 0;
    const bool online = g_net.socket >= 0;
    for (int i = 0; i < g_standings_count; i++) {
        const int slot = g_standings[i].slot;
        if (!scene_rider_in_mishap(slot)) continue;
        if (online && slot != g_net.own_slot && scene_remote_rider_stale(slot)) continue;
        // The number of gates passed is also the index of the next gate in the sequence, so the
        // warning appears ahead of the rider.
        int32_t gate = track_gate_sequence_entry(std::max(0, g_standings[i].gates));
        // Some entries carry kLapEntryNoSegment as an added offset: kLapEntryNoSegment + 3 still
        // means gate 3.
        if (gate >= kLapEntryNoSegment) gate -= kLapEntryNoSegment;
        if (gate >= 0 && gate < g_race.gate_count) g_race.gates[gate].flagger_alert = 1;
    }
    for (int32_t i = 0; i < g_objects.flaggers.count; i++) {
        const ExtraFlagger* f = static_cast<const ExtraFlagger*>(vorn_array_at(&g_objects.flaggers, i));
        bool alert = false;
        // One alerted gate among those listed is enough to switch the flagger to its second
        // texture.
        for (int32_t gate : f->gates)
            if (gate >= 0 && gate < g_race.gate_count && g_race.gates[gate].flagger_alert) alert = true;
        show(f->billboard, alert ? f->texture_b : f->texture_a);
    }
}

}  // namespace

// For t5 = 30 and a walk of 2 s the texture is 0 before 30.1, 1 before 30.4, 2 before 31, 3 during
// the walk and 4 from 33 on.
int scene_start_flagger_texture(double t, int t5, float walk_time) {
    if (t < t5 + 0.1) return 0;
    if (t < t5 + 0.4) return 1;
    if (t < t5 + 1.0) return 2;
    if (t >= t5 + 1.0 + double(walk_time)) return 4;
    return 3;
}

float scene_start_flagger_walk(double t, int t5, float walk_time) {
    const double since = t - (t5 + 1);
    // A walk of no time is a step from A to B.
    if (!(walk_time > 0)) return since >= 0 ? 1.0f : 0.0f;
    // The walk starts one second after t5. For t5 = 30 and a walk of 4 s, t = 32 gives 1 / 4 =
    // 0.25.
    return float(std::clamp(since / double(walk_time), 0.0, 1.0));
}

int scene_leader_lap(int gates_passed, int first_lap_count, int normal_lap_count) {
    // The lap count check also protects the division below from a zero divisor.
    if (gates_passed < 0 || gates_passed < first_lap_count - 1 || normal_lap_count <= 0) return 0;
    // With 10 gates in the first lap and 8 in later ones, 8 gates passed give lap 0, 9 to 16 give
    // lap 1 and 17 gives lap 2.
    return (gates_passed - first_lap_count + 1) / normal_lap_count + 1;
}

int scene_lap_flagger_texture(int lap, int finish_lap, int half_race_lap) {
    // The order of the tests settles short races: with finish lap 2 and half-race lap 1, lap 1
    // shows texture 2, not 1.
    if (lap >= finish_lap) return 3;
    if (finish_lap == lap + 1) return 2;
    if (lap == half_race_lap) return 1;
    return 0;
}

void scene_update_flaggers() {
    const double t = double(g_race.tick) * kTick;
    // The conversion drops the fraction, so the flagger's thresholds count from a whole second.
    const int t5 = int(double(g_race.span_5s) * kTick);
    start_flagger(t, t5);
    lap_flagger();
    checkpoint_flaggers();
}
