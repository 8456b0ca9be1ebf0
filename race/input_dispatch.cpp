#include "engine/race_state.h"
#include "engine/render_options.h"
#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/demo_seek.h"
#include "race/frame_output.h"
#include "race/main_loop.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/race_tick.h"
#include "race/standings.h"

#include <algorithm>

namespace {

bool bound_to(int binding, uint32_t code) {
    uint32_t k = g_bindings[binding].key_code;
    return k != 0 && k == code;
}

// Previous or next rider of the live standings. The player's own view moves
// only in warm-up, or with the spy setting.
void view_neighbour(int direction) {
    int count = g_standings_count;
    if (count < 1) return;
    int p = count;
    for (int i = 0; i < count; i++)
        if (g_standings[i].slot == g_viewed_slot) {
            p = i;
            break;
        }
    int target = direction < 0 ? std::max(p - 1, 0) : std::min(p + 1, count - 1);
    bool may = !loop_viewing_local_human() || (g_net.socket >= 0 && g_net.grid >= kRiderSlots) ||
               g_settings.spy != 0;
    if (may) g_viewed_slot = g_standings[target].slot;
}

// The key actions with no menu open; the first that matches takes the event.
void global_keys(MainLoop* L, uint32_t code, int down) {
    if (down && bound_to(kBindConsole, code) && L->view != kViewEditor) {
        menu_set_screen(kMenuConsole);
        return;
    }
    if (L->view == kViewTitle) return;
    if (L->view == kViewEditor && g_app_hooks.edit_key(int(code), down)) return;
    if (down && bound_to(kBindPause, code) && g_net.server_name.empty()) {
        L->paused = !L->paused;
        return;
    }
    if (down && bound_to(kBindStep, code) && L->paused) {
        race_tick();
        return;
    }
    if (code == '\t') {
        int next = view_tab_next(L->view, g_cmdline.editor != 0);
        if (L->view == kViewEditor && next != kViewEditor) view_leave_editor();
        L->view = next;
        return;
    }
    if (down && bound_to(kBindRewind, code)) {
        demo_seek(-1);
        return;
    }
    if (down && bound_to(kBindSkip, code)) {
        demo_seek(+1);
        return;
    }
    if (down && (bound_to(kBindPrev, code) || bound_to(kBindNext, code))) {
        view_neighbour(bound_to(kBindPrev, code) ? -1 : +1);
        return;
    }
    // Taken from the next frame before its swap: what is on screen now cannot be read back.
    if (down && bound_to(kBindScreenshot, code) && L->view != kViewEditor) L->screenshot_wanted = 1;
}

}  // namespace

void loop_dispatch_event(MainLoop* L, uint32_t code, int down) {
    loop_phase("Key\n");
    // The window's close box, and SIGINT or SIGTERM, quit as the exit screen does.
    if (code == VORN_EV_CLOSE) {
        if (down) g_quit = 1;
        return;
    }
    if (g_menu.screen != L->tick_menu_screen) {
        L->tick_menu_screen = g_menu.screen;
        g_menu.changed = 1;
    }
    for (ControlTableEntry& e : L->controls)
        if (e.binding->key_code != 0 && e.binding->key_code == code) e.value = down ? 1.0f : 0.0f;
    if (g_menu_keys.cursor_left != 0 && code == g_menu_keys.cursor_left) L->left_held = down;

    if (down && g_bind_capture.binding) {
        ControlBinding* b = g_bind_capture.binding;
        bind_capture_key(L->window, code, g_render.debug_level);
        // The new key starts released: a release of the old key held now would
        // no longer reach this control.
        if (b->key_code == code)
            for (ControlTableEntry& e : L->controls)
                if (e.binding == b) e.value = 0;
        return;
    }
    if (down && g_menu_keys.esc != 0 && code == g_menu_keys.esc) menu_set_screen(g_menu.screen == -1 ? kMenuMain : -1);
    if (g_menu.screen != -1) {
        loop_phase("Menu Key\n");
        if (down) g_app_hooks.menu_key(int(code));
        if (!g_race.track_folder) L->view = kViewTitle;
        return;
    }
    loop_phase("Key Action\n");
    global_keys(L, code, down);
}
