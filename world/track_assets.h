#pragma once
// The resources that track files name: textures, CPU images, models and
// collision shapes. By default the texture manager, the model cache and the
// shape cache serve them; tests replace single entries.
#include <cstddef>
#include <cstdint>

struct ModelPart;
struct CollisionShape;

struct TrackAssets {
    uint32_t (*texture_load)(const char* name);   // 0 when it cannot be loaded
    const char* (*texture_name)(uint32_t texture); // the name it was loaded by, or nullptr
    // CPU image (RGBA with its mip levels) for the software page method, owned
    // by the image cache; 1 or 0.
    int (*image_load)(const char* name, uint8_t** pixels, int32_t* width, int32_t* height);
    ModelPart* (*model_load)(const char* name);   // nullptr when it cannot be loaded
    CollisionShape* (*shape_instance)(const char* name);  // a new instance, or nullptr
    void (*shape_free)(CollisionShape* shape);
    float (*shape_radius)(const CollisionShape* shape);
    size_t (*texture_bytes)();                     // texture memory in use, for the debug log
};

extern TrackAssets g_track_assets;

// The default entries: texture manager, shape cache, no models.
TrackAssets track_assets_default();
