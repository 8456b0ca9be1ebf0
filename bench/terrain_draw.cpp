// The terrain's per-frame work on the default track at the game's default
// detail: the level-of-detail mesh update (refinement and the fan walk, with the
// vertices written as the GL drawer writes them) from the start and from
// mid-lap, with the triangles it gives; and the build time of one ground page
// of each near level and of a far page (level 6) in software. Times per frame
// and per page are the Time column.
#include "engine/image.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "world/terrain.h"
#include "world/terrain_lod.h"
#include "world/terrain_page_soft.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

// A home folder of its own for the run, removed at exit.
struct BenchHome {
    std::filesystem::path path;
    BenchHome() {
        char pattern[] = "/tmp/skarvo-bench-terrain-XXXXXX";
        if (const char* made = mkdtemp(pattern)) path = made;
        if (!path.empty()) setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Tile and decal images read from the data as the software pages see them.
int load_image(const char* name, uint8_t** pixels, int32_t* w, int32_t* h) {
    static std::map<std::string, std::pair<uint8_t*, std::pair<int32_t, int32_t>>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        uint8_t* p = nullptr;
        int32_t iw = 0, ih = 0;
        if (!img_load_rgba(name, &p, &iw, &ih)) return 0;
        it = cache.emplace(name, std::make_pair(p, std::make_pair(iw, ih))).first;
    }
    *pixels = it->second.first;
    *w = it->second.second.first;
    *h = it->second.second.second;
    return 1;
}

bool load_default_track() {
    static bool loaded = [] {
        static BenchHome home;
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        g_track_assets.image_load = load_image;
        // The game's defaults: ground detail 70, ground texture detail 9, 64 x 64 pages.
        g_render.terrain_detail = 0.125f / 70.0f;
        g_render.ground_texture_detail_level = 1;
        g_render.ground_page_size = 64;
        g_render.ground_mipmaps = 1;
        g_race.track_folder = strdup("rabbithill");
        return track_load() == 1;
    }();
    return loaded;
}

// An eye 6 ft above the course at a gate, looking along the course.
void eye_at_gate(int gate) {
    TerrainRecord* t = g_race.terrain;
    const Gate& g = g_race.gates[gate];
    t->camera_pos[0] = g.x;
    t->camera_pos[2] = g.z;
    t->camera_pos[1] = terrain_height_of(t, g.x, g.z) + 6.0f;
    float len = std::sqrt(g.nx * g.nx + g.nz * g.nz);
    t->view_dir[0] = g.nx / len;
    t->view_dir[1] = -0.1f;
    t->view_dir[2] = g.nz / len;
}

struct Vertices {
    float xyz[10][3];
    float st[10][2];
    int64_t triangles = 0;
};

// Writes each fan's vertices as the vertex-array drawer does.
void write_fan(void* context, const TerrainRecord* t, const TerrainFan& f) {
    Vertices* v = static_cast<Vertices*>(context);
    float inv = 1.0f / float(f.page_span);
    auto put = [&](int i, int x, int z) {
        v->xyz[i][0] = float(x) * t->cell_size;
        v->xyz[i][1] = t->heights[int64_t(z) * t->n + x];
        v->xyz[i][2] = float(z) * t->cell_size;
        v->st[i][0] = float(x - f.page_x0) * inv;
        v->st[i][1] = float(z - f.page_z0) * inv;
    };
    put(0, f.cx, f.cz);
    for (int i = 0; i < f.rim_count; i++) put(i + 1, f.rim_x[i], f.rim_z[i]);
    benchmark::DoNotOptimize(v->xyz);
    v->triangles += f.rim_count - 1;
}

void mesh_update(benchmark::State& state, int gate) {
    if (!load_default_track()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    TerrainRecord* t = g_race.terrain;
    eye_at_gate(gate);
    terrain_update_pages(t);  // the near windows stand around the eye
    Vertices v;
    for (auto _ : state) {
        v.triangles = 0;
        t->rim_vertices = 0;
        terrain_lod_refine(t);
        terrain_lod_walk(t, TerrainFanSink{write_fan, &v});
    }
    state.counters["triangles"] = double(v.triangles);
    state.counters["rim_vertices"] = double(t->rim_vertices);
}

void BM_MeshUpdateAtStart(benchmark::State& state) { mesh_update(state, 0); }
BENCHMARK(BM_MeshUpdateAtStart)->Unit(benchmark::kMicrosecond);

void BM_MeshUpdateMidLap(benchmark::State& state) {
    mesh_update(state, g_race.gate_count > 0 ? g_race.gate_count / 2 : 0);
}
BENCHMARK(BM_MeshUpdateMidLap)->Unit(benchmark::kMicrosecond);

// One page of near level lv (or the far pages, level 6) in software.
void BM_PageBuildSoft(benchmark::State& state) {
    if (!load_default_track()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    TerrainRecord* t = g_race.terrain;
    int lv = int(state.range(0));
    int tiles = lv < kNearLevels ? 1 << lv : 64;
    for (auto _ : state) terrain_page_render_soft(t, 64, 32, tiles, t->far_pages[0]);
    state.counters["page_size"] = double(t->page_size);
}
BENCHMARK(BM_PageBuildSoft)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
