#pragma once
// The program's one window with its OpenGL context (SDL2 underneath).
// Frames are drawn between vorn_gl_begin_frame and vorn_gl_end_frame; the
// window mutex is held in between, so a mode switch never lands mid-frame.
#include <cstdint>

struct VornWindow;

// What a frame begin hands out. With OpenGL: pixels NULL, pitch 0.
struct VornFrame {
    void* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t reserved;
};

// One display mode; a mode list ends with an all-zero entry.
struct VornMode {
    int32_t width;
    int32_t height;
    int32_t bpp;
};

// Open flags: the low byte is the colour depth in bits per pixel.
constexpr uint32_t VORN_WINDOW_DEPTH_MASK = 0xff;
constexpr uint32_t VORN_WINDOW_FULLSCREEN = 0x200;

// Opens the window (windowed, or full screen with VORN_WINDOW_FULLSCREEN) with a
// double-buffered RGBA compatibility-profile context made current on the calling
// thread. A size of 0 x 0 means the desktop size. NULL on failure (see
// vorn_last_error), also without a display, unless SDL_VIDEODRIVER names a
// driver that shows nothing (offscreen, dummy). A full-screen window that loses
// the focus gives the desktop its own mode back and is minimised; it is full
// screen again at the same size when the focus comes back.
// After vorn_window_headless(1) this makes a window with no native window and no GL.
VornWindow* vorn_gl_window_open(const char* title, int32_t width, int32_t height, uint32_t flags,
                                int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                int32_t accum_bits);
// Deletes the context, closes the input devices and the window. NULL does nothing.
void vorn_gl_window_close(VornWindow* w);

// NULL while the window is hidden, minimised or busy (nothing held then):
// busy in a mode switch, while the user drags or resizes it, and while a
// full-screen window is out of the way after losing the focus. Otherwise the
// frame, with the window mutex held until vorn_gl_end_frame.
VornFrame* vorn_gl_begin_frame(VornWindow* w);
// Swaps the buffers and releases the window mutex; 1 on success. Without a
// frame begun it does nothing and returns 0.
int vorn_gl_end_frame(VornWindow* w);

// Asks for full screen at width x height (flags hold VORN_WINDOW_FULLSCREEN) or
// for a windowed client area of width x height (0 x 0: the desktop size). Returns 1
// at once; the switch happens at the next vorn_pump_messages outside a frame.
int vorn_window_set_mode(VornWindow* w, int32_t width, int32_t height, uint32_t flags);
// 1 while the window is full screen.
int vorn_window_fullscreen(const VornWindow* w);
// The size asked at open, replaced by every resize of the window.
void vorn_window_requested_size(const VornWindow* w, int32_t* width, int32_t* height);
// While busy every frame begin returns NULL (mode switches set it themselves).
void vorn_window_set_busy(VornWindow* w, int busy);

// The display modes, desktop mode first (built at the first call and kept),
// ending with a zero entry; NULL when memory ran out.
const VornMode* vorn_modes_list();
// The desktop's width and height and 1; 640 x 480 and 0 when it cannot be read.
int vorn_desktop_size(int32_t* width, int32_t* height);

// Address of an OpenGL entry point, NULL without a context. Mesa answers
// non-NULL even for unknown names: check the extension string first.
void* vorn_gl_proc(const char* name);
