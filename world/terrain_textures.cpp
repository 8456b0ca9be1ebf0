// Placeholder pages, low-detail textures and their release.
#include "world/terrain_textures.h"

#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/render_options.h"
#include "platform/vorn_log.h"
#include "world/terrain_gpu.h"
#include "world/track_assets.h"

#include <algorithm>

namespace {

// Doubles from 1, so a need of 1 or less gives 1. The cap wins over the need: 300 gives 512, but
// 896 with a cap of 512 also gives 512. The cap must itself be a power of two, or the result could
// exceed it.
int power_of_two_at_least(int need, int cap) {
    int side = 1;
    while (side < need && side < cap) side <<= 1;
    return side;
}

// Method 1 supplies its own mipmap levels, so whoever uploads such a page must fill them first, as
// terrain_make_checker does.
TerrainTextureKind page_kind(const TerrainRecord* t) {
    if (!g_render.ground_mipmaps) return kTexNearest;
    return t->texture_method == 1 ? kTexMipmapsGiven : kTexMipmapsDrawn;
}

// Id 0 means no texture; resetting to it makes a repeated release harmless.
void delete_texture(uint32_t* id) {
    if (*id) g_terrain_gpu.texture_delete(*id);
    *id = 0;
}

size_t texture_bytes() { return g_track_assets.texture_bytes ? g_track_assets.texture_bytes() : 0; }

}  // namespace

// Draws into the shared page_pixels buffer, overwriting what was there, and returns the new
// texture's id, which the caller must store for release. Brightness 0 gives a plain black page, as
// used for the far pages.
uint32_t terrain_make_checker(TerrainRecord* t, int square, int brightness) {
    int size = t->page_size;
    // Keeps the divisions below from dividing by zero.
    square = std::max(1, square);
    uint8_t* p = t->page_pixels;
    uint8_t on = uint8_t(255 * std::clamp(brightness, 0, 255) / 255);
    for (int z = 0; z < size; z++)
        for (int x = 0; x < size; x++) {
            uint8_t v = ((x / square + z / square) & 1) ? on : 0;
            uint8_t* px = p + (int64_t(z) * size + x) * 3;
            px[0] = px[1] = px[2] = v;
        }
    TerrainTextureKind kind = page_kind(t);
    if (kind == kTexMipmapsGiven) img_mips_rgb(p, size, size);
    return g_terrain_gpu.texture_create(size, size, p, kind);
}

// Block b starts 64 samples before 384 * b, and the added 128 allows for a 64-sample border on
// both sides. For k = 8, block 0 needs 640 and is capped at 512, while block 1 needs 512 - 384 +
// 128 = 256.
int terrain_lowdetail_side(const TerrainRecord* t, int b) {
    return power_of_two_at_least((2 << t->k) - 384 * b + 128, 512);
}

// Writes w * h RGB texels, at most 512 x 512, so out must hold 786432 bytes. Full blocks are 512
// wide but only 384 apart, so neighbours share 128 samples. Coordinates beyond the grid repeat the
// edge: for k = 8, the last column of block 1 is 384 - 64 + 255 = 575, clamped to 512.
void terrain_lowdetail_fill(const TerrainRecord* t, int bx, int bz, uint8_t* out) {
    int w = terrain_lowdetail_side(t, bx), h = terrain_lowdetail_side(t, bz);
    int last = 2 << t->k;
    const uint8_t* src = t->ground_normal_maps && t->normal_image ? t->normal_image : t->shading;
    for (int v = 0; v < h; v++) {
        int z = std::clamp(384 * bz - 64 + v, 0, last);
        for (int u = 0; u < w; u++) {
            int x = std::clamp(384 * bx - 64 + u, 0, last);
            const uint8_t* s = src + (int64_t(z) * t->n + x) * 3;
            uint8_t* o = out + (int64_t(v) * w + u) * 3;
            o[0] = s[0], o[1] = s[1], o[2] = s[2];
        }
    }
}

void terrain_lowdetail_rebuild(TerrainRecord* t, int bx, int bz) {
    uint32_t id = t->lowdetail_textures[bz * t->lowdetail_per_side + bx];
    // With method 1 no low-detail textures are created, so there is nothing to refill.
    if (!id) return;
    terrain_lowdetail_fill(t, bx, bz, t->page_pixels);
    g_terrain_gpu.texture_update(id, 0, terrain_lowdetail_side(t, bx), terrain_lowdetail_side(t, bz), t->page_pixels);
}

// Stores new ids over the old ones without deleting them, so any earlier textures must be released
// before the call. The arrays from terrain_create must exist.
void terrain_create_textures(TerrainRecord* t) {
    int v = t->lowdetail_per_side;
    // This is the side formula of terrain_lowdetail_side for the last block, b = v - 1. For k = 8
    // and v = 2 it gives 512 - 768 + 512 = 256, so the scale is 1 / 256.
    t->lowdetail_texel_scale = 1.0f / float(power_of_two_at_least((2 << t->k) - 384 * v + 512, 512));
    t->dirty_position = 0;
    // The textures are filled from the current shading just below, so no block starts out dirty.
    std::fill(t->lowdetail_dirty, t->lowdetail_dirty + (v * v + 31) / 32, 0u);
    if (t->texture_method != 1) {
        for (int bz = 0; bz < v; bz++)
            for (int bx = 0; bx < v; bx++) {
                terrain_lowdetail_fill(t, bx, bz, t->page_pixels);
                t->lowdetail_textures[bz * v + bx] = g_terrain_gpu.texture_create(
                    terrain_lowdetail_side(t, bx), terrain_lowdetail_side(t, bz), t->page_pixels, kTexLinearSingle);
            }
        if (g_render.debug_level >= 1) {
            vorn_log("%dx%d low detail textures needed for %dx%d field\n", v, v, t->n, t->n);
            vorn_log("%lu bytes texture memory used after low detail ground textures\n", (unsigned long)texture_bytes());
        }
    }
    // Placeholders until the pages are built: finer levels in darker checkers.
    for (int m = 0; m < kNearLevels; m++) {
        // Over levels 0 to 5 the squares shrink 64, 32, 16, 8, 4, 2 and the brightness falls 255,
        // 212, 170, 127, 85, 42.
        int square = 64 >> m, brightness = (1530 - 255 * m) / 6;
        for (int r = 0; r < kNearWindow; r++)
            for (int q = 0; q < kNearWindow; q++) {
                t->near_pages[m][r][q] = terrain_make_checker(t, square, brightness);
                if (!t->ground_normal_maps) continue;
                t->near_normal_pages[m][r][q] = terrain_make_checker(t, square, brightness);
                t->near_spec_pages[m][r][q] = terrain_make_checker(t, square, brightness);
            }
    }
    int far = 1 << (t->k - 6);
    for (int i = 0; i < far * far; i++) {
        t->far_pages[i] = terrain_make_checker(t, 16, 0);
        if (t->ground_normal_maps) {
            t->far_normal_pages[i] = terrain_make_checker(t, 16, 0);
            t->far_spec_pages[i] = terrain_make_checker(t, 16, 0);
        }
        // The texture now holds only a placeholder, so a page built earlier must count as never
        // built again.
        t->far_page_stamps[i] = -1;
    }
}

// Safe to repeat, and on an empty record too, because deleted ids become 0 and absent arrays are
// skipped. It needs k and lowdetail_per_side as they were at creation, so it has to run before the
// record is reset.
void terrain_release_textures(TerrainRecord* t) {
    for (int m = 0; m < kNearLevels; m++)
        for (int r = 0; r < kNearWindow; r++)
            for (int q = 0; q < kNearWindow; q++) {
                delete_texture(&t->near_pages[m][r][q]);
                delete_texture(&t->near_normal_pages[m][r][q]);
                delete_texture(&t->near_spec_pages[m][r][q]);
            }
    // Also guards the shift below: an empty record has k = 0, which would make the shift count
    // negative.
    if (t->far_pages) {
        int far = 1 << (t->k - 6);
        for (int i = 0; i < 3 * far * far; i++) delete_texture(&t->far_pages[i]);  // one block holds all three
    }
    if (t->lowdetail_textures)
        for (int i = 0; i < t->lowdetail_per_side * t->lowdetail_per_side; i++) delete_texture(&t->lowdetail_textures[i]);
    if (t->framebuffer) g_terrain_gpu.framebuffer_delete(t->framebuffer);
    t->framebuffer = 0;
}
