#pragma once
// A race world on the generated default track, as start-up makes it, with a
// home folder of the test's own; races are started by race reset.
#include "bike/bike.h"
#include "engine/race_state.h"
#include "engine/vfs_index.h"
#include "race/app_hooks.h"
#include "race/discovery.h"
#include "race/race_ops.h"
#include "race/race_run_state.h"
#include "race/race_tick.h"
#include "race/race_world.h"

#include "support/temp_dir.h"
#include "support/track_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

struct RaceWorld : ::testing::Test {
    TempDir home;

    void SetUp() override {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        create_world();
    }
    // The race world as start-up makes it with Rabbit Hill the one track; no
    // "--track": no race yet.
    static void create_world() { default_track_world_create(); }
    void TearDown() override {
        g_race_ops = RaceOps{};
        race_world_destroy();
        phys_close();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }

    // A race over 5 laps with these kinds in the first slots (the rest empty),
    // reset when the race's tick counter stands at `tick`.
    static void reset(const std::vector<RiderSlotKind>& kinds, int32_t tick = 0) {
        RiderSlotKind all[kRiderSlots] = {};
        for (size_t s = 0; s < kinds.size() && s < size_t(kRiderSlots); s++) all[s] = kinds[s];
        g_race.tick = tick;
        race_reset(all, 0, 0, 0, 5, 0);
    }
    static int bikes() {
        int n = 0;
        for (Bike* b : g_race.bikes) n += b != nullptr;
        return n;
    }
    // How far (feet, horizontally) the slot's frame body stands from where a
    // bike stood at (x, z) turned by the heading puts it.
    static float off_spot(int slot, float x, float z, float heading) {
        Vec3f rest = g_race.bikes[slot]->model.frame_position;
        float c = std::cos(heading), s = std::sin(heading);
        Vec3f p = frame_pos(slot);
        return std::hypot(p.x - (x + c * rest.x + s * rest.z), p.z - (z - s * rest.x + c * rest.z));
    }
    static Vec3f frame_pos(int slot) {
        const dReal* p = dBodyGetPosition(g_race.bikes[slot]->bodies[kBodyFrame]);
        return {float(p[0]), float(p[1]), float(p[2])};
    }
};
