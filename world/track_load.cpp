// Loading and freeing the one track as a whole, and its identity TrackHash.
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/rmd160.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "engine/util_alloc.h"
#include "world/lighting.h"
#include "world/projection.h"
#include "world/terrain.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"
#include "world/track_file.h"
#include "world/track_objects.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TrackHooks g_track_hooks;
int g_track_editor_enabled = 0;
int g_track_texture_method = kTrackDefaultTextureMethod;

namespace {

// Adds the file's bytes alone, not its name or length. A file that cannot be opened adds nothing,
// so a track lacking it still gets a hash.
void digest_file(Rmd160Ctx* ctx, const std::string& path) {
    VfsFile* f = vfs_fopen(path.c_str(), "rb");
    if (!f) return;
    uint8_t buf[16384];
    size_t got;
    while ((got = vfs_read(f, buf, sizeof buf)) > 0) rmd160_update(ctx, buf, got);
    vfs_fclose(f);
}

// Hashes each shape file once, in the order in which the statues first name it. Names are compared
// by text, so ten statues sharing one shape add it a single time.
void digest_shapes(Rmd160Ctx* ctx) {
    std::vector<const char*> seen;
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        const char* shape = track_statue(i)->shape_name;
        if (!shape) continue;
        bool dup = false;
        for (const char* s : seen) dup = dup || std::strcmp(s, shape) == 0;
        if (dup) continue;
        seen.push_back(shape);
        digest_file(ctx, shape);
    }
}

char* copy_text(const char* s) {
    return util_xstrdup(s);
}

void clear_names() {
    // Both fields may point to the same string, which must be freed only once. The comparison has
    // to come before the folder name is freed.
    if (g_race.track_name != g_race.track_folder) std::free(g_race.track_name);
    g_race.track_name = nullptr;
    std::free(g_race.track_folder);
    g_race.track_folder = nullptr;
}

size_t texture_bytes() { return g_track_assets.texture_bytes ? g_track_assets.texture_bytes() : 0; }

void debug_memory(const char* what) {
    if (g_render.debug_level >= 1) vorn_log("%lu bytes texture memory used after %s\n", (unsigned long)texture_bytes(), what);
}

// Only the first frame, at progress 0, carries the text; the later ones show just the bar.
void show_progress(float progress) { track_loading_frame(progress <= 0.0f ? "Loading track..." : "", progress); }

}  // namespace

void track_loading_frame(const char* text, float progress) {
    if (!g_track_hooks.begin_frame()) return;
    scene_set_projection(float(g_race.frame_width), float(g_race.frame_height), float(g_settings.fov.value));
    track_loading_screen(text, progress);
    g_track_hooks.end_frame();
}

static void track_hash_files(Rmd160Ctx* ctx, const std::string& folder, const char* const* names, int count) {
    for (int i = 0; i < count; i++) digest_file(ctx, track_path(folder, names[i]));
}

// The order matters: objects take their ground height from the terrain, flaggers need the gate
// count, and the statue grid needs the full statue list. The track hash is written only at the
// end, so a failed load leaves the earlier value.
int track_load() {
    if (!g_race.track_folder) return 0;
    // Local copy, since clear_names frees the original on failure.
    std::string folder = g_race.track_folder;
    std::string at_folder = "@" + folder;

    // Step 1: names, digest, empty object lists.
    if (g_race.track_name != g_race.track_folder) std::free(g_race.track_name);
    const char* display = g_track_hooks.display_name(folder.c_str());
    // Copied even when it equals the folder name, so that the two fields have separate allocations
    // from here on.
    g_race.track_name = copy_text(display ? display : folder.c_str());
    Rmd160Ctx digest;
    rmd160_init(&digest);
    track_objects_init();

    show_progress(0.0f);
    // A save cut short is finished before anything of the folder is read.
    track_save_recover(at_folder.c_str());
    static const char* const kTerrainFiles[] = {"terrain.hf", "terrain.png", "texturelist", "tilemap", "tileinfo"};
    // The hash depends on this order: terrain files, gates, statues, then shapes. Lighting,
    // billboards and flaggers are not part of it, so changing them keeps the track's hash.
    track_hash_files(&digest, folder, kTerrainFiles, 5);
    if (g_render.debug_level >= 1) vorn_log("Loading '%s'\n", at_folder.c_str());

    track_lighting_load(track_path(folder, "lighting").c_str());
    if (!terrain_load(&g_terrain, at_folder.c_str(), g_track_texture_method)) {
        // Nothing of the half-loaded track stays behind.
        track_objects_free();
        track_lighting_free();
        g_race.terrain = nullptr;
        clear_names();
        return 0;
    }
    // statue_grid_cell reads the world size through this pointer, so it has to be set before the
    // grid is rebuilt.
    g_race.terrain = &g_terrain;
    debug_memory("hf creation");
    show_progress(0.5f);

    static const char* const kGateFile[] = {"timing_gates"};
    track_hash_files(&digest, folder, kGateFile, 1);
    // Comes before the flaggers, whose gate numbers are clamped to the gate count.
    track_timing_gates_load(track_path(folder, "timing_gates").c_str());

    for (int i = 0; i < kParticleSprites; i++) track_billboard_add(0, 0, 0, 1, 1, nullptr);
    // The sprites sit at the origin, not on the ground.
    for (int i = 0; i < kParticleSprites && i < g_objects.billboards.count; i++) track_billboard(i)->y = 0;

    track_flaggers_load(track_path(folder, "flaggers").c_str());
    debug_memory("flagger creation");
    // Sprites, flagger billboards and starting gate statues lie below these marks. The save texts
    // start at them, so objects that other files or the loader supply are not written a second
    // time.
    g_race.first_editable_statue = g_objects.statues.count;
    g_race.first_editable_billboard = g_objects.billboards.count;
    track_billboards_load(track_path(folder, "billboards").c_str());
    debug_memory("billboard creation");
    static const char* const kStatueFile[] = {"statues"};
    track_hash_files(&digest, folder, kStatueFile, 1);
    track_statues_load(track_path(folder, "statues").c_str());
    debug_memory("statue creation");
    show_progress(0.9f);

    g_race.map_texture = g_track_assets.texture_load ? g_track_assets.texture_load(track_path(folder, "map.png").c_str()) : 0;
    // track_statue_add does not enter a statue in the grid, so this is done once for all of them
    // here.
    statue_grid_rebuild();
    if (g_track_editor_enabled) g_track_hooks.editor_start();

    digest_shapes(&digest);
    rmd160_final(&digest);
    std::memcpy(g_race.track_hash, digest.digest, 20);
    show_progress(1.0f);
    return 1;
}

// The track and folder names are kept, so track_load can be called again for the same folder.
void track_free() {
    vorn_log("Deallocating track\n");
    if (g_track_editor_enabled) g_track_hooks.editor_stop();
    track_timing_gates_free();
    track_objects_free();
    track_lighting_free();
    terrain_free(&g_terrain);
    g_race.terrain = nullptr;
    g_race.map_texture = 0;
    g_race.first_editable_statue = g_race.first_editable_billboard = 0;
    vorn_log("Finished deallocating track\n");
}
