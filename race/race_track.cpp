#include "race/race_track.h"

#include "bike/bike_collide.h"
#include "bike/bike_ground.h"
#include "engine/model.h"
#include "engine/race_state.h"
#include "engine/texture.h"
#include "engine/util_alloc.h"
#include "race/race_world.h"
#include "world/terrain.h"
#include "world/track.h"
#include "world/track_objects.h"

#include <cstdlib>
#include <cstring>

namespace {

void forget_names() {
    if (g_race.track_name != g_race.track_folder) std::free(g_race.track_name);
    std::free(g_race.track_folder);
    g_race.track_name = g_race.track_folder = nullptr;
}

}  // namespace

int race_track_use(const char* folder, bool online) {
    bool loaded = g_race.track_folder != nullptr;
    bool same = loaded && folder && std::strcmp(folder, g_race.track_folder) == 0;
    bool edited = online && g_race.terrain && g_race.terrain->modified;
    if (!same || edited || g_race_control.reload_requested) {
        g_race_control.reload_requested = 0;
        race_track_unload();
        if (!folder || !*folder) return 0;
        // What the new track uses from here on is of the new generation;
        // race reset frees the older ones once the bikes are made too.
        tex_new_generation();
        model_next_generation();
        g_race.track_folder = util_xstrdup(folder);
        if (!track_load()) {
            forget_names();
            return 0;
        }
        bike_ground_from_terrain(g_race.terrain);
        bike_collide_reserve(g_objects.statues.count);
    }
    // Online every rider must ride the same ground: the editor may not change it.
    if (g_race.terrain) g_race.terrain->read_only = online ? 1 : 0;
    return 1;
}

void race_track_unload() {
    if (g_race.track_folder || g_race.terrain) track_free();
    forget_names();
    bike_ground_use(nullptr);
}
