// Writing the terrain files of the loaded track into its home folder copy.
#include "engine/image.h"
#include "engine/race_state.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/track_file.h"
#include "world/world_message.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool save(const std::string& folder, const char* name, std::string_view bytes) {
    if (track_write_file(folder + "/" + name, bytes)) return true;
    track_message("Can't open '%s'", name);
    return false;
}

}  // namespace

int terrain_save(TerrainRecord* t) {
    if (!t->heights) return 0;
    std::string folder = std::string("@") + (g_race.track_folder ? g_race.track_folder : "");
    int64_t samples = int64_t(t->n) * t->n;
    float lo = t->heights[0], hi = t->heights[0];
    for (int64_t i = 1; i < samples; i++) {
        lo = std::min(lo, t->heights[i]);
        hi = std::max(hi, t->heights[i]);
    }
    t->min_height = lo;
    t->max_height = hi;

    // The heights first: each file is replaced only when written completely, and
    // a header without its heights would load a different terrain.
    std::vector<uint16_t> png(size_t(samples), 0);
    if (hi > lo)
        for (int64_t i = 0; i < samples; i++) png[size_t(i)] = uint16_t((t->heights[i] - lo) / (hi - lo) * 65535.0f + 0.5f);
    std::string png_name = folder + "/terrain.png";
    if (!img_write_png_grey16(png_name.c_str(), png.data(), t->n, t->n)) {
        track_message("Can't open 'terrain.png'");
        return 0;
    }
    // Nine significant digits keep every float of the header exact.
    char header[160];
    std::snprintf(header, sizeof header, "%d %.9g %.9g %.9g\n", t->k, double(t->cell_size), double(lo), double(hi));
    if (!save(folder, "terrain.hf", header)) return 0;

    char ppm[64];
    int len = std::snprintf(ppm, sizeof ppm, "P6\n%d %d\n255\n", t->n, t->n);
    std::string shading(ppm, size_t(len));
    shading.resize(size_t(len) + size_t(samples) * 3);
    for (int64_t i = 0; i < samples * 3; i++) shading[size_t(len + i)] = char(std::min(255, t->shading[i] * 2));
    if (!save(folder, "shading.ppm", shading)) return 0;
    shading.replace(size_t(len), std::string::npos, reinterpret_cast<const char*>(t->shading), size_t(samples) * 3);
    if (!save(folder, "shadingx2.ppm", shading)) return 0;

    size_t tiles = size_t(1) << (2 * t->k);
    if (!save(folder, "tilemap", std::string_view(reinterpret_cast<const char*>(t->tile_map), tiles))) return 0;
    if (t->decals.data && !save(folder, "decals", terrain_decals_text(t))) return 0;
    return 1;
}
