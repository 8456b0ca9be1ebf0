#pragma once
// The run-time parameters as the settings give them, before the command line.
#include "engine/render_options.h"

void render_options_from_settings(RenderOptions* r);
// The fields that depend on what the GL driver offers (inside the first frame).
void render_options_from_gl(RenderOptions* r, int framebuffer_objects, int shaders_built);
