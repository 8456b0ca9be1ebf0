// What the terrain's drawing makes of a track's files: "decals" entries, the
// tile map and the heights, through the level-of-detail thresholds, the mesh
// walk for an eye taken from the input, and software pages of every kind.
// Whatever the bytes: no fault, the mesh covers the terrain, and every page is
// built inside the page buffer.
#include "engine/render_options.h"
#include "engine/scan.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_gpu.h"
#include "world/terrain_lod.h"
#include "world/terrain_pages.h"
#include "world/track_assets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Every decal texture loads: RGBA mip chains of a few shapes, picked by the
// name's length, with alpha that varies over the image.
int fuzz_image(const char* name, uint8_t** pixels, int32_t* w, int32_t* h) {
    static const int kSides[4][2] = {{1, 1}, {8, 8}, {16, 4}, {2, 32}};
    static std::vector<uint8_t> images[4];
    int i = int(std::strlen(name) & 3);
    if (images[i].empty()) {
        int iw = kSides[i][0], ih = kSides[i][1];
        for (int lw = iw, lh = ih;; lw = lw > 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1) {
            for (int p = 0; p < lw * lh; p++) images[i].insert(images[i].end(), {uint8_t(p * 37), 90, 200, uint8_t(p * 53)});
            if (lw == 1 && lh == 1) break;
        }
    }
    *pixels = images[i].data();
    *w = kSides[i][0];
    *h = kSides[i][1];
    return 1;
}

uint8_t g_tile_image[4 * 4 * 4 + 2 * 2 * 4 + 4];

void update(uint32_t, int, int w, int h, const uint8_t*) {
    if (w < 1 || h < 1 || w > 256 || h > 256) std::abort();
}

float float_at(const uint8_t* data, size_t size, size_t at) {
    float f = 0;
    if (at + 4 <= size) std::memcpy(&f, data + at, 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One terrain for every run, as a load leaves it; each run gives it new content.
    static TerrainRecord t;
    static bool made = [] {
        g_track_assets = track_assets_default();
        g_track_assets.image_load = fuzz_image;
        g_terrain_gpu = terrain_gpu_headless();
        g_terrain_gpu.texture_update = update;
        return terrain_create(&t, 6, 2.0f) == 1;
    }();
    if (!made) std::abort();
    g_render.ground_mipmaps = size & 1;
    g_render.ground_texture_detail_level = int(size % 7);
    t.texture_method = 1;
    t.page_size = 16 << (size % 3);  // 16 .. 64
    t.detail_factor = 0.001f + float(size % 13) * 0.01f;
    t.version++;
    // Heights, tile map and shading from the bytes, repeated over the terrain.
    for (int64_t i = 0; size > 0 && i < int64_t(t.n) * t.n; i++) t.heights[i] = float(data[i % size]) * 0.25f;
    t.max_height = 64.0f;
    t.tiles.count = 3;
    for (int i = 0; i < 2; i++) {
        t.tiles.types[i].image = g_tile_image;
        t.tiles.types[i].image_width = t.tiles.types[i].image_height = 4;
    }
    for (int64_t i = 0; size > 0 && i < 64 * 64; i++) t.tile_map[i] = uint8_t(data[(i * 7) % size] % 3);
    for (int64_t i = 0; size > 0 && i < int64_t(t.n) * t.n * 3; i++) t.shading[i] = data[(i * 13) % size];
    terrain_compute_lod_errors(&t, kLodUnlimitedBudget);

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScanMemory m = scan_memory(bytes);
    vorn_array_free(&t.decals);
    vorn_array_free(&t.decal_query);
    vorn_array_free(&t.decal_scratch);
    for (auto& row : t.decal_grid)
        for (DynArray& cell : row) vorn_array_free(&cell);
    terrain_parse_decals(&t, scan_source_memory(&m));

    // An eye from the input's first bytes, as floats of any kind.
    t.camera_pos[0] = float_at(data, size, 0);
    t.camera_pos[1] = float_at(data, size, 4);
    t.camera_pos[2] = float_at(data, size, 8);
    t.view_dir[0] = float_at(data, size, 12);
    t.view_dir[2] = float_at(data, size, 16);
    // The pages as a load leaves them: far pages never built, near pages without content.
    std::fill(t.far_page_stamps, t.far_page_stamps + 1, -1);
    std::memset(t.near_valid, 0, sizeof t.near_valid);
    std::memset(t.near_stamps, 0, sizeof t.near_stamps);
    t.near_cell_x = t.near_cell_z = kNearCellRebuild;
    t.draw_counter = 1;
    terrain_lod_refine(&t);
    int64_t area = 0;
    terrain_lod_walk(&t, TerrainFanSink{[](void* c, const TerrainRecord*, const TerrainFan& f) {
                                            for (int i = 0; i + 1 < f.rim_count; i++) {
                                                int64_t cross = int64_t(f.rim_x[i] - f.cx) * (f.rim_z[i + 1] - f.cz) -
                                                                int64_t(f.rim_z[i] - f.cz) * (f.rim_x[i + 1] - f.cx);
                                                *static_cast<int64_t*>(c) -= cross;
                                            }
                                        },
                                        &area});
    // Without culling the fans cover the terrain exactly once.
    if (t.view_dir[0] == 0.0f && t.view_dir[2] == 0.0f && area != 2 * int64_t(t.n - 1) * (t.n - 1)) std::abort();
    if (terrain_crack_check(&t)) std::abort();
    // The far page and a near page in the first frame, then a page of a level from the input.
    terrain_update_pages(&t);
    int lv = int(size % kNearLevels);
    terrain_build_page(&t, terrain_near_page_job(&t, lv, int(size / 7 % 4), int(size / 5 % 4)));
    return 0;
}
