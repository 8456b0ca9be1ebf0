// The undo ring of ground snapshots.
#include "editor/editor_undo.h"

#include "editor/editor_brush.h"
#include "editor/editor_state.h"
#include "world/terrain.h"
#include "world/terrain_pages.h"

#include <cstring>

namespace {

// Keeps up to eight states of the ground in a ring: undo_pos is the next slot to write, and the
// slot before it holds the newest snapshot. A step pushes first, so that unsaved strokes become
// the newest snapshot, then drops that one and copies back the one before. start_heights points
// into the ring rather than at a copy, so push and step both move it to the newest slot.
size_t samples_of(const TerrainRecord* t) { return size_t(t->n) * size_t(t->n); }

}  // namespace

void edit_undo_push() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!t) return;
    edit_pass_finish();
    e.push_after_pass = 0;
    if (!e.modified) return;
    e.modified = 0;
    size_t samples = samples_of(t);
    UndoLevel& level = e.undo[e.undo_pos];
    std::memcpy(level.heights, t->heights, samples * sizeof(float));
    // The strokes work from the newest snapshot's heights.
    e.start_heights = level.heights;
    std::memcpy(level.shading, t->shading, samples * 3);
    if (level.normals && t->normal_image) std::memcpy(level.normals, t->normal_image, samples * 3);
    e.undo_pos = (e.undo_pos + 1) % kUndoLevels;
    if (e.undo_count < kUndoLevels) e.undo_count++;
}

void edit_undo_step() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    if (!t) return;
    edit_status("OK");
    edit_undo_push();
    if (e.undo_count <= 1) {
        edit_status("No more undo levels!");
        return;
    }
    // Putting an old snapshot back is a change too.
    if (t->read_only) {
        edit_status("Track is read-only!");
        return;
    }
    // With snapshots in slots 0 and 1, undo_pos goes from 2 to 1 and slot 0 is restored. Adding
    // kUndoLevels - 1 steps back without going negative: 0 becomes 7.
    e.undo_pos = (e.undo_pos + kUndoLevels - 1) % kUndoLevels;
    e.undo_count--;
    const UndoLevel& level = e.undo[(e.undo_pos + kUndoLevels - 1) % kUndoLevels];
    size_t samples = samples_of(t);
    e.start_heights = level.heights;
    std::memcpy(t->heights, level.heights, samples * sizeof(float));
    std::memcpy(t->shading, level.shading, samples * 3);
    if (level.normals && t->normal_image) std::memcpy(t->normal_image, level.normals, samples * 3);
    // The ground now equals the newest snapshot, so the next push must not store it again.
    e.modified = 0;
    t->version++;
    terrain_invalidate_pages(t, 0, 0, t->n - 1, t->n - 1);
    edit_status("Undo!");
}
