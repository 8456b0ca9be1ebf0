// One race tick of 1/128 s: collisions, roost, the world step, ruts, the
// riders' decisions and forces, gates and lines, the starting gates, the
// tick counter, the demo being recorded and the one being played.
#include "race/race_tick.h"

#include "ai/robot_drive.h"
#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_settings.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/util_sort.h"
#include "race/net_client.h"
#include "race/race_ops.h"
#include "race/race_world.h"
#include "race/rider_state.h"
#include "race/standings.h"
#include "race/time_trial.h"
#include "world/terrain_query.h"
#include "world/track_objects.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

RaceOps g_race_ops;

namespace {

// A bike of the collision list and its frame body's squared speed.
struct SpeedEntry {
    float speed2;
    int32_t slot;
};

// The lists of one tick; kept here so that a tick allocates nothing. The
// bikes present stay the same from the collisions to the riders' step.
SpeedEntry g_by_speed[kRiderSlots];
BikePairReach g_slot_reach[kRiderSlots];  // by slot
BikePairReach g_pair_reach[kRiderSlots];  // of g_by_speed's bikes, in its order
int32_t g_present[kRiderSlots];
int g_present_count = 0;

// The slots are looked at a block at a time: most blocks of a small field
// are empty, and one test on the block's pointers together passes them over.
void list_present_bikes() {
    constexpr int kBlock = 8;
    static_assert(kRiderSlots % kBlock == 0);
    Bike* const* bikes = g_race.bikes;
    int n = 0;
    for (int first = 0; first < kRiderSlots; first += kBlock) {
        uintptr_t any = 0;
        for (int k = 0; k < kBlock; k++) any |= reinterpret_cast<uintptr_t>(bikes[first + k]);
        if (!any) continue;
        for (int s = first; s < first + kBlock; s++)
            if (bikes[s]) g_present[n++] = s;
    }
    g_present_count = n;
}

bool replayed(int s) { return g_race.control_kind[s] == 1; }

float frame_speed2(const Bike* b) {
    const dReal* v = dBodyGetLinearVel(b->bodies[kBodyFrame]);
    return float(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The heapsort of race_cmp_speed's order with the comparison inlined: the
// same comparisons, so the same order as util_heapsort gives with it.
void sort_by_speed(int n) {
    util_heapsort_by(g_by_speed, size_t(n), [](const SpeedEntry& a, const SpeedEntry& b) { return race_cmp_speed(&a, &b); });
}

bool has_grid_position() { return g_net.grid >= 0 && g_net.grid < kRiderSlots; }

Bike* local_bike() {
    int own = g_net.own_slot;
    return own >= 0 && own < kRiderSlots ? g_race.bikes[own] : nullptr;
}

// The pair of the speed list's bikes i and j (i faster), unless their reach
// balls lie apart: a pair the pair test would pass over at once, unchanged.
inline void collide_pair(int i, int j) {
    if (!bike_pair_apart(g_pair_reach[i], g_pair_reach[j]))
        g_race_ops.collide_bikes(g_race.bikes[g_by_speed[i].slot], g_race.bikes[g_by_speed[j].slot], 0);
}

// A large field tests only the pairs that can be near along one axis of the
// ground. With every number finite and the reaches not negative, a pair whose
// distance d along the axis, as the pair test rounds it, is at least its reach
// sum s (also rounded) is apart: rounding is monotonic, so d*d >= s*s rounded,
// and adding the other squares (not negative) cannot make the rounded sum
// smaller. s is at most the bike's reach plus the largest one (rounded the
// same way), so a window that wide, plus a margin, holds every pair that may
// meet. A bike with any number not finite (or a reach below 0) is tested
// with every other one, as in the plain loop. The pairs found are then tested
// and met in the plain loop's order, i ascending and j ascending.
constexpr int kPairsByAxisFrom = 16;  // below this the plain loop is cheaper
constexpr double kAxisWindowMargin = 1.0 / 16;
constexpr int kPairWords = (kRiderSlots + 63) / 64;

// A windowed bike of the speed list and its coordinate on the axis.
struct AxisEntry {
    double key;
    int32_t index;
};
AxisEntry g_axis[kRiderSlots];      // the windowed bikes, ascending along the axis
int32_t g_axis_place[kRiderSlots];  // by speed-list index: its place in g_axis; -1 for one tested with all
uint64_t g_always[kPairWords];      // speed-list indices tested with every other bike
uint64_t g_near[kPairWords];        // the one bike's partners still to test

bool pair_numbers_finite(const BikePairReach& r) {
    return std::isfinite(r.frame[0]) && std::isfinite(r.frame[1]) && std::isfinite(r.frame[2]) &&
           std::isfinite(r.reach) && r.reach >= 0;
}

void collide_pairs_by_axis(int n) {
    for (int w = 0; w < kPairWords; w++) g_always[w] = g_near[w] = 0;
    // The ground axis the field spreads over most, and the largest reach.
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY}, widest = 0;
    int m = 0;
    for (int i = 0; i < n; i++) {
        const BikePairReach& r = g_pair_reach[i];
        g_axis_place[i] = -1;
        if (!pair_numbers_finite(r)) {
            g_always[i >> 6] |= uint64_t(1) << (i & 63);
            continue;
        }
        g_axis[m++].index = i;
        widest = std::fmax(widest, r.reach);
        for (int a = 0; a < 2; a++) {
            double v = r.frame[a * 2];
            lo[a] = std::fmin(lo[a], v);
            hi[a] = std::fmax(hi[a], v);
        }
    }
    const int axis = m > 0 && hi[1] - lo[1] > hi[0] - lo[0] ? 2 : 0;
    // Bikes at the same coordinate may come in either order: the window
    // looks both ways from each.
    for (int k = 0; k < m; k++) g_axis[k].key = g_pair_reach[g_axis[k].index].frame[axis];
    util_heapsort_by(g_axis, size_t(m), [](const AxisEntry& a, const AxisEntry& b) {
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    });
    for (int k = 0; k < m; k++) g_axis_place[g_axis[k].index] = k;

    for (int i = 0; i < n; i++) {
        int place = g_axis_place[i];
        if (place < 0) {
            for (int j = i + 1; j < n; j++) collide_pair(i, j);
            continue;
        }
        for (int w = 0; w < kPairWords; w++) g_near[w] = g_always[w];
        double key = g_axis[place].key;
        double window = g_pair_reach[i].reach + widest + kPairRejectMargin + kAxisWindowMargin;
        for (int k = place + 1; k < m && g_axis[k].key - key < window; k++) {
            int j = g_axis[k].index;
            g_near[j >> 6] |= uint64_t(1) << (j & 63);
        }
        for (int k = place - 1; k >= 0 && key - g_axis[k].key < window; k--) {
            int j = g_axis[k].index;
            g_near[j >> 6] |= uint64_t(1) << (j & 63);
        }
        // Only the partners after i in the speed list, in ascending order.
        int first = i + 1;
        for (int w = first >> 6; w < kPairWords; w++) {
            uint64_t bits = g_near[w];
            if (w == first >> 6) bits &= ~uint64_t(0) << (first & 63);
            while (bits) {
                int j = w * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                collide_pair(i, j);
            }
        }
    }
}

// Offline every simulated bike meets the ground, the placed models and every
// other such bike, the faster one of each pair first; replayed riders meet nothing.
void collide_offline() {
    const RaceOps& op = g_race_ops;
    int simulated = 0;
    for (int k = 0; k < g_present_count; k++) simulated += !replayed(g_present[k]);
    // The collision step moves no body: the pair pass starts here, so that
    // each bike's reach is measured just after its own step, its bodies at hand.
    bike_pairs_begin();
    int n = 0;
    for (int k = 0; k < g_present_count; k++) {
        int s = g_present[k];
        Bike* b = g_race.bikes[s];
        if (replayed(s)) {
            op.collide_none(b);
            continue;
        }
        op.collide_world(b);
        if (simulated > 1) g_slot_reach[s] = bike_pair_reach(b);
        g_by_speed[n++] = {frame_speed2(b), s};
    }
    sort_by_speed(n);
    // Each bike's reach is in a short list: a pair whose reach balls lie
    // apart is one the pair test would pass over at once, unchanged, so it
    // is not called (most pairs of a large field).
    if (n > 1)
        for (int i = 0; i < n; i++) g_pair_reach[i] = g_slot_reach[g_by_speed[i].slot];
    if (n >= kPairsByAxisFrom)
        collide_pairs_by_axis(n);
    else
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) collide_pair(i, j);
    bike_pairs_end();
}

// Online only the local bike collides: with the ground and the placed models,
// and while it has a grid position with the remote riders whose state is
// fresh, unless they are off course and it is not.
void collide_online() {
    const RaceOps& op = g_race_ops;
    Bike* local = local_bike();
    int own = g_net.own_slot;
    bool local_off = local && race_rider_off_course(local);
    int n = 0;
    for (int k = 0; k < g_present_count; k++) {
        int s = g_present[k];
        Bike* b = g_race.bikes[s];
        if (!replayed(s)) continue;
        op.collide_none(b);
        bool fresh = s == own || net_rider_state_fresh(s);
        if (!local || (fresh && (local_off || !race_rider_off_course(b)))) g_by_speed[n++] = {frame_speed2(b), s};
    }
    if (!local) return;
    op.collide_world(local);
    if (!has_grid_position()) return;
    sort_by_speed(n);
    bike_pairs_begin();
    for (int i = 0; i < n; i++) op.collide_bikes(local, g_race.bikes[g_by_speed[i].slot], 1);
    bike_pairs_end();
}

// Each tick a different bike sprays first, so that none is always first to the particles.
void spray_roost() {
    int n = g_present_count;
    if (n == 0) return;
    int k = int(uint32_t(g_race.tick) % uint32_t(n));
    for (int left = n; left > 0; left--) {
        int s = g_present[k];
        g_race_ops.emit_roost(g_race.bikes[s], replayed(s) ? 0 : 1);
        k = k + 1 < n ? k + 1 : 0;
    }
}

void hold_bike(Bike* b) {
    bike_set_front_brake(b, 1);
    bike_set_rear_brake(b, 1);
    bike_set_back_up(b, 0);
    bike_set_clutch(b, 0);
    bike_set_throttle(b, 0);
    bike_set_sit_dab(b, 1);
}

// Online the local rider who moves off the grid before the drop is held until 15 s after it.
void false_start_step(Bike* b) {
    RaceControl& rc = g_race_control;
    if (rc.false_start > 0) {
        rc.false_start--;
        hold_bike(b);
        return;
    }
    if (g_race.tick > g_race.start_tick) return;
    const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
    double d2 = 0;
    for (int i = 0; i < 3; i++) d2 += (p[i] - rc.start_position[i]) * (p[i] - rc.start_position[i]);
    if (d2 >= 9) {
        rc.false_start = int32_t(15 * 128) + (g_race.start_tick - g_race.tick);
        util_print_message("15 second false start penalty");
    }
}

// A bike's part of the riders' step moves that bike's bodies and no other's
// (its crash recovery and restarts included): the robots' field look holds
// every other bike's footprint, renewed after each bike's own part. The next
// robots' first reads are asked of the memory while a bike's part runs.
void riders_step(bool online) {
    const RaceOps& op = g_race_ops;
    const bool held = g_present_count > 1;
    if (held) ai_field_hold();
    for (int k = 0; k < g_present_count; k++) {
        int s = g_present[k];
        Bike* b = g_race.bikes[s];
        int kind = g_race.control_kind[s];
        if (k + 2 < g_present_count && g_race.control_kind[g_present[k + 2]] == 2)
            ai_control_warm_record(g_race.bikes[g_present[k + 2]]);
        if (k + 1 < g_present_count && g_race.control_kind[g_present[k + 1]] == 2)
            ai_control_warm_reads(g_race.bikes[g_present[k + 1]]);
        if (kind == 2) op.drive_robot(b);
        if (online && kind == 1) bike_disable(b);
        if (online && kind == 0) false_start_step(b);
        op.step_bike(b, kind == 1 ? 0 : 1);
        if (!online || kind == 0) op.gates_and_lines(b);
        if (held) ai_field_renew(s);
    }
    if (held) ai_field_release();
}

// Closed (fall state 1) a starting gate leans back by 3 pi / 16; after the
// drop it swings open in 16 ticks, held in a tick in which a bike touches it.
void starting_gates_step() {
    if (!(double(g_race.tick) * kTick <= double(g_race.start_tick) * kTick + 10)) return;
    for (int i = 0; i < g_race.start_gate_count; i++) {
        int32_t si = g_race.start_gate_statue[i];
        float& fall = g_race.start_gate_fall[i];
        if (si < 0 || si >= g_objects.statues.count || !(fall > 0)) continue;
        Statue* st = track_statue(si);
        if (g_race.tick > g_race.start_tick && st->last_contact_tick != g_race.tick)
            fall = std::fmax(0.0f, fall - float(8 * kTick));
        float t[3][3];
        terrain_orient(t, st->x, st->z, st->angle);
        float a = fall * (3 * std::numbers::pi_v<float> / 16);
        float c = std::cos(a), sn = std::sin(a);
        const float r[3][3] = {{1, 0, 0}, {0, c, sn}, {0, -sn, c}};
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++)
                st->orientation[row][col] = t[row][0] * r[0][col] + t[row][1] * r[1][col] + t[row][2] * r[2][col];
    }
}

}  // namespace

int race_cmp_speed(const void* a, const void* b) {
    float x = static_cast<const SpeedEntry*>(a)->speed2, y = static_cast<const SpeedEntry*>(b)->speed2;
    return x > y ? -1 : (x < y ? 1 : 0);
}

void race_tick() {
    const RaceOps& op = g_race_ops;
    const bool online = g_race_control.online != 0;

    op.step_begun(kTickRemoteRiders);
    if (online) op.remote_riders();

    op.step_begun(kTickTimeTrialLaps);
    if (g_time_trial) race_time_trial_note_laps();

    op.step_begun(kTickCollisions);
    list_present_bikes();
    if (online)
        collide_online();
    else
        collide_offline();

    op.step_begun(kTickRoost);
    spray_roost();

    op.step_begun(kTickSaveVelocities);
    if (online)
        for (int k = 0; k < g_present_count; k++)
            if (replayed(g_present[k])) bike_save_velocities(g_race.bikes[g_present[k]]);

    op.step_begun(kTickWorldStep);
    if (g_world) op.step_world(g_world);

    op.step_begun(kTickRestoreVelocities);
    if (online)
        for (int k = 0; k < g_present_count; k++)
            if (replayed(g_present[k])) bike_restore_velocities(g_race.bikes[g_present[k]]);

    op.step_begun(kTickRuts);
    if (g_render.erode_strength > 0)
        for (int k = 0; k < g_present_count; k++)
            if (!replayed(g_present[k])) op.cut_ruts(g_race.bikes[g_present[k]]);

    op.step_begun(kTickRiders);
    riders_step(online);

    op.step_begun(kTickRoostUpdate);
    op.update_roost();

    op.step_begun(kTickStartingGates);
    starting_gates_step();

    op.step_begun(kTickCounter);
    g_race.tick++;
    if (online && (g_race.tick & 511) == 511) race_update_standings();

    op.step_begun(kTickRecord);
    op.record_frames();

    op.step_begun(kTickPlayback);
    op.play_frames();

    op.step_begun(kTickTimeTrial);
    if (g_time_trial) race_time_trial_after_tick();

    op.step_begun(kTickDone);
}
