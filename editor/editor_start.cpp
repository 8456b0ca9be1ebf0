// The editor's start for a freshly loaded track and its stop at track free.
#include "editor/editor_edinfo.h"
#include "editor/editor_panel.h"
#include "editor/editor_brush.h"
#include "editor/editor_state.h"
#include "editor/editor_undo.h"
#include "editor/editor_view.h"
#include "engine/message_log.h"
#include "engine/path.h"
#include "engine/race_state.h"
#include "engine/texture.h"
#include "engine/util_alloc.h"
#include "world/terrain.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Sets up and tears down the single editor state around a loaded track. edit_init calls edit_free
// first, so a refused terrain leaves the editor stopped with a null terrain pointer. Otherwise it
// allocates the undo levels, pushes the loaded ground as the first snapshot, and then reads
// "edinfo" if the folder name passed. edit_free releases what the state owns, zeroes it and puts
// the -1 selections back.
EditorState g_editor;

// Listed in the order of EditorTool; a name left out would shift the later ones and leave a null
// pointer at the end.
const char* const kEditorToolNames[kEditorTools] = {
    "Raise", "Lower", "Smooth", "Smudge", "Snap", "Gradient Linear Paint", "Gradient Linear Add",
    "Gradient Radial Paint", "Gradient Radial Add", "Gradient Placement", "Gradient Edit", "Timing Gate",
    "Billboards", "Statues", "Tilemap Edit", "Decals"};

namespace {

void free_gradient(Gradient* g) {
    vorn_array_free(&g->points);
    vorn_array_free(&g->types);
}

template <class T>
T* alloc_array(size_t count) {
    return static_cast<T*>(util_xmalloc(count * sizeof(T)));
}

// The "Tile" slider reaches the plain tiles at the start of the tile table:
// those whose two materials are the tile itself.
int plain_tile_count(const TerrainRecord* t) {
    // Stops at the first tile that is not made of itself alone: if tiles 0 to 3 are plain and 4 is
    // not, the count is 4 and the slider's maximum 3.
    int count = 0;
    while (count < t->tiles.count) {
        uint32_t d = t->tiles.types[count].descriptor;
        if (tile_material_a(d) != count || tile_material_b(d) != count) break;
        count++;
    }
    return count;
}

}  // namespace

Gradient* edit_selected_gradient() {
    int32_t g = g_editor.gradient;
    if (g < 0 || g >= g_editor.gradients.count) return nullptr;
    return edit_gradient_at(g);
}

size_t edit_undo_ring_bytes(int64_t n, bool normals) {
    // The limit keeps n * n within 2^60, so that product cannot wrap; the division below tests the
    // other factors before they are multiplied in. For n = 2049 with normals the result is 4198401
    // * 10 * 8 = 335872080 bytes.
    if (n <= 0 || n > (int64_t(1) << 30)) return 0;
    uint64_t samples = uint64_t(n) * uint64_t(n);
    uint64_t per_sample = sizeof(float) + 3 + (normals ? 3 : 0);
    if (samples > UINT64_MAX / per_sample / kUndoLevels) return 0;
    uint64_t bytes = samples * per_sample * kUndoLevels;
    if (bytes > uint64_t(SIZE_MAX)) return 0;
    return size_t(bytes);
}

bool edit_folder_name_ok(const char* folder) {
    if (!folder || !path_name_is_safe(folder)) return false;
    for (const char* p = folder; *p; p++) {
        // Unsigned, so that bytes from 128 up, as in UTF-8 names, are not taken for negative
        // values and refused as control characters.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\' || c < 32 || c == 127) return false;
    }
    return true;
}

void edit_reset_run_state() {
    edit_free();
    edit_panel_reset();
}

void edit_init() {
    edit_free();
    TerrainRecord* t = g_race.terrain;
    if (!t || !t->heights) return;
    if (t->k > kEditorMaxExponent) {
        util_printf_message("The editor edits terrains of up to %d samples a side; this one has %d\n",
                            (2 << kEditorMaxExponent) + 1, t->n);
        return;
    }
    EditorState& e = g_editor;
    e.terrain = t;
    e.folder_ok = edit_folder_name_ok(g_race.track_folder);
    if (!e.folder_ok)
        util_printf_message("Track folder name '%.200s' refused: the editor will not read or save it\n",
                            g_race.track_folder ? g_race.track_folder : "");
    e.tool = kToolRaise;
    e.gate = e.gradient = e.point = e.last_billboard = -1;
    e.view_x = e.view_z = t->world_size / 2;
    e.hovered = -1;
    e.hover_x = e.hover_y = INT32_MIN;
    vorn_array_init(&e.gradients, sizeof(Gradient));

    size_t samples = size_t(t->n) * size_t(t->n);
    for (UndoLevel& level : e.undo) {
        level.heights = alloc_array<float>(samples);
        level.shading = alloc_array<uint8_t>(samples * 3);
        level.normals = t->normal_image ? alloc_array<uint8_t>(samples * 3) : nullptr;
    }

    // The loaded ground is the first snapshot.
    e.modified = 1;
    // The push returns early unless modified is set, and it copies into the first level, so the
    // flag and the buffers must come before it.
    edit_undo_push();
    edit_status("OK");

    int plain = plain_tile_count(t);
    edit_panel_set_tile_max(plain > 0 ? plain - 1 : 0);
    if (e.folder_ok) edit_load_edinfo(g_race.track_folder);
    edit_status("OK");
}

void edit_free() {
    EditorState& e = g_editor;
    for (UndoLevel& level : e.undo) {
        std::free(level.heights);
        std::free(level.shading);
        std::free(level.normals);
    }
    tex_delete(e.tile_picture_texture);
    for (int32_t i = 0; i < e.gradients.count; i++) free_gradient(edit_gradient_at(i));
    vorn_array_free(&e.gradients);
    // This also clears start_heights, which pointed into one of the levels freed above.
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.hovered = e.gate = e.gradient = e.point = e.last_billboard = -1;
    // An empty list that can grow (the reader's fuzz target fills it unstarted).
    e.gradients.elem_size = sizeof(Gradient);
}
