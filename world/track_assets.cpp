#include "world/track_assets.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shape.h"
#include "world/track_file.h"

namespace {

// Texture id i + 1 is the name at index i.
std::vector<std::string> g_names;

bool name_opens(const char* name) {
    TrackFile f(name);
    return bool(f);
}

uint32_t headless_texture_load(const char* name) {
    if (!name || !*name) return 0;
    for (size_t i = 0; i < g_names.size(); i++)
        if (g_names[i] == name) return uint32_t(i + 1);
    if (!name_opens(name)) return 0;
    g_names.emplace_back(name);
    return uint32_t(g_names.size());
}

const char* headless_texture_name(uint32_t texture) {
    if (texture == 0 || texture > g_names.size()) return nullptr;
    return g_names[texture - 1].c_str();
}

// One 1 x 1 white RGBA image stands for every picture that opens.
int headless_image_load(const char* name, uint8_t** pixels, int32_t* width, int32_t* height) {
    static uint8_t white[4] = {255, 255, 255, 255};
    if (!headless_texture_load(name)) return 0;
    *pixels = white;
    *width = *height = 1;
    return 1;
}
ModelPart* headless_model_load(const char*) { return nullptr; }
size_t headless_texture_bytes() { return 0; }

}  // namespace

TrackAssets track_assets_headless() {
    return TrackAssets{headless_texture_load, headless_texture_name, headless_image_load,
                       headless_model_load,   shape_instance_new,
                       shape_instance_free,   shape_get_radius, headless_texture_bytes};
}

void track_assets_headless_reset() { g_names.clear(); }

TrackAssets g_track_assets = track_assets_headless();
