// The terrain readers: "terrain.hf" (header and inline heights), then, on the
// terrain that came out (or a small one), the "decals" reader and the queries
// at points taken from the input. Whatever the bytes: a clean refusal or a
// terrain whose every query answers with a finite height.
#include "engine/scan.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_heightfield.h"
#include "world/terrain_query.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ScanMemory m = scan_memory(bytes);
    ScanSource src = scan_source_memory(&m);
    TerrainHeader h{};
    std::vector<uint16_t> samples;
    static TerrainRecord t;
    int ok = terrain_parse_heightfield(src, &h, &samples, nullptr);
    // A terrain as the loader would make it; a header for the larger sizes
    // only counts when its heights were all there.
    if (!ok || (!h.inline_heights && h.k > 7)) h = TerrainHeader{6, 2.0f, 0.0f, 10.0f, 0};
    if (!terrain_create(&t, h.k, h.cell_size)) std::abort();
    t.min_height = h.min_height;
    t.max_height = h.max_height;
    for (size_t i = 0; i < samples.size(); i++) terrain_set_sample16(&t, int64_t(i), samples[i]);
    t.texture_method = 1;

    ScanMemory dm = scan_memory(bytes);
    ScanSource dsrc = scan_source_memory(&dm);
    terrain_parse_decals(&t, dsrc);

    // Query points from the input's bytes, as floats of any kind.
    for (size_t i = 0; i + 8 <= size && i < 128; i += 8) {
        float x, z;
        std::memcpy(&x, data + i, 4);
        std::memcpy(&z, data + i + 4, 4);
        float n[3];
        if (!std::isfinite(terrain_height_of(&t, x, z))) std::abort();
        terrain_normal_at(&t, x, z, n);
        if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) std::abort();
        if (!std::isfinite(terrain_height_averaged(&t, x, z, std::fabs(z)))) std::abort();
        terrain_deform(&t, x, z, 3.0f, 0.5f);
    }
    terrain_decal_grid_query(&t, 0, 0, t.world_size, t.world_size);
    terrain_free(&t);
    return 0;
}
