#include "world/world_run_state.h"

#include "engine/race_state.h"
#include "world/lighting.h"
#include "world/span_detect.h"
#include "world/terrain_gpu.h"
#include "world/timing_gates.h"
#include "world/track.h"

void world_reset_run_state() {
    // An earlier run's window took its GL context and the terrain's textures
    // with it; its start-up installs the GL functions again.
    g_terrain_gpu = terrain_gpu_headless();
    if (g_race.track_folder || g_race.terrain) track_free();
    track_lighting_free();
    g_lighting = lighting_defaults();
    g_span_mmx = 0;
    g_track_editor_enabled = 0;
    g_track_title_texture = 0;
    g_track_texture_method = kTrackDefaultTextureMethod;
    g_timing_gates_dropped = 0;
}
