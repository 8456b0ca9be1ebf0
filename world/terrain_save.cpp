// Writing the terrain files of the loaded track into its home folder copy.
#include "engine/image.h"
#include "engine/race_state.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/track_file.h"
#include "engine/message_log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>


int terrain_save_stage(TerrainRecord* t, TrackSaveSet* set_out) {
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

    // Every file is staged in full, then all are put in place together: a
    // failure at any point leaves the whole old track or the whole new one
    // (a height image beside the other version's "terrain.hf" would rescale
    // every height).
    TrackSaveSet& set = *set_out;
    // Nine significant digits keep every float of the header exact.
    char header[160];
    std::snprintf(header, sizeof header, "%d %.9g %.9g %.9g\n", t->k, double(t->cell_size), double(lo), double(hi));
    set.add(folder + "/terrain.hf", "terrain.hf", header);

    std::vector<uint16_t> png(size_t(samples), 0);
    if (hi > lo)
        for (int64_t i = 0; i < samples; i++) png[size_t(i)] = uint16_t((t->heights[i] - lo) / (hi - lo) * 65535.0f + 0.5f);
    std::string png_bytes;
    if (img_encode_png_grey16(png.data(), t->n, t->n, &png_bytes))
        set.add(folder + "/terrain.png", "terrain.png", png_bytes);
    else if (set.failed.empty())
        set.failed = "terrain.png";

    char ppm[64];
    int len = std::snprintf(ppm, sizeof ppm, "P6\n%d %d\n255\n", t->n, t->n);
    std::string shading(ppm, size_t(len));
    shading.resize(size_t(len) + size_t(samples) * 3);
    for (int64_t i = 0; i < samples * 3; i++) shading[size_t(len + i)] = char(std::min(255, t->shading[i] * 2));
    set.add(folder + "/shading.ppm", "shading.ppm", shading);
    shading.replace(size_t(len), std::string::npos, reinterpret_cast<const char*>(t->shading), size_t(samples) * 3);
    set.add(folder + "/shadingx2.ppm", "shadingx2.ppm", shading);
    size_t tiles = size_t(1) << (2 * t->k);
    set.add(folder + "/tilemap", "tilemap", std::string_view(reinterpret_cast<const char*>(t->tile_map), tiles));
    if (t->decals.data) set.add(folder + "/decals", "decals", terrain_decals_text(t));
    return set.failed.empty();
}

int terrain_save(TerrainRecord* t) {
    if (!t->heights) return 0;
    TrackSaveSet set;
    if (!terrain_save_stage(t, &set) || !set.commit()) {
        util_printf_message("Can't open '%s'", set.failed.c_str());
        return 0;
    }
    return 1;
}
