#pragma once
// A window with no native window and no GL, for running the layers above in
// tests: frames begin at the requested size, pumping only checks the quit
// signals and applies mode requests, and events come from vorn_event_push_at.
#include <cstdint>

struct VornWindow;

// After vorn_window_headless(1), vorn_gl_window_open makes headless windows and
// vorn_modes_list / vorn_desktop_size answer with a fixed desktop of 1024 x 768 x 32
// and the modes 640 x 480, 800 x 600, 1280 x 1024 (all 32 bits).
void vorn_window_headless(int on);
int vorn_window_headless_on();
int vorn_window_is_headless(const VornWindow* w);

// A hidden window refuses frames (as a minimised real one does).
void vorn_headless_set_hidden(VornWindow* w, int hidden);
// Headless windows opened from now on start hidden (a window the system never shows).
void vorn_headless_open_hidden(int on);
// The next vorn_gl_end_frame returns 0 (as a failed buffer swap would).
void vorn_headless_fail_next_end(VornWindow* w);
// Where the "cursor" device's axes point.
void vorn_headless_set_cursor(VornWindow* w, int32_t x, int32_t y);
// The pointer moves by dx, dy pixels (what the relative "Mouse" device reads).
void vorn_headless_mouse_motion(VornWindow* w, int32_t dx, int32_t dy);
// The focus leaves (0) or comes back (1), as the desktop would tell a real window.
void vorn_headless_focus(VornWindow* w, int gained);
// The user moves or resizes the window, holding a mouse button down or not.
void vorn_headless_drag(VornWindow* w, int button_held);
// Frames ended successfully since open.
int64_t vorn_headless_frames(const VornWindow* w);
