/*
 * Defines the shared drawing counters, which start out at zero.
 */
#include "engine/render_counters.h"

RenderCounters g_render_counters;
