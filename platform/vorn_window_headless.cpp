/*
 * Builds windows that exist only as a record in memory, so frames, mode switches and input can be
 * exercised without a display. Opening fills the record from the arguments and the fixed mode
 * list. The setters then change its fields directly, while focus, drag and pumping go through the
 * rules shared with real windows.
 */
#include "platform/vorn_window_headless.h"

#include "platform/vorn_modes.h"
#include "platform/vorn_window_impl.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int> g_headless{0};
std::atomic<int> g_open_hidden{0};

// Entry 0 doubles as the desktop size in vorn_headless_open, so reordering the list changes the
// default window.
const VornMode kHeadlessModes[] = {
    {1024, 768, 32}, {640, 480, 32}, {800, 600, 32}, {1280, 1024, 32}, {0, 0, 0},
};

}  // namespace

void vorn_window_headless(int on) { g_headless.store(on ? 1 : 0); }
int vorn_window_headless_on() { return g_headless.load(); }
// Reads the window's own mark, so flipping the global switch later doesn't change a window already
// open.
int vorn_window_is_headless(const VornWindow* w) { return w && w->headless; }

const VornMode* vorn_headless_modes() { return kHeadlessModes; }

VornWindow* vorn_headless_open(const char* title, int32_t width, int32_t height, uint32_t flags) {
    VornWindow* w = new (std::nothrow) VornWindow;
    if (!w) return nullptr;
    w->headless = true;
    w->hidden = g_open_hidden.load() != 0;
    w->title = title ? title : "";
    w->depth = int32_t(flags & VORN_WINDOW_DEPTH_MASK);
    w->flags = VORN_WF_FULLSCREEN_CAPABLE;
    // One zero is enough: 800 x 0 opens at 1024 x 768.
    if (width == 0 || height == 0) {
        width = kHeadlessModes[0].width;
        height = kHeadlessModes[0].height;
    }
    w->req_w = width;
    w->req_h = height;
    if (flags & VORN_WINDOW_FULLSCREEN) {
        vorn_mode_pick(kHeadlessModes, width, height, kHeadlessModes[0].width, kHeadlessModes[0].height, &w->fs_w,
                       &w->fs_h);
        // The requested size follows the mode picked, which may differ from the caller's.
        w->req_w = w->fs_w;
        w->req_h = w->fs_h;
        w->flags |= VORN_WF_FULLSCREEN;
    }
    return w;
}

void vorn_headless_pump(VornWindow* w) { vorn_window_apply_mode_request(w); }

void vorn_headless_set_hidden(VornWindow* w, int hidden) {
    if (w) w->hidden = hidden;
}

void vorn_headless_open_hidden(int on) { g_open_hidden.store(on ? 1 : 0); }

void vorn_headless_fail_next_end(VornWindow* w) {
    if (w) w->fail_next_end = 1;
}

void vorn_headless_mouse_motion(VornWindow* w, int32_t dx, int32_t dy) {
    if (!w) return;
    // Motion adds to what is already there, whereas vorn_headless_set_cursor overwrites the
    // position.
    w->input.rel_x = vorn_motion_add(w->input.rel_x, dx);
    w->input.rel_y = vorn_motion_add(w->input.rel_y, dy);
}

void vorn_headless_set_cursor(VornWindow* w, int32_t x, int32_t y) {
    if (!w) return;
    w->input.cursor_x = x;
    w->input.cursor_y = y;
}

void vorn_headless_focus(VornWindow* w, int gained) {
    if (w) vorn_window_focus(w, gained);
}

void vorn_headless_drag(VornWindow* w, int button_held) {
    if (!w) return;
    w->headless_buttons_held = button_held != 0;
    vorn_window_moved(w);
}

int64_t vorn_headless_frames(const VornWindow* w) { return w ? w->frames_ended : 0; }
