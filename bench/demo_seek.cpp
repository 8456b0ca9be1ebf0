// Seeking in a 10-minute demo of 40 riders on the default track (the jump,
// not "--accurate-skip"): each seek moves to a random tick, takes back the
// gates passed after it and applies two frames to every rider. Prints the
// milliseconds of a seek (the worst and the mean) and the demo's size.
//
// The demo is made from a short recording of 40 robots whose frames are
// repeated for 10 minutes; every rider carries a gate stamp every 4 s, so a
// seek back has gates to take back.
#include "bench_race.h"
#include "bench_support.h"
#include "bike/bike.h"
#include "bike/bike_frame.h"
#include "bike/rider_progress.h"
#include "engine/race_state.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "race/demo.h"
#include "race/demo_file.h"
#include "race/demo_seek.h"
#include "race/discovery.h"
#include "race/race_run_state.h"
#include "race/race_tick.h"
#include "race/race_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kRiders = 40;
constexpr int kTicks = 10 * 60 * 128;

using Clock = std::chrono::steady_clock;


BenchHome* g_home = nullptr;
double g_file_mb = 0;

// Records the 40 robots for a few ticks, then stretches the recording to 10 minutes.
bool demo_ready() {
    static bool ok = [] {
        static BenchHome home;
        g_home = &home;
        if (!bench_race_world_create()) return false;
        RiderSlotKind kinds[kRiderSlots] = {};
        for (int s = 0; s < kRiders; s++) kinds[s] = kSlotRobot;
        race_reset(kinds, 0, 1, 0, 5, 0);
        for (int k = 0; k < 4; k++) race_tick();
        demo_record_close();
        std::filesystem::path file = g_home->path / "Skarvo/demos/default.qvdemo";
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        auto h = demo_header_new();
        VfsFile* f = vfs_open_memory(bytes.data(), bytes.size(), 0);
        int read = demo_read_header(f, h.get());
        vfs_fclose(f);
        if (!read || h->riders != kRiders) return false;
        size_t tick_bytes = size_t(kRiders) * kBikeFrameBytes;
        std::string one = bytes.substr(size_t(h->frame_offset), tick_bytes);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), h->frame_offset);
        for (int k = 0; k < kTicks; k++) out.write(one.data(), std::streamsize(one.size()));
        out.close();
        g_file_mb = double(std::filesystem::file_size(file)) / (1024.0 * 1024.0);

        RiderSlotKind none[kRiderSlots] = {};
        race_reset(none, 1, 0, 0, 5, 0);
        return demo_riders_to_read() == kRiders;
    }();
    return ok;
}

// A gate stamp every 4 s up to the current tick, as riders who lap steadily would have.
void stamp_gates() {
    for (Bike* b : g_race.bikes) {
        if (!b) continue;
        int n = race_gates_passed(b);
        for (int k = n; (k + 1) * 512 <= g_race.tick; k++) race_set_gate_time(b, k, (k + 1) * 512);
    }
}

void BM_DemoSeek(benchmark::State& state) {
    if (!demo_ready()) {
        state.SkipWithError("no demo");
        return;
    }
    std::mt19937 pick(7);
    double worst = 0, total = 0;
    long seeks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int to = int(pick() % uint32_t(kTicks));
        double seconds = double(to - g_race.tick) / 128;
        stamp_gates();
        state.ResumeTiming();
        Clock::time_point t0 = Clock::now();
        demo_seek(seconds);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        worst = std::max(worst, ms);
        total += ms;
        seeks++;
    }
    state.counters["ms_per_seek"] = seeks ? total / double(seeks) : 0;
    state.counters["ms_worst_seek"] = worst;
    state.counters["demo_mb"] = g_file_mb;
    state.counters["riders"] = kRiders;
}
BENCHMARK(BM_DemoSeek)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
