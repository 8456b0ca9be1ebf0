// A whole frame of the default track in a 1280 x 720 window at the game's
// default settings (software ground pages, the shader programs when the
// driver has them, field of view 110), 40 riders on the grid: from behind the
// pack at the start, and riding round the lap with the eye (the ground pages
// then change from frame to frame). Under Xvfb the card is Mesa's software
// renderer, so every frame is processor work; the figures are
//   fps, frame_ms       whole frames, wall clock, finished on the card;
//   cpu_ms              the processor work of the same frames outside the GL
//                       driver (flaggers, the view, ground pages built in
//                       memory, the mesh refined and walked into vertex
//                       arrays, the billboards keyed, sorted and grouped),
//                       measured by the Cpu benchmarks without the card;
//   cpu_share           cpu_ms / frame_ms (the goal: under 0.25).
// The Cpu benchmarks run first and the Frame ones use their figures.
#include "bike/bike.h"
#include "bike/phys_world.h"
#include "engine/gl_setup.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "race/app_hooks.h"
#include "race/camera.h"
#include "race/render_derive.h"
#include "race/scene.h"
#include "race/scene_billboards.h"
#include "race/views.h"
#include "world/terrain_draw.h"
#include "world/terrain_gpu.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kRiders = 40;

enum class Loaded { kNone, kHeadless, kCard };
Loaded g_loaded = Loaded::kNone;
VornWindow* g_window = nullptr;
PhysWorld* g_bikes_world = nullptr;
double g_cpu_ms[2] = {0, 0};  // per scene, from the Cpu benchmarks

bool open_window() {
    if (g_window) return true;
    g_window = bench_gl_window(kWidth, kHeight);
    if (!g_window) return false;
    const int fbo = g_gl_caps.framebuffer_object && g_gl_caps.texture_units >= 4;
    const int built = app_setting("use_shader") != 0 && fbo ? shader_init() : 0;
    render_options_from_gl(&g_render, fbo, built);
    glClearColor(0.196f, 0.6f, 0.8f, 0.0f);
    glEnable(GL_CULL_FACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    vorn_gl_end_frame(g_window);
    return true;
}

// 40 riders on the starting grid: gate k = g mod gates, row = g / gates, ten feet a row.
void place_riders() {
    phys_init();
    g_bikes_world = phys_world_create();
    for (int g = 0; g < kRiders; g++) {
        Bike* b = bike_create(g_bikes_world, "crf250", g, "1", nullptr, nullptr, nullptr, nullptr);
        if (!b) continue;
        const int k = g % g_race.start_gate_count, row = g / g_race.start_gate_count;
        const float a = g_race.start_gate_angle[k];
        const float x = g_race.start_gate_pos[k][0] + std::sin(a) * (float(row) + 0.0625f) * 10;
        const float z = g_race.start_gate_pos[k][2] + std::cos(a) * (float(row) + 0.0625f) * 10;
        const dReal* p = dBodyGetPosition(b->bodies[kBodyFrame]);
        bike_translate(b, x - p[0], terrain_height(x, z) + 2 - p[1], z - p[2]);
        g_race.bikes[g] = b;
        g_race.control_kind[g] = 2;
    }
}

// The track loaded with the headless drivers (no card) or the GL ones.
bool load(Loaded mode) {
    if (g_loaded == mode) return true;
    static BenchHome home;
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    if (g_loaded != Loaded::kNone) track_free();
    tex_reset_for_tests();
    vfs_reset_for_tests();
    if (g_loaded == Loaded::kNone) render_options_from_settings(&g_render);
    if (mode == Loaded::kCard) {
        if (!open_window() || !vorn_gl_begin_frame(g_window)) return false;
    } else {
        tex_set_driver(tex_driver_headless());
        g_terrain_gpu = terrain_gpu_headless();
    }
    std::free(g_race.track_folder);
    g_race.track_folder = strdup("rabbithill");
    const bool ok = track_load() == 1 && g_race.start_gate_count > 0;
    if (ok && mode == Loaded::kCard) place_riders();
    if (mode == Loaded::kCard) vorn_gl_end_frame(g_window);
    g_race.frame_width = kWidth;
    g_race.frame_height = kHeight;
    g_loaded = ok ? mode : Loaded::kNone;
    return ok;
}

// The eye of frame i: behind the pack at the start (scene 0), or riding the
// lap from gate to gate at 60 ft/s, 6 ft up, looking ahead (scene 1).
void eye_of(int scene, int64_t frame, float eye[3], float m[9]) {
    if (scene == 0) {
        view_start_camera(eye, m);
        const float back[3] = {m[2], 0, m[8]};
        for (int i : {0, 2}) eye[i] += back[i] * 45;
        eye[1] = terrain_height(eye[0], eye[2]) + 9;
        return;
    }
    const int n = g_race.normal_lap_count;
    const int32_t* lap = g_race.lap_entries + g_race.first_lap_count;
    auto gate = [&](int i) -> const Gate& { return g_race.gates[lap[i % n] % kLapEntryNoSegment]; };
    double length = 0;
    for (int i = 0; i < n; i++) length += std::hypot(gate(i + 1).x - gate(i).x, gate(i + 1).z - gate(i).z);
    double s = std::fmod(double(frame), length);  // one foot a frame: 60 ft/s at 60 frames a second
    for (int i = 0; i < n; i++) {
        const Gate &a = gate(i), &b = gate(i + 1);
        const double len = std::hypot(b.x - a.x, b.z - a.z);
        if (s > len && i + 1 < n) {
            s -= len;
            continue;
        }
        const float u = float(std::min(1.0, s / len));
        eye[0] = a.x + (b.x - a.x) * u;
        eye[2] = a.z + (b.z - a.z) * u;
        eye[1] = terrain_height(eye[0], eye[2]) + 6;
        cam_matrix_from_angles(m, -0.08f, std::atan2(b.x - a.x, b.z - a.z));
        return;
    }
}

void frame_on_the_processor(const float eye[3], const float m[9], FanVertices* v) {
    TerrainRecord* t = g_race.terrain;
    if (g_race.gate_count > 0) scene_update_flaggers();
    tex_anim_step(g_race.tick);
    scene_publish_view(eye, m);
    const float forward[3] = {-m[2], -m[5], -m[8]};
    terrain_set_view(t, eye, forward);
    terrain_update_pages(t);
    terrain_lod_refine(t);
    terrain_lod_walk(t, TerrainFanSink{bench_write_fan, v});
    const BillboardRef* order = nullptr;
    benchmark::DoNotOptimize(scene_billboard_order(eye, m, &order));
    terrain_update_step(t);
}

void BM_Cpu(benchmark::State& state) {
    const int scene = int(state.range(0));
    if (!load(Loaded::kHeadless)) {
        state.SkipWithError("the default track did not load");
        return;
    }
    FanVertices v;
    int64_t frame = 0;
    double total = 0;
    for (auto _ : state) {
        float eye[3], m[9];
        eye_of(scene, frame++, eye, m);
        g_race.tick += 2;
        const auto t0 = std::chrono::steady_clock::now();
        frame_on_the_processor(eye, m, &v);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    g_cpu_ms[scene] = total / double(frame);
    state.counters["cpu_ms"] = g_cpu_ms[scene];
    state.counters["triangles_per_frame"] = double(v.triangles) / double(frame);
}
BENCHMARK(BM_Cpu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
    const int scene = int(state.range(0));
    if (!load(Loaded::kCard)) {
        state.SkipWithError("no display, or the default track did not load");
        return;
    }
    const float fov = float(app_setting("fov"));
    int64_t frame = 0;
    double total = 0;
    int64_t billboards = 0, binds = 0;
    for (auto _ : state) {
        float eye[3], m[9];
        eye_of(scene, frame++, eye, m);
        g_race.tick += 2;
        const auto t0 = std::chrono::steady_clock::now();
        vorn_pump_messages(g_window);
        if (!vorn_gl_begin_frame(g_window)) {
            state.SkipWithError("no frame");
            return;
        }
        scene_render_world(eye, m, fov, kRiderSlots);
        terrain_update_step(g_race.terrain);
        glFinish();
        vorn_gl_end_frame(g_window);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        billboards += g_scene_stats.billboards;
        binds += g_scene_stats.billboard_binds;
    }
    const double ms = total / double(frame);
    state.counters["frame_ms"] = ms;
    state.counters["fps"] = 1000.0 / ms;
    state.counters["cpu_ms"] = g_cpu_ms[scene];
    state.counters["cpu_share"] = g_cpu_ms[scene] / ms;
    state.counters["billboards"] = double(billboards) / double(frame);
    state.counters["billboard_binds"] = double(binds) / double(frame);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
