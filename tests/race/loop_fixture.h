#pragma once
// The main loop on a headless window of its own, with the built-in key
// bindings and menu keys, as start-up sets it up.
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/controls.h"
#include "race/main_loop.h"
#include "race/play_state.h"

// Opens the window (NULL when it cannot), binds the keys and readies the loop's controls and clock.
inline VornWindow* loop_open_window(MainLoop* L) {
    vorn_window_headless(1);
    VornWindow* w = vorn_gl_window_open("test", 640, 480, 16, 0, 16, 0, 0);
    if (!w) return nullptr;
    L->window = w;
    bindings_reset_defaults();
    bindings_resolve(w);
    menu_keys_resolve(w);
    loop_controls_init(L);
    L->last_frame_time = loop_clock();
    g_quit = 0;
    g_menu = MenuState();
    return w;
}

inline void loop_close_window(VornWindow* w) {
    bindings_release_axes();
    vorn_gl_window_close(w);
}
