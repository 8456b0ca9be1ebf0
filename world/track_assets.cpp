/*
 * Fills a global table of function pointers through which the world code reaches the engine's
 * loaders.
 */
#include "world/track_assets.h"

#include "engine/model.h"
#include "engine/shape.h"
#include "engine/texture.h"

namespace {

size_t texture_bytes() { return size_t(tex_memory_bytes()); }

}  // namespace

// Entries are matched to the struct's fields by position, so both orders must agree.
TrackAssets track_assets_default() {
    return TrackAssets{tex_load,          tex_name_by_tid,    img_load_cached,     model_load,   shape_instance_new,
                       shape_instance_free, shape_get_radius, texture_bytes};
}

TrackAssets g_track_assets = track_assets_default();
