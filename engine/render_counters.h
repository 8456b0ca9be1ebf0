#pragma once
// What the renderers drew in the current frame, for the overlay's render
// statistics: the terrain's ground polygons and decals, model polygons,
// billboards, texture and shader changes. Each renderer adds to its counter;
// the main loop zeroes them at the start of every frame.
#include <cstdint>

struct RenderCounters {
    int32_t ground_polygons = 0;
    int32_t model_polygons = 0;
    int32_t billboards = 0;
    int32_t decals = 0;
    int32_t texture_changes = 0;
    int32_t shader_changes = 0;
};

extern RenderCounters g_render_counters;
