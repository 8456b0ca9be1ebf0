#include "race/race_world.h"

#include "bike/engine_sound.h"
#include "engine/race_state.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/cmdline.h"
#include "race/lineup.h"

dWorldID g_world = nullptr;
dJointGroupID g_contact_group = nullptr;
int g_time_trial = 0;

void race_world_create() {
    vorn_log("Create World\n");
    g_world = dWorldCreate();
    dWorldSetGravity(g_world, 0, -32, 0);
    vorn_log("Create Joints\n");
    g_contact_group = dJointGroupCreate(0);
    vorn_log("Created\n");
    for (int s = 0; s < kRiderSlots; s++) {
        g_race.bikes[s] = nullptr;
        g_race.control_kind[s] = 1;
        g_lineup[s] = 0;
    }
    // Demo playback from the command line waits for the demo files.
    g_lineup[0] = 2;
    if (!g_cmdline.track.empty())
        race_reset(g_lineup, 0, 0, 0, 1000, int(app_setting("skill")));
}

void race_world_destroy() {
    if (g_contact_group) dJointGroupDestroy(g_contact_group);
    g_contact_group = nullptr;
    vorn_log("Deallocating bikes\n");
    engsnd_free_slots();
    vorn_log("Finished deallocating bikes\n");
    if (g_world) dWorldDestroy(g_world);
    g_world = nullptr;
}
