// Ground pages built in memory: tile images sampled nearest, decals filled as
// parallelograms, the shading multiplied in, then the mip levels.
#include "world/terrain_page_soft.h"

#include "engine/image.h"
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "world/pixel_spans.h"
#include "world/terrain_decals.h"
#include "world/terrain_gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Level lv of an RGBA mip chain of width x height at level 0.
const uint8_t* mip_level(const uint8_t* pixels, int width, int height, int level, int* w, int* h) {
    const uint8_t* p = pixels;
    int lw = width, lh = height;
    for (int i = 0; i < level; i++) {
        p += int64_t(lw) * lh * 4;
        lw = std::max(1, lw >> 1);
        lh = std::max(1, lh >> 1);
    }
    *w = lw;
    *h = lh;
    return p;
}

// Pixels whose centres lie in (q * size / tiles, (q + 1) * size / tiles]: from
// *first to *last (empty when *first > *last).
void tile_pixels(int q, int size, int tiles, int* first, int* last) {
    auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    *first = int(floor_div(2 * int64_t(q) * size - tiles, 2 * int64_t(tiles)) + 1);
    *last = int(floor_div(2 * int64_t(q + 1) * size - tiles, 2 * int64_t(tiles)));
}

// How the tiles of one type are sampled in a page: the image level at which a
// pixel steps over at most one texel, and that step in 16.16 texels.
struct TileLook {
    const uint8_t* image;  // nullptr: not worked out yet
    int w, h;
    int64_t du, dv;
};

TileLook look_of(const TileType& type, int size, int tiles) {
    int level = 0, w = type.image_width, h = type.image_height;
    auto step = [&](int texels) { return 0.875 * texels * tiles / size; };
    while (step(w) > 1.0 && step(h) > 1.0 && w > 1 && h > 1) {
        level++;
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
    TileLook look;
    look.image = mip_level(type.image, type.image_width, type.image_height, level, &look.w, &look.h);
    double per_pixel = double(tiles) / size;
    look.du = int64_t(0.875 * look.w * per_pixel * 65536.0);
    look.dv = int64_t(0.875 * look.h * per_pixel * 65536.0);
    return look;
}

void draw_tiles(TerrainRecord* t, uint8_t* page, int size, int tile_x, int tile_z, int tiles) {
    int side = 1 << t->k;
    TileLook looks[kMaxTileTypes] = {};
    // Texture window 0.0625 .. 0.9375 of a tile image, in 16.16 texels, at a pixel.
    double per_pixel = double(tiles) / size;
    auto fixed = [&](int pixel, int tile, int texels) {
        return int64_t(
            std::floor((0.0625 + 0.875 * ((pixel + 0.5) - double(tile) * size / tiles) * per_pixel) * texels * 65536.0));
    };
    for (int r = 0; r < tiles; r++) {
        int z = tile_z + r;
        if (z < 0 || z >= side) continue;
        int py0, py1;
        tile_pixels(r, size, tiles, &py0, &py1);
        if (py0 > py1) continue;
        for (int q = 0; q < tiles; q++) {
            int x = tile_x + q;
            if (x < 0 || x >= side) continue;
            int px0, px1;
            tile_pixels(q, size, tiles, &px0, &px1);
            if (px0 > px1) continue;
            int index = t->tile_map[int64_t(z) * side + x];
            const TileType& type = t->tiles.types[index];
            if (!type.image || type.image_width < 1 || type.image_height < 1) continue;
            TileLook& look = looks[index];
            if (!look.image) look = look_of(type, size, tiles);
            int w = look.w, h = look.h;
            int64_t v = fixed(py0, r, h), u0 = fixed(px0, q, w);
            for (int py = py0; py <= py1; py++, v += look.dv) {
                const uint8_t* row = look.image + int64_t(std::min(int(v >> 16), h - 1)) * w * 4;
                uint8_t* out = page + (int64_t(py) * size + px0) * 3;
                int64_t u = u0;
                for (int px = px0; px <= px1; px++, u += look.du, out += 3) {
                    const uint8_t* texel = row + std::min(int(u >> 16), w - 1) * 4;
                    out[0] = texel[0], out[1] = texel[1], out[2] = texel[2];
                }
            }
        }
    }
}

// Draws one decal over the page; 1 when it was drawn.
int draw_decal(const TerrainRecord* t, const Decal& d, uint8_t* page, int size, int tile_x, int tile_z, int tiles) {
    if (!d.image || d.image_width < 1 || d.image_height < 1 || d.image_width > 16384 || d.image_height > 16384) return 0;
    double length = d.size1, width = double(d.size1) * d.size2;
    if (!(std::fabs(length) > 1e-6) || !(std::fabs(width) > 1e-6)) return 0;  // no area to paint
    double ux = d.cosine, uz = -double(d.sine), vx = d.sine, vz = d.cosine;
    double pixel = double(tiles) * t->tile_size / size;  // feet per page pixel
    double x0 = double(tile_x) * t->tile_size + 0.5 * pixel - d.x;
    double z0 = double(tile_z) * t->tile_size + 0.5 * pixel - d.z;
    int level = 0, w = d.image_width, h = d.image_height;
    DecalMapping m;
    for (;;) {
        m.du_dx = ux * pixel / width * w;
        m.du_dz = uz * pixel / width * w;
        m.dv_dx = vx * pixel / length * h;
        m.dv_dz = vz * pixel / length * h;
        double gx = std::hypot(m.du_dx, m.dv_dx), gz = std::hypot(m.du_dz, m.dv_dz);
        if (!((gx >= 2.0 || gz >= 2.0) && w > 1 && h > 1)) break;
        level++;
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
    // A decal so much smaller than a pixel that one pixel steps over thousands
    // of texels covers no pixel centre worth painting.
    if (std::fabs(m.du_dx) + std::fabs(m.du_dz) + std::fabs(m.dv_dx) + std::fabs(m.dv_dz) > 4096.0) return 0;
    const uint8_t* img = mip_level(d.image, d.image_width, d.image_height, level, &w, &h);
    m.u0 = (0.5 + (x0 * ux + z0 * uz) / width) * w;
    m.v0 = (0.5 + (x0 * vx + z0 * vz) / length) * h;
    terrain_raster_decal_span(page, size, img, w, h, m);
    return 1;
}

void apply_shading(const TerrainRecord* t, uint8_t* page, int size, int tile_x, int tile_z, int tiles) {
    int32_t step = int32_t((int64_t(2 * tiles) << 8) / size);
    int32_t bottom = ((t->n - 1) << 8) - 1;  // keeps a row below the sampled one
    for (int r = 0; r < size; r++) {
        int64_t v = (int64_t(2 * tile_z) << 8) + int64_t(r) * step;
        int32_t vc = int32_t(std::max<int64_t>(0, std::min<int64_t>(v, bottom)));
        span_modulate_rgb_bilinear(page + int64_t(r) * size * 3, size, t->shading, t->n, (2 * tile_x) << 8, vc, step);
    }
}

}  // namespace

void terrain_raster_decal_span(uint8_t* page, int size, const uint8_t* rgba, int width, int height,
                               const DecalMapping& m) {
    // Coordinates stay within 16.16 texels: larger images or steps are no decal.
    if (width > 16384 || height > 16384 ||
        !(std::fabs(m.du_dx) + std::fabs(m.du_dz) + std::fabs(m.dv_dx) + std::fabs(m.dv_dz) <= 4096.0))
        return;
    bool nearest = std::hypot(m.du_dx, m.dv_dx) >= 1.0 && std::hypot(m.du_dz, m.dv_dz) >= 1.0;
    // The pixels of a row whose coordinate a + b * c lies within 0 .. limit.
    auto within = [](double a, double b, double limit, double* lo, double* hi) {
        if (std::fabs(b) < 1e-12) {
            if (a < 0.0 || a > limit) *lo = 1, *hi = 0;
            return;
        }
        double c0 = -a / b, c1 = (limit - a) / b;
        *lo = std::max(*lo, std::min(c0, c1));
        *hi = std::min(*hi, std::max(c0, c1));
    };
    for (int r = 0; r < size; r++) {
        double ua = m.u0 + m.du_dz * r, va = m.v0 + m.dv_dz * r;
        double lo = 0.0, hi = size - 1;
        within(ua, m.du_dx, width, &lo, &hi);
        within(va, m.dv_dx, height, &lo, &hi);
        if (!(lo <= hi)) continue;
        int c0 = int(std::ceil(lo)), c1 = int(std::floor(hi));
        if (c0 > c1) continue;
        int32_t u = int32_t(std::floor((ua + m.du_dx * c0) * 65536.0));
        int32_t v = int32_t(std::floor((va + m.dv_dx * c0) * 65536.0));
        int32_t du = int32_t(std::lround(m.du_dx * 65536.0)), dv = int32_t(std::lround(m.dv_dx * 65536.0));
        uint8_t* out = page + (int64_t(r) * size + c0) * 3;
        if (nearest)
            span_blend_rgba_nearest(out, c1 - c0 + 1, rgba, width, height, u, v, du, dv);
        else
            span_blend_rgba_bilinear(out, c1 - c0 + 1, rgba, width, height, u, v, du, dv);
    }
}

void terrain_page_render_soft(TerrainRecord* t, int tile_x, int tile_z, int tiles, uint32_t texture) {
    int size = t->page_size;
    uint8_t* page = t->page_pixels;
    std::memset(page, 0, size_t(size) * size * 3);
    draw_tiles(t, page, size, tile_x, tile_z, tiles);
    int decals = 0;
    if (t->decals.count > 0) {
        float x0 = float(tile_x) * t->tile_size, z0 = float(tile_z) * t->tile_size;
        float span = float(tiles) * t->tile_size;
        const DynArray* list = terrain_decal_grid_query(t, x0, z0, x0 + span, z0 + span);
        const int32_t* index = vorn_array_items<int32_t>(list);
        for (int32_t i = 0; i < list->count; i++)
            decals += draw_decal(t, *static_cast<const Decal*>(vorn_array_at(&t->decals, index[i])), page, size,
                                 tile_x, tile_z, tiles);
    }
    apply_shading(t, page, size, tile_x, tile_z, tiles);
    t->page_work += tiles * tiles + decals;
    g_render_counters.decals += tiles * tiles + decals;

    g_terrain_gpu.texture_update(texture, 0, size, size, page);
    if (!g_render.ground_mipmaps) return;
    // Each further level averages 2 x 2 texels of the one before, down to 1 x 1.
    img_mips_rgb(page, size, size);
    const uint8_t* level = page;
    for (int i = 1, side = size; side > 1; i++) {
        level += size_t(side) * side * 3;
        side >>= 1;
        g_terrain_gpu.texture_update(texture, i, side, side, level);
    }
}
