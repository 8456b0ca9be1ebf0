#include "race/race_world.h"

#include "bike/engine_sound.h"
#include "engine/race_state.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/cmdline.h"

PhysWorld* g_world = nullptr;
int g_time_trial = 0;

void race_world_create() {
    vorn_log("Create World\n");
    // The world with its gravity and its contact joint group, the library initialised first.
    g_world = phys_world_create();
    vorn_log("Create Joints\n");
    vorn_log("Created\n");
    for (int s = 0; s < kRiderSlots; s++) {
        g_race.bikes[s] = nullptr;
        g_race.control_kind[s] = 1;
        g_lineup[s] = kSlotEmpty;
    }
    // Demo playback from the command line waits for the demo files.
    g_lineup[0] = kSlotRobot;
    if (!g_cmdline.track.empty())
        race_reset(g_lineup, 0, 0, 0, 1000, int(app_setting("skill")));
}

void race_world_destroy() {
    vorn_log("Deallocating bikes\n");
    engsnd_free_slots();
    vorn_log("Finished deallocating bikes\n");
    phys_world_destroy(g_world);
    g_world = nullptr;
}
