#pragma once
// RenderOptions: the run-time parameters, set at start-up from the settings and
// the command line, changed by the graphics menu, demo seeking and the editor view.

struct RenderOptions {
    int window_width = 640;
    int window_height = 480;
    int plain_shading = 0;
    int vertex_arrays_off = 0;
    int roost_frequency = 1000;        // 0..1000
    int debug_level = 0;               // 0..2
    int practice = 0;
    int texture_detail_level = 0;      // 0..10: mipmap levels skipped
    int ground_texture_detail_level = 0;
    int ground_page_size = 128;        // pixels
    int ground_mipmaps = 1;
    int shader_ground_pages = 1;
    int texture_compression = 1;       // 0 No, 1 Yes, 2 Always
    int shaders_in_use = 1;
    int reflections = 1;
    float erode_strength = 0;          // 0..100
    float terrain_detail = 0.02f;
    float lod_bias = 0;
    float lod_scale = 1.0f;
    int model_detail = 50;             // 0..100; 10 or less culls far statues
};

extern RenderOptions g_render;
