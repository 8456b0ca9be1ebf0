#include "engine/engine_run_state.h"

#include "engine/gl_setup.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs_index.h"

void engine_reset_run_state() {
    g_race = RaceState();
    g_render = RenderOptions();
    util_clear_messages();
    g_message_lines = kDefaultMessageLines;
    g_gl_caps = GlCaps();
    vfs_reset_for_tests();
}
