// The terrain's per-frame work on the default track at the game's default
// detail: the level-of-detail mesh update (refinement and the fan walk, with the
// vertices written as the GL drawer writes them) from the start and from
// mid-lap, with the triangles it gives; and the build time of one ground page
// of each near level and of a far page (level 6), in software and drawn by the
// card (under a display; on Mesa's software renderer under Xvfb the card is
// the processor too). Times per frame and per page are the Time column.
#include "engine/gl_setup.h"
#include "engine/tex_driver.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "world/terrain.h"
#include "world/terrain_gpu.h"
#include "world/terrain_lod.h"
#include "world/terrain_page_soft.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool load_default_track() {
    static bool loaded = [] {
        static BenchHome home;
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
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

void mesh_update(benchmark::State& state, int gate) {
    if (!load_default_track()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    TerrainRecord* t = g_race.terrain;
    eye_at_gate(gate);
    terrain_update_pages(t);  // the near windows stand around the eye
    FanVertices v;
    for (auto _ : state) {
        v.triangles = 0;
        t->rim_vertices = 0;
        terrain_lod_refine(t);
        terrain_lod_walk(t, TerrainFanSink{bench_write_fan, &v});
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

// A window with its GL context for the pages drawn by the card; none without a display.
VornWindow* gl_window() {
    static VornWindow* w = [] {
        VornWindow* win = bench_gl_window(640, 480);
        if (win) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        return win;
    }();
    return w;
}

// One page of near level lv (or the far pages, level 6) drawn by the card
// with the copy (2) or framebuffer (3) method, finished on the card.
void BM_PageBuildCard(benchmark::State& state) {
    if (!gl_window()) {
        state.SkipWithError("no display for the card's pages");
        return;
    }
    static int loaded_method = 0;
    int method = int(state.range(0)), lv = int(state.range(1));
    if (!load_default_track()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    if (loaded_method != method) {
        track_free();
        g_track_texture_method = method;
        if (!track_load()) {
            state.SkipWithError("the default track did not load");
            return;
        }
        loaded_method = method;
    }
    TerrainRecord* t = g_race.terrain;
    if (t->texture_method != method) {
        state.SkipWithError("the driver lacks this method");
        return;
    }
    int tiles = lv < kNearLevels ? 1 << lv : 64;
    TerrainPageJob job{64, 32, tiles, t->far_pages[0], 0, 0};
    for (auto _ : state) {
        terrain_build_page(t, job);
        glFinish();
    }
    state.counters["page_size"] = double(t->page_size);
}
BENCHMARK(BM_PageBuildCard)
    ->ArgsProduct({{2, 3}, {0, 3, 5, 6}})
    ->Unit(benchmark::kMicrosecond);

// One page of near level lv (or the far pages, level 6) in software: built in
// memory only (upload 0), or also uploaded to the card with its levels (1).
void BM_PageBuildSoft(benchmark::State& state) {
    if (!load_default_track()) {
        state.SkipWithError("the default track did not load");
        return;
    }
    int lv = int(state.range(0)), upload = int(state.range(1));
    if (upload && !gl_window()) {
        state.SkipWithError("no display for the upload");
        return;
    }
    static bool software = false;
    if (!software) {
        track_free();
        g_track_texture_method = 1;
        if (!track_load()) state.SkipWithError("the default track did not load");
        software = true;
    }
    TerrainRecord* t = g_race.terrain;
    TerrainGpu saved = g_terrain_gpu;
    if (!upload) g_terrain_gpu = terrain_gpu_headless();
    int tiles = lv < kNearLevels ? 1 << lv : 64;
    for (auto _ : state) {
        terrain_page_render_soft(t, 64, 32, tiles, t->far_pages[0]);
        if (upload) glFinish();
    }
    g_terrain_gpu = saved;
    state.counters["page_size"] = double(t->page_size);
}
BENCHMARK(BM_PageBuildSoft)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
