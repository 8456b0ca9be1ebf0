// Track load of large terrains, and the terrain queries the bikes ask each tick.
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/track.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A data directory of its own, removed at exit.
struct BenchData {
    fs::path root;
    BenchData() {
        // mkdtemp rewrites the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/skarvo-bench-XXXXXX";
        root = mkdtemp(pattern);
        // Both variables point into the new directory before the file index is reset, so that
        // lookups after the reset start from these paths.
        setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        setenv("QV_HOME", (root / "data").c_str(), 1);
        vfs_reset_for_tests();
    }
    ~BenchData() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        fs::path p = root / "data" / name;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // put returns.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
};

BenchData& data() {
    static BenchData d;
    return d;
}

// Stays within 20 ± 18, that is 2 to 38, so dividing by the height range of 40 always gives a
// fraction that fits 16 bits.
float rolling(int x, int z) { return 20.0f + 15.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f) + 3.0f * std::sin((x + z) * 0.05f); }

// A track folder "big<k>" with inline heights, shading, two tile types and timing gates.
std::string make_track(int k) {
    std::string folder = "big" + std::to_string(k);
    // Samples a side: 2049 for k = 10, 4097 for 11, 8193 for 12.
    int n = (2 << k) + 1;
    std::string hf = std::to_string(k) + " 2 0 40\n:";
    hf.reserve(hf.size() + size_t(n) * n * 2);
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            // Low byte first. At (0, 0) the height is 20, so v = 32767 and the bytes are ff 7f.
            // The 40 here must match the one in the header line.
            uint16_t v = uint16_t(rolling(x, z) / 40.0f * 65535.0f);
            hf += char(v & 0xff);
            hf += char(v >> 8);
        }
    data().put(folder + "/terrain.hf", hf);
    // Lets the heights go before the larger shading image is built; for k = 12 they are about 134
    // MB and the image about 201 MB.
    hf.clear();
    hf.shrink_to_fit();
    std::string ppm = "P6\n" + std::to_string(n) + " " + std::to_string(n) + "\n255\n";
    ppm.resize(ppm.size() + size_t(n) * n * 3, char(100));
    data().put(folder + "/shadingx2.ppm", ppm);
    data().put(folder + "/tileinfo", "texture @grass.ppm\naddtile\ntexture @dirt.ppm\naddtile\n");
    // One byte a tile, 2^k tiles a side, so each tile spans two sample intervals.
    data().put(folder + "/tilemap", std::string(size_t(1) << (2 * k), char(1)));
    data().put(folder + "/timing_gates",
               "startinggate:\n[100 0 100] 0\ncheckpoints:\n30 [200 20 200] [1 0 0]\n30 [400 20 200] [1 0 0]\n"
               "firstlap:\n0 1\nnormallap:\n0 1\n");
    return folder;
}

void BM_TrackLoad(benchmark::State& state) {
    int k = int(state.range(0));
    std::string folder = make_track(k);
    for (auto _ : state) {
        // The folder name is a malloc'd string owned by g_race, hence strdup and free; freeing
        // null is harmless.
        std::free(g_race.track_folder);
        g_race.track_folder = strdup(folder.c_str());
        if (!track_load()) state.SkipWithError("track load failed");
        // Only the load is measured, so the teardown runs with the clock stopped.
        state.PauseTiming();
        track_free();
        state.ResumeTiming();
    }
    int64_t n = (2 << k) + 1;
    state.counters["samples"] = double(n * n);
    // Five bytes a sample: two of height and three of shading.
    state.SetBytesProcessed(int64_t(state.iterations()) * n * n * 5);  // heights and shading read
    fs::remove_all(data().root / "data" / folder);
}
BENCHMARK(BM_TrackLoad)->Arg(10)->Arg(11)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(2);

// A terrain in memory for the queries: 4097 x 4097 samples of rolling ground.
TerrainRecord* query_terrain() {
    // Built on the first call, then shared and never freed, so whatever one benchmark changes in
    // it the later ones see.
    static TerrainRecord* t = [] {
        TerrainRecord* r = new TerrainRecord();
        terrain_create(r, 11, 2.0f);
        for (int z = 0; z < r->n; z++)
            for (int x = 0; x < r->n; x++) r->heights[int64_t(z) * r->n + x] = rolling(x, z);
        // terrain_height takes no terrain argument, so the record has to be published here before
        // it is asked.
        g_race.terrain = r;
        return r;
    }();
    return t;
}

std::vector<float> query_points(const TerrainRecord* t) {
    // The fixed seed gives the same points on each run, so timings can be compared.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> d(0.0f, t->world_size);
    // 65536 x, z pairs. The float count must stay a power of two for the callers' index mask.
    std::vector<float> p(2 * 65536);
    for (float& v : p) v = d(rng);
    return p;
}

void BM_TerrainHeight(benchmark::State& state) {
    TerrainRecord* t = query_terrain();
    std::vector<float> p = query_points(t);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrain_height(p[i], p[i + 1]));
        // Wraps without a branch: 131070 + 2 masked with 131071 gives 0. The index stays even, so
        // i + 1 is in range.
        i = (i + 2) & (p.size() - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainHeight);

// A wheel's neighbourhood: points a few feet apart, as the contacts ask them.
void BM_TerrainHeightLocal(benchmark::State& state) {
    // Called for its side effect of setting g_race.terrain.
    query_terrain();
    float x = 1000.0f, z = 1200.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrain_height(x, z));
        x += 0.37f;
        z += 0.11f;
        // x wraps after 271 steps and z after 910, so successive passes follow different lines.
        if (x > 1100.0f) x = 1000.0f;
        if (z > 1300.0f) z = 1200.0f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainHeightLocal);

void BM_TerrainNormal(benchmark::State& state) {
    TerrainRecord* t = query_terrain();
    std::vector<float> p = query_points(t);
    size_t i = 0;
    float n[3];
    for (auto _ : state) {
        terrain_normal_at(t, p[i], p[i + 1], n);
        benchmark::DoNotOptimize(n);
        i = (i + 2) & (p.size() - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainNormal);

void BM_TerrainVertexNormal(benchmark::State& state) {
    TerrainRecord* t = query_terrain();
    int i = 0;
    float n[3];
    for (auto _ : state) {
        terrain_vertex_normal(t, (i * 7919) & 4095, (i * 104729) & 4095, n);
        benchmark::DoNotOptimize(n);
        i++;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainVertexNormal);

void BM_TerrainDeform(benchmark::State& state) {
    TerrainRecord* t = query_terrain();
    if (!t->texture_method) t->texture_method = 1;
    float x = 1000.0f;
    for (auto _ : state) {
        terrain_deform(t, x, 1500.0f, 4.0f, -0.01f);
        // 4001 places half a unit apart, then the same line again over ground already worked.
        x += 0.5f;
        if (x > 3000.0f) x = 1000.0f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TerrainDeform);

}  // namespace

// Benchmarks run in the order registered, so the track loads are over before query_terrain puts
// its own record in g_race.
BENCHMARK_MAIN();
