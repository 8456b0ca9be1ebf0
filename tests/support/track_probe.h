#pragma once
// The generated default track as the game loads it: the race world on it, and
// its TrackHash (which an online client checks against the server's) and its
// square, for tests that serve it through the test peer or read positions out
// of bike frames.
// Header only: a test program that includes it links the race library.
#include "bike/bike_frame.h"
#include "bike/phys_world.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "race/app_hooks.h"
#include "race/discovery.h"
#include "race/race_ops.h"
#include "race/race_run_state.h"
#include "race/race_track.h"
#include "race/race_world.h"

#include <cstdio>
#include <cstdlib>
#include <string>

struct TrackProbe {
    bool ok = false;
    std::string hash_hex;      // 40 lower-case hex digits
    BikeFrameSpace space{};    // the square bike frames are fractions of
};

// The race world as start-up makes it with Rabbit Hill the one track (no
// race yet), on the data and home folders the environment names.
inline void default_track_world_create() {
    race_control_reset_run_state();
    app_hooks_reset();
    g_race_ops = RaceOps{};
    g_tracks.tracks = {{"rabbithill", "Rabbit Hill"}};
    g_tracks.current = 0;
    g_race.tick = 0;
    race_world_create();
}

// Loads Rabbit Hill from the data folder (home: a folder of the test's own)
// and forgets it again; the process's world is left as before it started.
inline TrackProbe probe_default_track(const std::string& data_folder, const std::string& home) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("QV_HOME", data_folder.c_str(), 1);
    vfs_reset_for_tests();
    default_track_world_create();
    TrackProbe p;
    p.ok = race_track_use("rabbithill", false) != 0;
    if (p.ok) {
        char hex[41];
        for (int i = 0; i < 20; i++) std::snprintf(hex + 2 * i, 3, "%02x", g_race.track_hash[i]);
        p.hash_hex = hex;
        p.space = bike_frame_space();
    }
    race_world_destroy();
    phys_close();
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
    return p;
}
