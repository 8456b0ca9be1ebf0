#pragma once
// The track's sun, ambient light, clipping planes, sky, fog and lens flares,
// read from the track folder's "lighting" file.
#include "platform/vorn_array.h"

#include <cstdint>

constexpr int kFlareElements = 8;

struct Lighting {
    float sun_vector[3];      // towards the sun, unit length after loading
    float sun_colour[3];
    float ambient[3];
    float global_ambient[3];
    float near_plane;         // 2^-10 .. 0.875
    float far_plane;          // near .. 2^20
    int32_t dynamic_lighting; // 0 or 1
};

struct Flare {
    float position[3];                      // a world point, or a direction
    float screen[2];                        // written by the scene renderer
    float placement[kFlareElements][2];     // perpendicular offset, axial position
    float colour[kFlareElements][3];
    float half_size[kFlareElements];
    uint32_t texture[kFlareElements];
    int32_t element_count;
    int32_t is_direction;                   // 1 for "flare_vector"
    float intensity;                        // written by the scene renderer
};

extern Lighting g_lighting;
extern DynArray g_flares;  // of Flare

struct ScanSource;
// Resets the lighting to its defaults and reads the file at path (missing: defaults).
void track_lighting_load(const char* path);
// The same over a byte source; nullptr for a missing file.
void track_lighting_read(const ScanSource* src);
// Frees the flare list.
void track_lighting_free();
// The built-in defaults, sun vector normalised.
Lighting lighting_defaults();
// Clamps the planes into their ranges and normalises the sun vector.
void lighting_finish(Lighting* l);
