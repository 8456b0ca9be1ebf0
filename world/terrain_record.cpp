// The terrain record's life: creation of its arrays and their release.
#include "world/terrain.h"

#include "engine/render_options.h"
#include "world/terrain_textures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/util_alloc.h"

TerrainRecord g_terrain;

namespace {

// Takes a count of elements, not bytes. No constructor runs, so T must be a plain type for which
// all-zero bytes are a valid value.
template <class T>
T* alloc_zeroed(int64_t count) {
    // Sizes come from a checked exponent, so they are bounded; a failed
    // allocation ends the program as every allocator of the program does.
    void* p = util_xmalloc(size_t(count) * sizeof(T));
    std::memset(p, 0, size_t(count) * sizeof(T));
    return static_cast<T*>(p);
}

// Clears the record in two pieces around the buffer. A member declared between page_pixels and
// dirty_position would keep its old value. With the pointers nulled, a second terrain_free has
// nothing left to release.
void reset_unloaded(TerrainRecord* t) {
    // Everything but the 4 MiB page buffer, whose content is scratch.
    std::memset(static_cast<void*>(t), 0, offsetof(TerrainRecord, page_pixels));
    std::memset(reinterpret_cast<char*>(t) + offsetof(TerrainRecord, dirty_position), 0,
                sizeof(TerrainRecord) - offsetof(TerrainRecord, dirty_position));
    t->near_cell_x = t->near_cell_z = kNearCellRebuild;
    t->page_size = 128;
}

}  // namespace

// Returns 1 on success and 0 for a bad exponent or cell size. The old terrain is released first,
// so a refused call leaves the record empty. The record must be zeroed or previously created,
// since terrain_free follows its pointers.
int terrain_create(TerrainRecord* t, int k, float cell_size) {
    terrain_free(t);
    if (k < kTerrainMinExponent || k > kTerrainMaxExponent) return 0;
    if (!(cell_size > 0.0f) || !std::isfinite(cell_size)) return 0;
    // One more sample than cells per side: k = 7 gives 256 cells and 257 samples.
    int64_t n = (int64_t(2) << k) + 1;
    float world = float(int64_t(2) << k) * cell_size;
    // A finite cell size can still overflow once multiplied by the cell count.
    if (!std::isfinite(world)) return 0;
    int64_t samples = n * n;
    // The rounded-down division equals 1 + 4 + ... + 4^k, the nodes of a full quadtree with levels
    // 0 to k; k = 6 gives 16384 / 3 = 5461.
    int64_t nodes = 4 * (int64_t(1) << (2 * k)) / 3;
    int64_t tiles = int64_t(1) << (2 * k);
    int32_t far_side = 1 << (k - 6);
    // Cells per side divided by the 384-sample block step, rounded up: k = 8 gives (4 + 2) / 3 = 2
    // blocks for 512 cells.
    int32_t v = ((2 << k) / 128 + 2) / 3;

    t->k = k;
    t->n = int32_t(n);
    t->cell_size = cell_size;
    t->tile_size = 2.0f * cell_size;
    t->world_size = world;
    t->detail_factor = g_render.terrain_detail;
    t->version = 1;
    t->error_pass.depth = k;
    t->lowdetail_per_side = v;
    t->heights = alloc_zeroed<float>(samples);
    t->node_bits = alloc_zeroed<uint32_t>((nodes + 31) / 32);
    t->node_thresholds = alloc_zeroed<float>(nodes);
    t->node_thresholds_next = alloc_zeroed<float>(nodes);
    t->shading = alloc_zeroed<uint8_t>(samples * 3);
    t->shadows = alloc_zeroed<uint8_t>(samples);
    t->tile_map = alloc_zeroed<uint8_t>(tiles);
    t->far_page_stamps = alloc_zeroed<int32_t>(int64_t(far_side) * far_side);
    // The zero left by the allocation would mean up to date, so each stamp is set to never built.
    for (int64_t i = 0; i < int64_t(far_side) * far_side; i++) t->far_page_stamps[i] = -1;
    // One block holds three equal runs: colour, normal and specular ids. Only far_pages may be
    // passed to free.
    t->far_pages = alloc_zeroed<uint32_t>(int64_t(far_side) * far_side * 3);
    t->far_normal_pages = t->far_pages + int64_t(far_side) * far_side;
    t->far_spec_pages = t->far_normal_pages + int64_t(far_side) * far_side;
    t->lowdetail_textures = alloc_zeroed<uint32_t>(int64_t(v) * v);
    t->lowdetail_dirty = alloc_zeroed<uint32_t>((int64_t(v) * v + 31) / 32);
    return 1;
}

void terrain_free(TerrainRecord* t) {
    // Must come first: it reads k, the block count and the id arrays that are released below.
    terrain_release_textures(t);
    std::free(t->heights);
    std::free(t->node_bits);
    std::free(t->node_thresholds);
    std::free(t->node_thresholds_next);
    std::free(t->shading);
    std::free(t->normal_image);
    std::free(t->shadows);
    std::free(t->tile_map);
    std::free(t->far_page_stamps);
    std::free(t->far_pages);  // the normal and specular pages share its block
    std::free(t->lowdetail_textures);
    std::free(t->lowdetail_dirty);
    // Decal and tile images belong to the image cache.
    vorn_array_free(&t->decals);
    for (auto& row : t->decal_grid)
        for (DynArray& cell : row) vorn_array_free(&cell);
    vorn_array_free(&t->decal_query);
    vorn_array_free(&t->decal_scratch);
    reset_unloaded(t);
}
