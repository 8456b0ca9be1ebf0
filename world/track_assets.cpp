#include "world/track_assets.h"

#include <cstdlib>
#include <string>
#include <vector>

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

// A 1 x 1 white RGBA image stands for the picture.
int headless_image_load(const char* name, uint8_t** pixels, int32_t* width, int32_t* height) {
    if (!headless_texture_load(name)) return 0;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(4));
    if (!p) return 0;
    p[0] = p[1] = p[2] = p[3] = 255;
    *pixels = p;
    *width = *height = 1;
    return 1;
}

void headless_image_free(uint8_t* pixels) { std::free(pixels); }
ModelPart* headless_model_load(const char*) { return nullptr; }
CollisionShape* headless_shape_instance(const char*) { return nullptr; }
void headless_shape_free(CollisionShape*) {}
float headless_shape_radius(const CollisionShape*) { return 0.0f; }
int headless_framebuffer_objects() { return 0; }
size_t headless_texture_bytes() { return 0; }

}  // namespace

TrackAssets track_assets_headless() {
    return TrackAssets{headless_texture_load, headless_texture_name, headless_image_load,
                       headless_image_free,   headless_model_load,   headless_shape_instance,
                       headless_shape_free,   headless_shape_radius, headless_framebuffer_objects,
                       headless_texture_bytes};
}

void track_assets_headless_reset() { g_names.clear(); }

TrackAssets g_track_assets = track_assets_headless();
