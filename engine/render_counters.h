#pragma once
// What the renderers drew in the current frame, for the overlay's render
// statistics. Each renderer adds to its own counter where it draws; the main
// loop zeroes them at the start of every frame's drawing.
#include <cstdint>

struct RenderCounters {
    int32_t ground_polygons = 0;  // rim vertices of the terrain's fans
    int32_t model_polygons = 0;   // model triangles drawn (bikes, riders, statues)
    int32_t billboards = 0;       // billboards and particle sprites drawn
    int32_t decals = 0;           // tiles and decals drawn into ground pages
    int32_t texture_changes = 0;  // billboard and statue texture binds
    int32_t shader_changes = 0;   // real shader program switches
};

extern RenderCounters g_render_counters;
