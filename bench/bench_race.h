#pragma once
// The race world as start-up makes it, on the generated data beside the
// program, for the benchmarks that race on it.
#include "engine/vfs_index.h"
#include "race/discovery.h"
#include "race/race_run_state.h"
#include "race/race_world.h"

#include <cstdlib>

// Rabbit Hill as the one discovered track and the world made for it; false
// when no world could be made.
inline bool bench_race_world_create() {
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    vfs_reset_for_tests();
    race_control_reset_run_state();
    g_tracks.tracks = {{"rabbithill", "Rabbit Hill"}};
    g_tracks.current = 0;
    race_world_create();
    return g_world != nullptr;
}
