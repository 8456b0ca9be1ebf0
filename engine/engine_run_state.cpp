/*
 * Returns the engine's shared state to start-up values, partly by assigning fresh records and
 * partly by calling reset functions.
 */
#include "engine/engine_run_state.h"

#include "engine/font.h"
#include "engine/gl_setup.h"
#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/settings.h"
#include "engine/vfs_index.h"
#include "engine/widget.h"

void engine_reset_run_state() {
    // Assigning a new value covers the whole record, so fields added later need no line here.
    g_race = RaceState();
    g_render = RenderOptions();
    util_clear_messages();
    settings_reset_defaults();
    g_gl_caps = GlCaps();
    font_shutdown();  // the next window's start-up loads the sheets again
    g_menu_keys = MenuKeys();
    widget_set_painter(nullptr);
    vfs_reset_for_tests();
}
