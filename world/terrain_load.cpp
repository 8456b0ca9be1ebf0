// Loading the terrain files of a track folder into the terrain record.
#include "engine/image.h"
#include "engine/rmd160.h"
#include "engine/render_options.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_heightfield.h"
#include "world/terrain_gpu.h"
#include "world/terrain_lod.h"
#include "world/terrain_query.h"
#include "world/terrain_textures.h"
#include "world/track_assets.h"
#include "world/track_file.h"
#include "engine/scan.h"
#include "engine/message_log.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Closes the stream when the scope ends, so the early returns of the readers below need no
// vfs_fclose of their own.
struct StreamCloser {
    VfsFile* f;
    ~StreamCloser() {
        if (f) vfs_fclose(f);
    }
};

// Gives 0 when no texture loader is installed.
uint32_t tile_texture(const char* name) { return g_track_assets.texture_load ? g_track_assets.texture_load(name) : 0; }

// On failure *pixels keeps its old value; only a successful load stores the new pointer there.
int tile_image(const char* name, const uint8_t** pixels, int32_t* w, int32_t* h) {
    uint8_t* p = nullptr;
    if (!g_track_assets.image_load || !g_track_assets.image_load(name, &p, w, h)) return 0;
    *pixels = p;
    return 1;
}

// Heights from "terrain.png": sample (x, z) takes pixel (min(x, w-1), min(z, h-1));
// without a readable file the terrain is flat at the minimum height.
void read_png_heights(int n, const std::string& folder, std::vector<uint16_t>* out, Rmd160Ctx* digest) {
    // Stays null when nothing is loaded, which std::free at the end accepts.
    uint16_t* samples = nullptr;
    int32_t w = 0, h = 0;
    std::string name = folder + "/terrain.png";
    int ok = img_read_png_grey16(name.c_str(), &samples, &w, &h) && w > 0 && h > 0;
    out->resize(size_t(n) * n);
    std::vector<uint8_t> row(size_t(n) * 2);
    for (int z = 0; z < n; z++) {
        for (int x = 0; x < n; x++) {
            // An image smaller than the grid repeats its last column and row: with n = 129 and w =
            // 128, x = 128 takes pixel 127. A raw 0, used when there is no image, maps to the
            // minimum height.
            uint16_t v = ok ? samples[int64_t(std::min(z, h - 1)) * w + std::min(x, w - 1)] : 0;
            // Low byte first, the layout of the inline heights, so equal samples give the same
            // digest from either source.
            row[size_t(x) * 2] = uint8_t(v & 0xff);
            row[size_t(x) * 2 + 1] = uint8_t(v >> 8);
            (*out)[size_t(z) * n + x] = v;
        }
        rmd160_update(digest, row.data(), row.size());
    }
    std::free(samples);
}

// The shading image, n x n, as stored (half intensity), in a buffer of its own.
int read_shading(int n, const char* folder, std::vector<uint8_t>* out) {
    int halve = 0;
    // "shadingx2.ppm" already holds half intensities and is taken as it is. Its absence is not
    // reported, because "shading.ppm" can stand in; those bytes are halved below, 200 becoming
    // 100.
    VfsFile* f = terrain_open(folder, "shadingx2.ppm", "rb", 0);
    if (!f) {
        f = terrain_open(folder, "shading.ppm", "rb", 1);
        if (!f) return 0;
        halve = 1;
    }
    StreamCloser closer{f};
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (!img_read_rgb_any(f, &pixels, &w, &h)) {
        util_printf_message("Error reading shading");
        return 0;
    }
    // A wrong size falls through to the std::free below instead of returning at once, so the
    // pixels are released either way.
    int ok = w == n && h == n;
    if (!ok) {
        util_printf_message("Bad shading dimensions (%dx%d)", w, h);
    } else {
        size_t bytes = size_t(n) * n * 3;
        out->resize(bytes);
        for (size_t i = 0; i < bytes; i++) (*out)[i] = halve ? uint8_t(pixels[i] >> 1) : pixels[i];
    }
    std::free(pixels);
    return ok;
}

// The shadow bytes, n x n (0 lit); empty without a file.
int read_shadows(int n, const char* folder, std::vector<uint8_t>* out) {
    VfsFile* f = terrain_open(folder, "shadows.pgm", "rb", 0);
    if (!f) return 1;  // fully lit
    StreamCloser closer{f};
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (!img_read_pgm(f, &pixels, &w, &h)) {
        util_printf_message("Error reading shadows");
        return 0;
    }
    int ok = w == n && h == n;
    if (!ok) {
        vorn_log("Bad shadow dimensions (%dx%d)\n", w, h);
    } else {
        size_t bytes = size_t(n) * n;
        out->resize(bytes);
        // The file has 255 for lit and the terrain 0, hence the inversion.
        for (size_t i = 0; i < bytes; i++) (*out)[i] = uint8_t(255 - pixels[i]);
    }
    std::free(pixels);
    return ok;
}

// Fills the tile list from "tileinfo" or, without it, from "texturelist"; only the absence of the
// second is reported. Both parsers read t->texture_method, so it must be set before this call.
int read_tiles(TerrainRecord* t, const char* folder) {
    TileLoaders loaders{tile_texture, tile_image};
    VfsFile* f = terrain_open(folder, "tileinfo", "rb", 0);
    if (f) {
        StreamCloser closer{f};
        tile_parse_tileinfo(&t->tiles, f, t->texture_method, &loaders);
    } else {
        f = terrain_open(folder, "texturelist", "rb", 1);
        if (!f) return 0;
        StreamCloser closer{f};
        tile_parse_texturelist(&t->tiles, f, t->texture_method, &loaders);
    }
    // A tile map needs at least one tile type to point at.
    if (t->tiles.count <= 0) {
        util_printf_message("Error reading tile types: no tiles");
        return 0;
    }
    return 1;
}

// Fails only when the file can't be opened; short or out-of-range data is repaired instead.
int read_tile_map(TerrainRecord* t, const char* folder) {
    VfsFile* f = terrain_open(folder, "tilemap", "rb", 1);
    if (!f) return 0;
    StreamCloser closer{f};
    // One byte per tile, 2^k tiles a side: k = 8 gives 256 x 256 = 65536.
    size_t tiles = size_t(1) << (2 * t->k);
    size_t got = vfs_read(f, t->tile_map, tiles);
    if (got < tiles) {
        // The missing tiles are of the first type, and the user is told.
        std::memset(t->tile_map + got, 0, tiles - got);
        util_printf_message("Warning: tilemap holds %zu of %zu tiles", got, tiles);
    }
    // read_tiles has refused an empty list, so count is at least 1; a count of 0 would wrap to 255
    // and clamp nothing. With 3 types, a byte of 7 becomes 2.
    uint8_t top = uint8_t(t->tiles.count - 1);
    for (size_t i = 0; i < tiles; i++)
        if (t->tile_map[i] > top) t->tile_map[i] = top;
    return 1;
}

void build_normal_image(TerrainRecord* t) {
    size_t samples = size_t(t->n) * t->n;
    t->normal_image = static_cast<uint8_t*>(util_xmalloc(samples * 3));
    // The shading from the file stays as it is; only the normal image is built.
    uint8_t* shading = t->shading;
    // A scratch buffer takes the shading that the reshade writes; it is freed afterwards and the
    // file's shading put back.
    t->shading = static_cast<uint8_t*>(util_xmalloc(samples * 3));
    terrain_reshade_rect(t, 0, 0, t->n - 1, t->n - 1);
    std::free(t->shading);
    t->shading = shading;
}

}  // namespace

// Returns null on failure, with a message only when report is set; callers pass 0 for files that
// may be absent. The caller closes the stream.
VfsFile* terrain_open(const char* folder, const char* name, const char* mode, int report) {
    std::string path = std::string(folder) + "/" + name;
    VfsFile* f = vfs_fopen(path.c_str(), mode);
    if (!f && report) util_printf_message("Can't open '%.950s'", path.c_str());
    return f;
}

// Returns 1, or 0 on failure. The old terrain is freed before anything is read, so a failed load
// does not bring it back.
int terrain_load(TerrainRecord* t, const char* folder, int requested_method) {
    terrain_free(t);
    // A save cut short is finished first, so that the files read belong together.
    track_save_recover(folder);
    // Covers the height samples only, not the header, and is used just for the debug log.
    Rmd160Ctx digest;
    rmd160_init(&digest);

    VfsFile* hf = terrain_open(folder, "terrain.hf", "rb", 1);
    if (!hf) return 0;
    TerrainHeader header{};
    std::vector<uint16_t> samples;
    int parsed;
    {
        StreamCloser closer{hf};
        parsed = terrain_parse_heightfield(scan_source_vfs(hf), &header, &samples, &digest);
    }
    if (!parsed) return 0;
    // Each tile spans two samples, plus one closing sample: k = 8 gives n = 513.
    int n = (2 << header.k) + 1;
    if (!header.inline_heights) read_png_heights(n, folder, &samples, &digest);
    rmd160_final(&digest);
    if (g_render.debug_level >= 2) {
        // 20 digest bytes make 40 hex digits, plus the terminator.
        char hex[41];
        rmd160_to_hex(digest.digest, hex);
        vorn_log("%s\n", hex);
    }

    // A 0 here means method 3 was not requested or its framebuffer could not be made; the latter
    // falls back to method 1, not 2.
    uint32_t framebuffer = requested_method == 3 ? g_terrain_gpu.framebuffer_create() : 0;
    int method, page_size;
    if (framebuffer) {
        method = 3;
        page_size = g_render.ground_page_size;
    } else {
        method = requested_method == 2 ? 2 : 1;
        page_size = std::min(g_render.ground_page_size, 256);
    }

    static const char* const kMethodNames[3] = {"TexSubImage", "CopyTexSubImage", "framebuffer objects"};
    util_printf_message("Terrain texture rendering with %s", kMethodNames[method - 1]);
    int normal_maps = g_render.shader_ground_pages && g_lighting.dynamic_lighting && method != 1;

    // The heights and images are read into buffers of their own first, so that
    // the terrain's arrays are only made once the data behind them is there.
    std::vector<uint8_t> shading, shadows;
    // Until t->framebuffer is set below, the framebuffer belongs to this function, so a failure
    // here must delete it. Later failures go through terrain_free.
    if (!read_shading(n, folder, &shading) || !read_shadows(n, folder, &shadows) ||
        !terrain_create(t, header.k, header.cell_size)) {
        if (framebuffer) g_terrain_gpu.framebuffer_delete(framebuffer);
        return 0;
    }
    // The range must be set before the samples are converted, since terrain_set_sample16 scales by
    // it: 0 gives min_height, 65535 max_height.
    t->min_height = t->loaded_min_height = header.min_height;
    t->max_height = header.max_height;
    for (size_t i = 0; i < samples.size(); i++) terrain_set_sample16(t, int64_t(i), samples[i]);
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<uint16_t>().swap(samples);
    // Needs the final heights; the unlimited budget completes the thresholds in this one call.
    terrain_compute_lod_errors(t, kLodUnlimitedBudget);
    t->texture_method = method;
    t->framebuffer = framebuffer;
    t->page_size = page_size;
    t->ground_normal_maps = normal_maps;
    std::memcpy(t->shading, shading.data(), shading.size());
    if (!shadows.empty()) std::memcpy(t->shadows, shadows.data(), shadows.size());
    if (g_render.debug_level >= 1)
        vorn_log("%lu bytes texture memory used before ground tiles loaded\n",
                 (unsigned long)(g_track_assets.texture_bytes ? g_track_assets.texture_bytes() : 0));
    if (!read_tiles(t, folder)) {
        terrain_free(t);
        return 0;
    }
    if (g_render.debug_level >= 1)
        vorn_log("%lu bytes texture memory used after ground tiles loaded\n",
                 (unsigned long)(g_track_assets.texture_bytes ? g_track_assets.texture_bytes() : 0));
    // Comes after read_tiles, whose count bounds the map's entries.
    if (!read_tile_map(t, folder)) {
        terrain_free(t);
        return 0;
    }
    if (t->ground_normal_maps) build_normal_image(t);
    terrain_create_textures(t);

    // Decals come last and do not affect the result.
    terrain_read_decals(t, folder);
    return 1;
}
