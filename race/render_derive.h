#pragma once
// The run-time parameters as the settings give them, before the command line.
#include "engine/render_options.h"

// Also sets the terrain's texture method from the render-texture setting.
void render_options_from_settings(RenderOptions* r);
// The terrain texture method (1 software, 2 copy, 3 framebuffer) of a
// "render_texture" setting index.
int render_texture_method(int setting);
// The fields that depend on what the GL driver offers (inside the first frame).
void render_options_from_gl(RenderOptions* r, int framebuffer_objects, int shaders_built);
