#pragma once
// What the OpenGL driver offers, filled once the window's context exists.

struct GlCaps {
    int generate_mipmap = 0;
    int framebuffer_object = 0;
    int multitexture = 0;
    int fragment_shader = 0;
    int vertex_shader = 0;
    int texture_units = 0;
};

extern GlCaps g_gl_caps;

// Reads the driver's extensions and fetches their entry points.
void gl_init_extensions();
// Builds the shader programs; 1 when all of them built.
int shader_init();
