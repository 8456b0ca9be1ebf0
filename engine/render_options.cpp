/*
 * Defines the shared options record, starting from the header's default values.
 */
#include "engine/render_options.h"

RenderOptions g_render;
