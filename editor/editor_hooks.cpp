/*
 * Fills the editor's slots in two hook tables, so code that calls through them reaches the editor
 * without naming it.
 */
#include "editor/editor_hooks.h"

#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "race/app_hooks.h"
#include "world/track.h"

void editor_hooks_install() {
    g_app_hooks.edit_key = edit_key;
    g_app_hooks.edit_update = edit_update;
    g_app_hooks.edit_draw = edit_draw;
    g_app_hooks.edit_reset_run_state = edit_reset_run_state;
    g_track_hooks.editor_start = edit_init;
    g_track_hooks.editor_stop = edit_free;
}
