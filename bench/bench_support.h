#pragma once
// What the benchmarks on the generated data share: a home folder of their
// own, a window with its GL context, and a sink that writes the terrain walk's fans as the vertex-array
// drawer writes them (the mesh's work without the card).
#include "engine/gl_setup.h"
#include "engine/tex_driver.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "world/terrain.h"
#include "world/terrain_gpu.h"
#include "world/terrain_lod.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

// A home folder of its own for the run, removed at exit.
struct BenchHome {
    std::filesystem::path path;
    BenchHome() {
        char pattern[] = "/tmp/skarvo-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern)) path = made;
        if (!path.empty()) setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

struct FanVertices {
    float xyz[10][3];
    float st[10][2];
    int64_t triangles = 0;
};

// Writes each fan's vertices as the vertex-array drawer does.
inline void bench_write_fan(void* context, const TerrainRecord* t, const TerrainFan& f) {
    FanVertices* v = static_cast<FanVertices*>(context);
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

// A width x height window with its GL context, the extensions, the GL texture
// driver and the terrain's card functions set up inside its first frame,
// which is left open; NULL without a display or when no frame comes.
inline VornWindow* bench_gl_window(int width, int height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    VornWindow* w = vorn_gl_window_open("Skarvo", width, height, 0, 0, 16, 0, 0);
    if (!w) return nullptr;
    for (int i = 0; i < 160; i++) {
        vorn_pump_messages(w);
        if (vorn_gl_begin_frame(w)) {
            gl_init_extensions();
            tex_set_driver(tex_driver_gl());
            g_terrain_gpu = terrain_gpu_gl();
            return w;
        }
        vorn_sleep(0, 1000000 / 16);
    }
    return nullptr;
}
