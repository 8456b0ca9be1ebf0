// N riders on the default track after a race reset, raced by whole race
// ticks: each tick is timed as the main loop runs it, and the physics
// library's world step on its own. The steps are timed through the tick's
// step observer in every other tick only, so that the observer's own clock
// readings are not counted in the whole ticks set against the world step.
// Prints microseconds per tick and per rider (real time has 7812.5 per tick),
// the share of each step, the whole tick against the world step alone,
// allocations per tick and a digest of the final body states, so that a
// faster tick can be checked to race exactly the same.
#include "ai/robot.h"
#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_settings.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "race/discovery.h"
#include "race/race_ops.h"
#include "race/race_run_state.h"
#include "race/race_tick.h"
#include "race/race_world.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"

#include <benchmark/benchmark.h>

#include "bench_race.h"
#include "bench_support.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Every allocation of the process is counted while the timed ticks run.
extern "C" void* __libc_malloc(size_t n);
extern "C" void* __libc_calloc(size_t n, size_t size);
extern "C" void* __libc_realloc(void* p, size_t n);
namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace
extern "C" void* malloc(size_t n) {
    if (g_counting) g_allocations++;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (g_counting) g_allocations++;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (g_counting) g_allocations++;
    return __libc_realloc(p, n);
}

namespace {

constexpr int kWarmUpTicks = 256;  // 2 s: the gates down and the riders away
constexpr int kTimedTicks = 1536;  // 12 s of racing

using Clock = std::chrono::steady_clock;
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The race world as start-up makes it, on the generated data beside the program.
bool world_ready() {
    static BenchHome home;
    static bool ok = bench_race_world_create();
    return ok;
}

// Time spent in each step of the tick (observed ticks), and in the world
// step alone (whole ticks).
Clock::duration g_step_time[kTickDone + 1];
Clock::duration g_world_step_time;
Clock::time_point g_step_start;
int g_step = 0;
bool g_timing = false;

void step_begun(int step) {
    Clock::time_point now = Clock::now();
    if (g_timing && g_step > 0) g_step_time[g_step] += now - g_step_start;
    // The time between ticks belongs to no step.
    g_step = step == kTickDone ? 0 : step;
    g_step_start = now;
}

void timed_world_step(PhysWorld* w) {
    Clock::time_point t0 = Clock::now();
    dWorldStep(w->world, kTick);
    g_world_step_time += Clock::now() - t0;
    phys_world_empty_contacts(w);
}

// Bike against bike alone, each pair call timed; the clock's own cost of a
// pair of readings is measured once and taken off.
Clock::duration g_pair_time;
long g_pair_calls = 0, g_pair_contacts = 0;
double g_clock_pair_us = 0;

double clock_pair_cost_us() {
    constexpr int kReads = 100000;
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kReads; i++) benchmark::DoNotOptimize(Clock::now());
    return us(Clock::now() - t0) / kReads * 2;
}

// The robots' auto pilot, timed apart from the rest of the riders' step.
Clock::duration g_autopilot_time;
void timed_drive_robot(Bike* b) {
    if (!g_timing) return ai_control_tick(b);
    Clock::time_point t0 = Clock::now();
    ai_control_tick(b);
    g_autopilot_time += Clock::now() - t0;
}

int timed_collide_bikes(Bike* a, Bike* b, int online) {
    if (!g_timing) return bike_collide_bikes(a, b, online);
    Clock::time_point t0 = Clock::now();
    int bits = bike_collide_bikes(a, b, online);
    g_pair_time += Clock::now() - t0;
    g_pair_calls++;
    g_pair_contacts += bits != 0;
    return bits;
}

// The field benchmark's riders, laid out anywhere on the lap: each makes for
// the next gate at a steady pace, slower where it has to turn (its robot's
// auto pilot would look for the line it was given at the start).
int g_next_entry[kRiderSlots];

float heading_of(const Bike* b) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    return float(std::atan2(r[2], r[10]));
}

void drive(int s) {
    Bike* b = g_race.bikes[s];
    const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
    int entry = track_gate_sequence_entry(g_next_entry[s]) % kLapEntryNoSegment;
    const Gate& g = g_race.gates[entry];
    float dx = g.x - float(p[0]), dz = g.z - float(p[2]);
    if (dx * dx + dz * dz < g.radius * g.radius) g_next_entry[s]++;
    float want = std::atan2(-dx, -dz);
    float err = std::remainder(heading_of(b) - want, 2 * float(M_PI));
    bike_set_steer(b, std::fmax(-0.12f, std::fmin(0.12f, err * 0.5f)));
    float v = bike_speed_mph(b) / 0.6818182f;
    float pace = std::fabs(err) > 0.25f ? 25.0f : 45.0f;
    bike_set_throttle(b, v < pace ? 0.6f : 0.0f);
    bike_set_front_brake(b, v > pace + 6 ? 0.6f : 0.0f);
    bike_set_rear_brake(b, v > pace + 6 ? 0.6f : 0.0f);
    bike_set_clutch(b, 1);
}

void drive_all() {
    for (int s = 0; s < kRiderSlots; s++)
        if (g_race.bikes[s]) drive(s);
}

uint64_t digest() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const dReal* v, int n) {
        for (int i = 0; i < n; i++) {
            uint64_t bits;
            std::memcpy(&bits, &v[i], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    for (const Bike* b : g_race.bikes) {
        if (!b) continue;
        for (dBodyID body : b->bodies) {
            mix(dBodyGetPosition(body), 3);
            mix(dBodyGetQuaternion(body), 4);
            mix(dBodyGetLinearVel(body), 3);
            mix(dBodyGetAngularVel(body), 3);
        }
    }
    return h;
}

struct StepShare {
    const char* counter;
    int first, last;  // the steps it covers
};
constexpr StepShare kShares[] = {
    {"share_collide", kTickCollisions, kTickCollisions},
    {"share_roost", kTickRoost, kTickRoost},
    {"share_world_step", kTickSaveVelocities, kTickRestoreVelocities},
    {"share_ruts", kTickRuts, kTickRuts},
    {"share_riders", kTickRiders, kTickRiders},
    {"share_gates_and_after", kTickRoostUpdate, kTickTimeTrial},
    {"share_before", kTickRemoteRiders, kTickTimeTrialLaps},
};

void BM_RaceTick(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    int n = int(state.range(0));
    std::vector<RiderSlotKind> kinds(kRiderSlots, kSlotEmpty);
    for (int s = 0; s < n; s++) kinds[size_t(s)] = kSlotRobot;
    g_race.tick = 0;
    race_reset(kinds.data(), 0, 0, 0, 5, 0);
    int riders = 0;
    for (int s = 0; s < kRiderSlots; s++) {
        Bike* b = g_race.bikes[s];
        g_next_entry[s] = 0;
        if (!b) continue;
        riders++;
        bike_set_auto_shift(b, 1);
        bike_set_direct_steering(b, 0);
        bike_set_arcade_physics(b, s & 1);
    }
    if (riders != n) {
        state.SkipWithError("race reset placed fewer riders than asked for");
        return;
    }
    g_race.start_tick = 64;  // the gates drop at once
    // Whole ticks run the tick's own operations but the world step's timer;
    // observed ticks time the steps and the auto pilot as well.
    RaceOps whole_ops{}, observed_ops{};
    whole_ops.step_world = timed_world_step;
    observed_ops.step_begun = step_begun;
    observed_ops.drive_robot = timed_drive_robot;
    g_race_ops = RaceOps{};
    for (int i = 0; i < kWarmUpTicks; i++) race_tick();

    for (Clock::duration& d : g_step_time) d = {};
    g_world_step_time = {};
    g_autopilot_time = {};
    Clock::duration whole{}, observed{};
    long whole_ticks = 0, observed_ticks = 0;
    g_allocations = 0;
    for (auto _ : state) {
        // Every other tick, the other ones in the next 32: work done once in
        // 32 ticks falls as often in whole ticks as in observed ones.
        long i = whole_ticks + observed_ticks;
        bool observing = (i + i / 32) & 1;
        g_race_ops = observing ? observed_ops : whole_ops;
        g_counting = g_timing = true;
        Clock::time_point t0 = Clock::now();
        race_tick();
        Clock::duration d = Clock::now() - t0;
        g_counting = g_timing = false;
        if (observing) {
            observed += d;
            observed_ticks++;
        } else {
            whole += d;
            whole_ticks++;
        }
    }
    g_race_ops = RaceOps{};

    double ticks = double(state.iterations());
    double total = us(whole) / double(whole_ticks);
    double world_step = us(g_world_step_time) / double(whole_ticks);
    double steps = 0;
    for (const Clock::duration& d : g_step_time) steps += us(d);
    state.counters["us_per_tick"] = total;
    state.counters["us_per_rider"] = total / n;
    state.counters["world_step_us"] = world_step;
    state.counters["tick_per_world_step"] = total / world_step;
    // The observed ticks with their clock readings, against the same world step.
    state.counters["observed_tick_per_world_step"] = us(observed) / double(observed_ticks) / world_step;
    // What the auto pilot adds to the rest of the tick, and its cost per robot.
    double autopilot = us(g_autopilot_time) / double(observed_ticks);
    double observed_total = us(observed) / double(observed_ticks);
    state.counters["autopilot_us"] = autopilot;
    state.counters["autopilot_us_per_robot"] = autopilot / n;
    state.counters["autopilot_added"] = autopilot / std::fmax(observed_total - autopilot, 1e-9);
    for (const StepShare& share : kShares) {
        double t = 0;
        for (int k = share.first; k <= share.last; k++) t += us(g_step_time[k]);
        state.counters[share.counter] = steps > 0 ? t / steps : 0;
    }
    state.counters["real_time_share"] = total / 7812.5;
    int crashed = 0;
    for (const Bike* b : g_race.bikes) crashed += b && b->crash_timer > 0;
    state.counters["crashed"] = crashed;
    state.counters["allocs_per_tick"] = double(g_allocations) / ticks;
    char label[40];
    std::snprintf(label, sizeof label, "digest %016llx", (unsigned long long)digest());
    state.SetLabel(label);
}
// The library's threaded island stepping is not used: it was slower for
// islands of one bike, and its results changed from run to run.
BENCHMARK(BM_RaceTick)
    ->ArgName("bikes")
    ->Arg(1)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Iterations(kTimedTicks)
    ->Unit(benchmark::kMicrosecond);

// Where the field of the bike-against-bike benchmark stands.
enum FieldLayout { kBunched, kSpread };

// As race reset places a bike: rest pose, turned, moved, raised until clear.
void place(Bike* b, float x, float z, float heading) {
    float y = terrain_height(x, z);
    for (int tries = 0; tries < 64; tries++) {
        bike_reset(b);
        bike_rotate(b, 0, 1, 0, heading);
        bike_translate(b, x, y, z);
        if (!bike_collide_terrain(b)) break;
        y += 0.25f;
    }
}

// Bunched: pairs nose to tail with their tyres touching, one pair behind each
// starting gate, rows of pairs 20 ft apart. Spread: one rider after another
// along the lap, 1/40 of it apart.
void lay_out(FieldLayout layout) {
    int k = 0;
    for (int s = 0; s < kRiderSlots; s++) {
        Bike* b = g_race.bikes[s];
        if (!b) continue;
        if (layout == kBunched) {
            int pair = k / 2, gates = std::max(1, int(g_race.start_gate_count));
            int gate = pair % gates, row = pair / gates;
            float a = g_race.start_gate_angle[gate];
            const BikeInfo& m = b->model;
            float d = 0;
            if (k % 2 == 1)
                d = m.rear.position.z - m.front.position.z + m.front.ring_radius + m.front.tube_radius +
                    m.rear.ring_radius + m.rear.tube_radius - 0.1f;
            d += float(row) * 20 + 0.625f;
            place(b, g_race.start_gate_pos[gate][0] + std::sin(a) * d, g_race.start_gate_pos[gate][2] + std::cos(a) * d, a);
        } else {
            int n = std::max(1, int(g_race.normal_lap_count));
            float at = float(k) * float(n) / 40;
            int i = int(at);
            float f = at - float(i);
            const Gate& g0 = g_race.gates[track_gate_sequence_entry(g_race.first_lap_count + i % n) % kLapEntryNoSegment];
            const Gate& g1 = g_race.gates[track_gate_sequence_entry(g_race.first_lap_count + (i + 1) % n) % kLapEntryNoSegment];
            place(b, g0.x + (g1.x - g0.x) * f, g0.z + (g1.z - g0.z) * f, std::atan2(-(g1.x - g0.x), -(g1.z - g0.z)));
            g_next_entry[s] = g_race.first_lap_count + (i + 1) % n;
        }
        k++;
    }
    phys_world_empty_contacts(g_world);
}

// 40 riders bunched at the start (pairs touching) and spread over the lap:
// what bike against bike costs of the whole tick.
void BM_RaceTickField(benchmark::State& state) {
    if (!world_ready()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    const int n = 40;
    FieldLayout layout = FieldLayout(state.range(0));
    std::vector<RiderSlotKind> kinds(kRiderSlots, kSlotEmpty);
    for (int s = 0; s < n; s++) kinds[size_t(s)] = kSlotRobot;
    g_race.tick = 0;
    race_reset(kinds.data(), 0, 0, 0, 5, 0);
    for (int s = 0; s < kRiderSlots; s++) {
        g_next_entry[s] = 0;
        if (!g_race.bikes[s]) continue;
        bike_set_auto_shift(g_race.bikes[s], 1);
        bike_set_direct_steering(g_race.bikes[s], 0);
    }
    g_race.start_tick = 0;  // the gates are down
    for (int i = 0; i < g_race.start_gate_count; i++) g_race.start_gate_fall[i] = 0;
    lay_out(layout);
    if (g_clock_pair_us == 0) g_clock_pair_us = clock_pair_cost_us();
    g_race_ops = RaceOps{};
    g_race_ops.collide_bikes = timed_collide_bikes;
    g_race_ops.drive_robot = [](Bike*) {};  // drive_all steers them

    g_pair_time = {};
    g_pair_calls = g_pair_contacts = 0;
    Clock::duration whole{};
    for (auto _ : state) {
        drive_all();
        g_timing = true;
        Clock::time_point t0 = Clock::now();
        race_tick();
        whole += Clock::now() - t0;
        g_timing = false;
    }
    g_race_ops = RaceOps{};

    double ticks = double(state.iterations());
    double total = us(whole) / ticks;
    double pairs = std::fmax(0.0, us(g_pair_time) - g_pair_calls * g_clock_pair_us) / ticks;
    state.counters["us_per_tick"] = total;
    state.counters["bike_pairs_us"] = pairs;
    state.counters["share_bike_pairs"] = pairs / total;
    state.counters["touching_pairs"] = double(g_pair_contacts) / ticks;
    int crashed = 0;
    for (const Bike* b : g_race.bikes) crashed += b && b->crash_timer > 0;
    state.counters["crashed"] = crashed;
}
// Bunched: the first 2 s after the start; spread: 12 s of racing.
BENCHMARK(BM_RaceTickField)->ArgName("spread")->Arg(kBunched)->Iterations(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceTickField)->ArgName("spread")->Arg(kSpread)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
