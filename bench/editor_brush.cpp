// The editor's height-field tools on the largest terrain it edits (2049
// samples a side) at the widest zoom with the widest brush, which covers the
// whole terrain: the longest tick of a stroke must stay inside one tick
// (1/128 s). Each iteration is one tick of the editor's update with the button
// held; the counters give the longest and the mean tick, the ticks each pass
// takes, and the memory of the undo ring.
#include "editor/editor_brush.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_undo.h"
#include "editor/editor_view.h"
#include "engine/menu_keys.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct BenchHome {
    fs::path root;
    BenchHome() {
        char pattern[] = "/tmp/skarvo-bench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        setenv("QV_HOME", (root / "data").c_str(), 1);
        vfs_reset_for_tests();
    }
    ~BenchHome() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

float rolling(int x, int z) {
    return 20.0f + 15.0f * std::sin(float(x) * 0.01f) * std::cos(float(z) * 0.013f) + 3.0f * std::sin(float(x + z) * 0.05f);
}

// The editor on a terrain of the largest exponent it takes, a 640 x 480
// window (the smaller the window, the larger a brush of 128 pixels).
void start_editor() {
    static BenchHome home;
    static bool made = false;
    TerrainRecord* t = &g_terrain;
    if (!made) {
        terrain_create(t, kEditorMaxExponent, 2.0f);
        t->ground_normal_maps = 1;
        t->normal_image = static_cast<uint8_t*>(std::calloc(size_t(t->n) * size_t(t->n) * 3, 1));
        g_lighting = lighting_defaults();
        made = true;
    }
    for (int z = 0; z < t->n; z++)
        for (int x = 0; x < t->n; x++) t->heights[int64_t(z) * t->n + x] = rolling(x, z);
    t->min_height = -1;
    t->max_height = 40;
    g_race.terrain = t;
    if (!g_race.track_folder) g_race.track_folder = strdup("bench");
    g_race.frame_width = 640;
    g_race.frame_height = 480;
    g_race.pointer_x = 320;
    g_race.pointer_y = 240;
    g_menu_keys.cursor_left = VORN_EV_MOUSE_LEFT;
    edit_init();
    edit_panel_reset();
    g_edit_panel.zoom.value = g_edit_panel.zoom.min;
    g_edit_panel.radius.value = g_edit_panel.radius.max;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One benchmark per tool: ticks with the button held, the pointer still
// (a smudge moves a foot each tick so that every pass has work).
void BM_EditorStrokeTick(benchmark::State& state) {
    const int32_t tool = int32_t(state.range(0));
    start_editor();
    g_editor.tool = tool;
    g_edit_panel.strength.value = double(state.range(1));
    if (tool >= kToolLinearPaint && tool <= kToolRadialAdd) {
        // A gradient across the terrain with its profile taken from the
        // rolling ground: a point every few cells, curves between them.
        edit_gradient_new();
        Gradient* g = edit_selected_gradient();
        g->sx = g->sz = 100.0f;
        g->ex = g->ez = g_terrain.world_size - 100.0f;
        edit_gradient_set_from_terrain();
        state.counters["profile_points"] = double(g->points.count);
    }
    edit_key(int(VORN_EV_MOUSE_LEFT), 1);
    double longest = 0, total = 0;
    int64_t ticks = 0, passes = 0;
    int32_t version = g_terrain.version;
    for (auto _ : state) {
        if (tool == kToolSmudge) g_editor.smudge_x = g_editor.smudge_x + 1.5f;
        bool begins = !g_editor.pass.active;
        double t0 = now_ms();
        edit_update();
        double dt = now_ms() - t0;
        if (begins && g_editor.pass.active) passes++;
        longest = std::max(longest, dt);
        total += dt;
        ticks++;
    }
    // After the release the pass runs to its end, then the release's undo
    // push copies the whole ground.
    double release_longest = 0, push = 0;
    edit_key(int(VORN_EV_MOUSE_LEFT), 0);
    while (g_editor.pass.active || g_editor.push_after_pass) {
        double t0 = now_ms();
        edit_update();
        double dt = now_ms() - t0;
        if (!g_editor.push_after_pass) push = dt;
        release_longest = std::max(release_longest, dt);
    }
    state.counters["longest_tick_ms"] = longest;
    state.counters["mean_tick_ms"] = total / double(std::max<int64_t>(ticks, 1));
    state.counters["tick_budget_ms"] = 1000.0 / 128.0;
    state.counters["passes"] = double(passes);
    state.counters["ticks_per_pass"] = passes > 0 ? double(ticks) / double(passes) : 0.0;
    state.counters["shares_run"] = double(g_terrain.version - version);
    state.counters["after_release_longest_tick_ms"] = release_longest;
    state.counters["undo_push_ms"] = push;
}

void tools(benchmark::internal::Benchmark* b) {
    b->ArgNames({"tool", "strength"});
    b->Args({kToolRaise, 3});
    b->Args({kToolLower, 3});
    b->Args({kToolSmooth, 5});
    b->Args({kToolSmudge, 5});
    b->Args({kToolLinearPaint, 0});
    b->Args({kToolRadialPaint, 0});
    b->Args({kToolSnap, 5});
    b->Iterations(256);
}
BENCHMARK(BM_EditorStrokeTick)->Apply(tools)->Unit(benchmark::kMillisecond);

// One undo push of that terrain (the ground copied into the ring): the first
// eight touch fresh memory, later ones reuse it.
void BM_EditorUndoPush(benchmark::State& state) {
    start_editor();
    double first = 0, later = 0;
    int64_t pushes = 0;
    for (auto _ : state) {
        g_editor.modified = 1;
        double t0 = now_ms();
        edit_undo_push();
        double dt = now_ms() - t0;
        (pushes < kUndoLevels ? first : later) += dt;
        pushes++;
    }
    state.counters["first_eight_mean_ms"] = first / double(std::min<int64_t>(pushes, kUndoLevels));
    state.counters["later_mean_ms"] = pushes > kUndoLevels ? later / double(pushes - kUndoLevels) : 0.0;
}
BENCHMARK(BM_EditorUndoPush)->Iterations(24)->Unit(benchmark::kMillisecond);

// The undo ring of that terrain: allocated at the editor's start.
void BM_EditorStart(benchmark::State& state) {
    for (auto _ : state) start_editor();
    state.counters["undo_ring_bytes"] = double(edit_undo_ring_bytes(g_terrain.n, g_terrain.normal_image != nullptr));
    state.counters["samples_per_side"] = double(g_terrain.n);
}
BENCHMARK(BM_EditorStart)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
