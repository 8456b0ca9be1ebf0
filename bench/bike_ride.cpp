// N bikes riding the default track, tick by tick as the race tick runs them:
// every bike against the ground and the statues, one world step, every bike's
// force step. Prints microseconds per tick and per bike (real time has 7812.5
// per tick) and the share of each phase, and a digest of the final body
// states, so a faster step can be checked to ride exactly the same.
#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_ground.h"
#include "bike/bike_settings.h"
#include "bike/bike_step.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "world/timing_gates.h"
#include "world/track.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr int kWarmUpTicks = 256;   // 2 s: off the grid and settled
constexpr int kTimedTicks = 1536;   // 12 s of riding

// A home folder of its own for the run, removed at exit.
struct BenchHome {
    std::filesystem::path path;
    BenchHome() {
        char pattern[] = "/tmp/skarvo-bench-ride-XXXXXX";
        if (const char* made = mkdtemp(pattern)) path = made;
        if (!path.empty()) setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

bool track_ready() {
    static BenchHome home;
    static bool ok = [] {
        // The generated data beside the program.
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        g_race.track_folder = strdup("rabbithill");
        if (!track_load()) return false;
        bike_ground_from_terrain(g_race.terrain);
        return g_race.start_gate_count > 0 && g_race.gate_count > 0;
    }();
    return ok;
}

struct Rider {
    Bike* bike;
    int gates_passed;  // the gate it rides for is the next of the course's gate sequence
};

// The lap entry of the race's gate number g: the first lap's, then the normal lap's round and round.
int gate_of(int g) {
    int first = g_race.first_lap_count, lap = g_race.normal_lap_count;
    int entry = g < first ? g : first + (g - first) % lap;
    return g_race.lap_entries[entry] % kLapEntryNoSegment;
}

float heading_of(const Bike* b) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    return float(std::atan2(r[2], r[10]));
}

// A simple robot: ride for the next gate of the lap at a steady pace, slower
// where it has to turn.
void drive(Rider* r) {
    Bike* b = r->bike;
    const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
    const Gate& g = g_race.gates[gate_of(r->gates_passed)];
    float dx = g.x - float(p[0]), dz = g.z - float(p[2]);
    if (dx * dx + dz * dz < g.radius * g.radius) r->gates_passed++;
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

// On the grid as race reset lays it out (one row of ten feet per round of
// gates), but the whole grid in front of the closed starting gates.
void place(Bike* b, int slot) {
    int gates = g_race.start_gate_count;
    int k = slot % gates, row = slot / gates;
    float a = g_race.start_gate_angle[k];
    float ahead = 20 + 10.0f * float(row);
    float x = g_race.start_gate_pos[k][0] - std::sin(a) * ahead;
    float z = g_race.start_gate_pos[k][2] - std::cos(a) * ahead;
    float y = ground_height(g_bike_ground, x, z);
    for (int tries = 0; tries < 400; tries++) {
        bike_reset(b);
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 1, 0, a);
        for (dBodyID body : b->bodies) {
            const dReal* q = dBodyGetPosition(body);
            dBodySetPosition(body, r[0] * q[0] + r[2] * q[2] + x, q[1] + y, r[8] * q[0] + r[10] * q[2] + z);
            dMatrix3 out;
            dMultiply0_333(out, r, dBodyGetRotation(body));
            dBodySetRotation(body, out);
        }
        dJointAttach(b->joints[kJointRider], b->bodies[kBodyRider], b->bodies[kBodyFrame]);
        if (!bike_collide_terrain(b)) break;
        y += 0.25f;
    }
    phys_world_empty_contacts(b->world);
}

uint64_t digest(const std::vector<Rider>& riders) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const dReal* v, int n) {
        for (int i = 0; i < n; i++) {
            uint64_t bits;
            std::memcpy(&bits, &v[i], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    for (const Rider& r : riders)
        for (dBodyID body : r.bike->bodies) {
            mix(dBodyGetPosition(body), 3);
            mix(dBodyGetQuaternion(body), 4);
            mix(dBodyGetLinearVel(body), 3);
            mix(dBodyGetAngularVel(body), 3);
        }
    return h;
}

using Clock = std::chrono::steady_clock;
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_BikesRideTheTrack(benchmark::State& state) {
    if (!track_ready()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    int n = int(state.range(0));
    PhysWorld* world = phys_world_create();
    bike_collide_init();
    std::vector<Rider> riders;
    for (int i = 0; i < n; i++) {
        Bike* b = bike_create(world, i % 3 ? "crf250(2008)" : "crf450(2013)", i, "1", nullptr, nullptr, nullptr, nullptr);
        bike_set_auto_shift(b, 1);
        bike_set_direct_steering(b, 0);
        bike_set_arcade_physics(b, i & 1);
        place(b, i);
        riders.push_back({b, 0});
    }
    g_race.tick = 0;
    g_race.start_tick = 0;
    auto one_tick = [&](Clock::duration* phase) {
        auto t0 = Clock::now();
        for (Rider& r : riders) bike_collide_world(r.bike);
        auto t1 = Clock::now();
        phys_world_step(world);
        auto t2 = Clock::now();
        for (Rider& r : riders) {
            drive(&r);
            bike_step(r.bike, 1);
        }
        auto t3 = Clock::now();
        g_race.tick++;
        if (phase) {
            phase[0] += t1 - t0;
            phase[1] += t2 - t1;
            phase[2] += t3 - t2;
        }
    };
    for (int i = 0; i < kWarmUpTicks; i++) one_tick(nullptr);
    Clock::duration phase[3] = {};
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) one_tick(phase);
    g_counting = false;

    double ticks = double(state.iterations());
    double total = us(phase[0] + phase[1] + phase[2]) / ticks;
    state.counters["us_per_tick"] = total;
    state.counters["us_per_bike"] = total / n;
    state.counters["collide_us"] = us(phase[0]) / ticks;
    state.counters["world_step_us"] = us(phase[1]) / ticks;
    state.counters["force_step_us"] = us(phase[2]) / ticks;
    state.counters["real_time_share"] = total / 7812.5;
    int crashed = 0;
    for (const Rider& r : riders) crashed += r.bike->crash_timer > 0;
    state.counters["crashed"] = crashed;
    state.counters["allocs_per_tick"] = double(g_allocations) / ticks;
    char label[40];
    std::snprintf(label, sizeof label, "digest %016llx", (unsigned long long)digest(riders));
    state.SetLabel(label);

    for (Rider& r : riders) bike_free(r.bike);
    phys_world_destroy(world);
}
// The library's threaded island stepping is not used: it was slower for
// islands of one bike, and its results changed from run to run.
BENCHMARK(BM_BikesRideTheTrack)
    ->ArgName("bikes")
    ->Arg(1)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Iterations(kTimedTicks)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
