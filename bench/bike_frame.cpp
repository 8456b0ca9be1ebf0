// Bike frames of a full field: every one of 160 riders' bikes encoded and a
// frame decoded onto each, as a demo recorder and its playback, or the online
// client with every remote rider, do once per tick. Prints microseconds for
// the whole field and per rider and the share of one tick of 1/128 s
// (7812.5 us), which should stay well under 1 percent.
#include "bike/bike.h"
#include "bike/bike_frame.h"
#include "bike/phys_world.h"
#include "engine/race_state.h"
#include "world/terrain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr int kRiders = kRiderSlots;
constexpr double kTickUs = 1e6 / 128;

using Clock = std::chrono::steady_clock;
double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Field {
    PhysWorld* world = nullptr;
    std::vector<Bike*> bikes;
    std::vector<BikeFrame> frames;   // what the bikes encode
    std::vector<BikeFrame> ride[2];  // two poses of each rider one tick apart, as playback decodes them
    Field() {
        g_terrain.world_size = 1536;
        g_terrain.min_height = g_terrain.loaded_min_height = -37.5f;
        g_race.terrain = &g_terrain;
        g_race.tick = 100;
        world = phys_world_create();
        std::mt19937 rng(1);
        frames.resize(kRiders);
        ride[0].resize(kRiders);
        ride[1].resize(kRiders);
        for (int i = 0; i < kRiders; i++) {
            Bike* b = bike_create(world, i % 3 ? "crf250(2008)" : "crf450(2013)", i, "1", nullptr, nullptr, nullptr, nullptr);
            // A pose of its own, riding: random fields, a gear and some throttle.
            BikeFrame f;
            for (uint8_t& byte : f.bytes) byte = uint8_t(rng());
            f.bytes[36] = uint8_t((rng() & 0xF0) | (rng() % 5));
            bike_frame_decode(b, f, 1);
            bike_frame_encode(b, &ride[0][size_t(i)]);
            // One tick on at about 40 ft/s, turning a little, the wheels rolling.
            BikeFrame g = ride[0][size_t(i)];
            auto bump = [&g](int off, int bytes, int by) {
                uint32_t v = 0;
                for (int k = 0; k < bytes; k++) v |= uint32_t(g.bytes[off + k]) << (8 * k);
                v += uint32_t(by);
                for (int k = 0; k < bytes; k++) g.bytes[off + k] = uint8_t(v >> (8 * k));
            };
            bump(0, 3, 3400);
            bump(6, 3, 1200);
            for (int q = 9; q < 17; q += 2) bump(q, 2, 7);
            for (int q = 26; q < 34; q += 2) bump(q, 2, 9);
            bump(34, 1, 5);
            bump(35, 1, 5);
            ride[1][size_t(i)] = g;
            bikes.push_back(b);
        }
    }
    ~Field() {
        for (Bike* b : bikes) bike_free(b);
        phys_world_destroy(world);
        phys_close();
        g_race.terrain = nullptr;
    }
    void encode_all() {
        for (int i = 0; i < kRiders; i++) bike_frame_encode(bikes[size_t(i)], &frames[size_t(i)]);
    }
    void decode_all(int64_t round) {
        const std::vector<BikeFrame>& next = ride[round & 1];
        for (int i = 0; i < kRiders; i++) bike_frame_decode(bikes[size_t(i)], next[size_t(i)], 1);
        g_race.tick++;
    }
};

// Times `round` (one tick's work over the whole field) and reports it.
template <class Round>
void run_rounds(benchmark::State& state, Round round) {
    Field field;
    double total = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        round(field, rounds);
        total += us(Clock::now() - t0);
        rounds++;
        benchmark::DoNotOptimize(field.frames.data());
    }
    double per_field = total / double(rounds);
    state.counters["us_per_field"] = per_field;
    state.counters["us_per_rider"] = per_field / kRiders;
    state.counters["tick_percent"] = per_field / kTickUs * 100;
    state.counters["bikes"] = kRiders;
}

// A tick of recording and playing back: every rider's frame encoded, and
// every rider given its next frame.
void BM_FramesOfAFullField(benchmark::State& state) {
    run_rounds(state, [](Field& f, int64_t round) {
        f.encode_all();
        f.decode_all(round);
    });
}

void BM_EncodeAFullField(benchmark::State& state) {
    run_rounds(state, [](Field& f, int64_t) { f.encode_all(); });
}

void BM_DecodeAFullField(benchmark::State& state) {
    run_rounds(state, [](Field& f, int64_t round) { f.decode_all(round); });
}

}  // namespace

BENCHMARK(BM_FramesOfAFullField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeAFullField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeAFullField)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
