#include "platform/vorn_window.h"

#include "platform/vorn_library_pins.h"

#include "platform/vorn_devices.h"
#include "platform/vorn_error.h"
#include "platform/vorn_input_script.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_log.h"
#include "platform/vorn_modes.h"
#include "platform/vorn_options.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window_headless.h"
#include "platform/vorn_window_impl.h"

#include <SDL.h>

#include <mutex>
#include <new>

namespace {

bool g_options_read = false;
uint32_t g_option_bits = 0;

// Read and logged at the first open only, as the options text is.
void read_options_once() {
    if (g_options_read) return;
    g_options_read = true;
    int threaded = vorn_option_bool("threaded", 0);
    vorn_log("Options:\n");
    vorn_log("%10s [%s]\n", "threaded:", threaded ? "on" : "off");
    // SDL pumps window events only on the thread that started its video system,
    // and the GL context is current on the main thread: one thread does both.
    if (threaded) vorn_log("Message thread not available; running unthreaded\n");
    g_option_bits = 0;
}

}  // namespace

void vorn_window_options_forget() { g_options_read = false; }

namespace {

void set_gl_attributes(int32_t depth, int32_t alpha, int32_t depth_bits, int32_t stencil, int32_t accum) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    int bits = depth == 32 ? 24 : depth;
    int r = 3, g = 3, b = 2;
    if (bits >= 24)
        r = g = b = 8;
    else if (bits == 16)
        r = 5, g = 6, b = 5;
    else if (bits == 15)
        r = g = b = 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, r);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, g);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, b);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum / 4);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum / 4);
}

// Full screen at the listed mode nearest above width x height; the desktop
// size means the desktop's own mode, left as it is.
int enter_fullscreen(VornWindow* w, int32_t width, int32_t height) {
    if (!(w->flags & VORN_WF_FULLSCREEN_CAPABLE)) return 0;
    w->flags &= uint8_t(~VORN_WF_FULLSCREEN);
    w->fullscreen_suspended = false;
    int32_t dw, dh;
    int have_desktop = vorn_desktop_size(&dw, &dh);
    vorn_mode_pick(vorn_modes_list(), width, height, dw, dh, &w->fs_w, &w->fs_h);
    int rc;
    if (have_desktop && w->fs_w == dw && w->fs_h == dh) {
        rc = SDL_SetWindowFullscreen(w->native, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_DisplayMode mode{};
        mode.w = w->fs_w;
        mode.h = w->fs_h;
        SDL_SetWindowSize(w->native, w->fs_w, w->fs_h);
        rc = SDL_SetWindowDisplayMode(w->native, &mode);
        if (rc == 0) rc = SDL_SetWindowFullscreen(w->native, SDL_WINDOW_FULLSCREEN);
    }
    if (rc != 0) vorn_log("Can't switch the display mode: %s\n", SDL_GetError());
    w->flags |= VORN_WF_FULLSCREEN;
    return 1;
}

void enter_windowed(VornWindow* w, int32_t width, int32_t height) {
    w->flags &= uint8_t(~VORN_WF_FULLSCREEN);
    w->fullscreen_suspended = false;
    if (!(w->flags & VORN_WF_FULLSCREEN_CAPABLE)) return;
    if (SDL_SetWindowFullscreen(w->native, 0) != 0) vorn_log("Can't leave full screen: %s\n", SDL_GetError());
    if (width == 0 || height == 0) vorn_desktop_size(&width, &height);
    SDL_SetWindowSize(w->native, width, height);
    SDL_SetWindowPosition(w->native, 0, 0);
    SDL_ShowWindow(w->native);
}

// SDL's 32-bit event time on the toolkit clock: never later than now, and never
// earlier than the event before it, so the jitter of reading two clocks cannot
// reorder SDL's events in the queue.
int64_t stamp_ms(VornWindow* w, uint32_t sdl_ms) {
    uint64_t ticks = SDL_GetTicks64();
    uint64_t full = ticks - uint32_t(uint32_t(ticks) - sdl_ms);
    int64_t ms = int64_t(full) + w->stamp_offset_ms;
    int64_t now = vorn_time_ms();
    if (ms > now) ms = now;
    if (ms < w->last_stamp_ms) ms = w->last_stamp_ms;
    w->last_stamp_ms = ms;
    return ms;
}

void store_client_size(VornWindow* w) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w->native, &dw, &dh);
    // The drawing thread pumps; while it holds a frame, the mutex is its own.
    std::unique_lock<std::mutex> lock(w->window_mutex, std::defer_lock);
    if (!w->in_frame) lock.lock();
    w->req_w = dw;
    w->req_h = dh;
    vorn_log("WM_SIZE message %dx%d\n", w->req_w, w->req_h);
}

void handle_window_event(VornWindow* w, const SDL_Event& ev) {
    if (ev.type != SDL_WINDOWEVENT || !w->native || ev.window.windowID != SDL_GetWindowID(w->native)) return;
    switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            store_client_size(w);
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED:
            vorn_window_moved(w);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            vorn_window_focus(w, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            vorn_window_focus(w, 1);
            break;
        default:
            break;
    }
}

// SDL would run a focus rule of its own for exclusive full screen only; ours covers both kinds.
void set_window_hints() { SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0"); }

// Without a display SDL settles for a driver that shows nothing (offscreen,
// dummy): a window nobody sees is no window, unless SDL_VIDEODRIVER asked for it.
bool invisible_driver_unasked() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// SDL's video start, tried again for up to two seconds while DISPLAY names a
// display that refuses: an X server that is resetting (as one does when its
// last client leaves) drops the connections that arrive meanwhile, and SDL
// then settles for an invisible driver or starts none. Returns SDL's result.
int start_video_on_display() {
    const char* display = SDL_getenv("DISPLAY");
    bool named = display && *display;
    int rc = vorn_sdl_video_init();
    int attempt = 0;
    for (; attempt < 20 && named && (rc != 0 || invisible_driver_unasked()); attempt++) {
        if (attempt == 0)
            vorn_log("SDL video: the display %s refused (%s); trying again\n", display,
                     rc != 0 ? SDL_GetError() : SDL_GetCurrentVideoDriver());
        if (rc == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(100);
        rc = vorn_sdl_video_init();
    }
    if (attempt > 0) vorn_log("SDL video: %d more tries, now on '%s'\n", attempt,
                              rc == 0 ? SDL_GetCurrentVideoDriver() : "no driver");
    return rc;
}

}  // namespace

void vorn_window_focus(VornWindow* w, int gained) {
    // Focus lost while full screen: the desktop gets its own mode back and the
    // window goes out of the way; the focus back: full screen again at the size
    // it had. Busy meanwhile, so that no frame is begun half way.
    if (!(w->flags & VORN_WF_FULLSCREEN) || bool(gained) != w->fullscreen_suspended) return;
    w->busy.store(1);
    if (gained) {
        w->fullscreen_suspended = false;
        if (w->native) {
            SDL_RestoreWindow(w->native);
            enter_fullscreen(w, w->fs_w, w->fs_h);
            SDL_RaiseWindow(w->native);
        }
    } else {
        w->fullscreen_suspended = true;
        if (w->native) {
            if (SDL_SetWindowFullscreen(w->native, 0) != 0) vorn_log("Can't leave full screen: %s\n", SDL_GetError());
            SDL_MinimizeWindow(w->native);
        }
    }
    w->busy.store(0);
}

void vorn_window_moved(VornWindow* w) {
    w->dragging = true;
    w->drag_ms = vorn_time_ms();
}

bool vorn_window_drag_busy(VornWindow* w) {
    // A drag goes on while its moves keep coming, or while a mouse button stays down after one.
    if (!w->dragging) return false;
    bool held = w->native ? SDL_GetGlobalMouseState(nullptr, nullptr) != 0 : w->headless_buttons_held;
    if (vorn_time_ms() - w->drag_ms < kVornDragSettleMs || held) return true;
    w->dragging = false;
    return false;
}

int vorn_sdl_video_init() {
    // Quit signals are ours (vorn_signals), and closing the window is a request
    // the program answers, not a quit of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

void vorn_window_open_common(VornWindow* w) {
    w->options = g_option_bits;
    vorn_evq_init(&w->queue);
    vorn_di_roll_call(w);
    vorn_cursor_device_add(w);
    vorn_alias_add("cursor-left", "Mouse Left");
    vorn_alias_add("cursor-middle", "Mouse Middle");
    vorn_alias_add("cursor-right", "Mouse Right");
    vorn_quit_signals_install();
}

void vorn_window_close_common(VornWindow* w) {
    w->close_flag.store(1);
    w->axis_names.assign(1, nullptr);
    if (w->devices) {
        vorn_log("Closing input devices\n");
        vorn_devices_close(w);
    }
    vorn_joysticks_stop(w);
    if (w->native) {
        vorn_log("Destroying window\n");
        SDL_DestroyWindow(w->native);
        w->native = nullptr;
        vorn_pin_loaded_libraries();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    vorn_log("Window shutdown complete\n");
    vorn_quit_signals_restore();
    delete w;
}

VornWindow* vorn_gl_window_open(const char* title, int32_t width, int32_t height, uint32_t flags,
                                int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                int32_t accum_bits) {
    read_options_once();
    if (!title) title = "";
    if (width < 0 || height < 0) width = height = 0;
    if (vorn_window_headless_on()) {
        VornWindow* w = vorn_headless_open(title, width, height, flags);
        if (!w) return nullptr;
        vorn_window_open_common(w);
        return w;
    }

    vorn_modes_list();
    set_window_hints();
    if (start_video_on_display() != 0) {
        vorn_log("SDL video: %s\n", SDL_GetError());
        vorn_set_error("Can't start the video system\n");
        return nullptr;
    }
    if (invisible_driver_unasked()) {
        vorn_log("SDL video: only the '%s' driver, which shows nothing\n", SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        vorn_set_error("No display to show the window on (set DISPLAY)\n");
        return nullptr;
    }
    VornWindow* w = new (std::nothrow) VornWindow;
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->title = title;
    w->depth = int32_t(flags & VORN_WINDOW_DEPTH_MASK);
    w->flags = VORN_WF_FULLSCREEN_CAPABLE;
    if (width == 0 || height == 0) vorn_desktop_size(&width, &height);
    w->req_w = width;
    w->req_h = height;

    set_gl_attributes(w->depth, alpha_bits, depth_bits, stencil_bits, accum_bits);
    vorn_log("Creating window\n");
    w->native = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w->native) {
        vorn_log("SDL window: %s\n", SDL_GetError());
        vorn_set_error("Can't create window!\n");
        vorn_window_close_common(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (flags & VORN_WINDOW_FULLSCREEN) enter_fullscreen(w, width, height);

    vorn_log("Creating OpenGL context\n");
    w->gl_context = SDL_GL_CreateContext(w->native);
    if (!w->gl_context || SDL_GL_MakeCurrent(w->native, w->gl_context) != 0) {
        vorn_log("SDL GL: %s\n", SDL_GetError());
        vorn_set_error("Couldn't create OpenGL context\n");
        if (w->gl_context) SDL_GL_DeleteContext(w->gl_context);
        w->gl_context = nullptr;
        vorn_window_close_common(w);
        return nullptr;
    }
    int r = 0, g = 0, b = 0, a = 0, z = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &z);
    vorn_log("Pixel format %d/%d/%d/%d, depth %d\n", r, g, b, a, z);
    store_client_size(w);
    w->stamp_offset_ms = vorn_time_ms() - int64_t(SDL_GetTicks64());
    vorn_window_open_common(w);
    SDL_RaiseWindow(w->native);
    return w;
}

void vorn_gl_window_close(VornWindow* w) {
    if (!w) return;
    if (w->in_frame) {
        w->in_frame = false;
        w->window_mutex.unlock();
    }
    if (w->gl_context) {
        vorn_pin_loaded_libraries();
        vorn_log("Deleting OpenGL context\n");
        SDL_GL_MakeCurrent(w->native, nullptr);
        SDL_GL_DeleteContext(w->gl_context);
        w->gl_context = nullptr;
    }
    vorn_window_close_common(w);
}

VornFrame* vorn_gl_begin_frame(VornWindow* w) {
    if (!w || w->in_frame) return nullptr;
    if (w->fullscreen_suspended || vorn_window_drag_busy(w)) return nullptr;
    if (w->headless) {
        if (w->hidden) return nullptr;
    } else {
        if (!w->native || !w->gl_context) return nullptr;
        if (SDL_GetWindowFlags(w->native) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return nullptr;
    }
    w->window_mutex.lock();
    if (w->busy.load()) {
        w->window_mutex.unlock();
        return nullptr;
    }
    int cw = 0, ch = 0;
    if (!w->headless) SDL_GL_GetDrawableSize(w->native, &cw, &ch);
    if (cw <= 0 || ch <= 0) {
        cw = w->req_w;
        ch = w->req_h;
    }
    w->frame = {nullptr, cw, ch, 0, 0};
    w->in_frame = true;
    return &w->frame;
}

int vorn_gl_end_frame(VornWindow* w) {
    if (!w || !w->in_frame) return 0;
    int ok = 1;
    if (w->headless) {
        ok = w->fail_next_end ? 0 : 1;
        w->fail_next_end = 0;
    } else {
        SDL_GL_SwapWindow(w->native);
    }
    if (ok) w->frames_ended++;
    w->in_frame = false;
    w->window_mutex.unlock();
    return ok;
}

int vorn_window_set_mode(VornWindow* w, int32_t width, int32_t height, uint32_t flags) {
    if (!w) return 0;
    if (width < 0 || height < 0) width = height = 0;
    w->mode_w = width;
    w->mode_h = height;
    w->mode_flags = flags;
    w->mode_pending = true;
    return 1;
}

void vorn_window_apply_mode_request(VornWindow* w) {
    // Never inside a frame: the switch waits for the next pump after its end.
    if (!w->mode_pending || w->in_frame) return;
    w->mode_pending = false;
    std::lock_guard<std::mutex> lock(w->window_mutex);
    w->busy.store(1);
    w->fullscreen_suspended = false;  // a switch while the focus is away ends the wait
    bool full = w->mode_flags & VORN_WINDOW_FULLSCREEN;
    if (w->headless) {
        if (full) {
            int32_t dw, dh;
            vorn_desktop_size(&dw, &dh);
            vorn_mode_pick(vorn_modes_list(), w->mode_w, w->mode_h, dw, dh, &w->fs_w, &w->fs_h);
            w->req_w = w->fs_w;
            w->req_h = w->fs_h;
            w->flags |= VORN_WF_FULLSCREEN;
        } else {
            w->req_w = w->mode_w;
            w->req_h = w->mode_h;
            if (!w->req_w || !w->req_h) vorn_desktop_size(&w->req_w, &w->req_h);
            w->flags &= uint8_t(~VORN_WF_FULLSCREEN);
        }
    } else if (full) {
        enter_fullscreen(w, w->mode_w, w->mode_h);
    } else {
        enter_windowed(w, w->mode_w, w->mode_h);
    }
    w->busy.store(0);
}

void vorn_window_pump_native(VornWindow* w) {
    vorn_window_apply_mode_request(w);
    vorn_input_script_pump();
    SDL_PumpEvents();
    w->stamp_offset_ms = vorn_time_ms() - int64_t(SDL_GetTicks64());
    for (;;) {
        SDL_Event ev;
        if (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
        VornSdlInput next = w->input;
        VornInputEvent out[VORN_SDL_MAX_EVENTS];
        int n = vorn_sdl_translate(&next, &ev, out);
        std::lock_guard<std::mutex> lock(w->event_mutex);
        // What does not fit waits in SDL's queue: dropping a release here would
        // leave its key held down.
        if (n > int(VORN_EVQ_SIZE - w->queue.count)) break;
        SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        w->input = next;
        bool is_close = ev.type == SDL_QUIT || ev.type == SDL_WINDOWEVENT;
        int64_t ms = is_close ? (w->last_stamp_ms = vorn_time_ms()) : stamp_ms(w, ev.common.timestamp);
        vorn_message_time_set(ms);
        for (int i = 0; i < n; i++)
            vorn_evq_push(&w->queue, out[i].code, out[i].down, int32_t(ms / 1000), int32_t(ms % 1000) * 1000);
        handle_window_event(w, ev);
        // A file or text dropped on the window carries a copy that its taker frees.
        if (ev.type == SDL_DROPFILE || ev.type == SDL_DROPTEXT) SDL_free(ev.drop.file);
    }
}

int vorn_window_fullscreen(const VornWindow* w) { return w && (w->flags & VORN_WF_FULLSCREEN) ? 1 : 0; }

void vorn_window_requested_size(const VornWindow* w, int32_t* width, int32_t* height) {
    *width = w ? w->req_w : 0;
    *height = w ? w->req_h : 0;
}

void vorn_window_set_busy(VornWindow* w, int busy) {
    if (!w) return;
    std::unique_lock<std::mutex> lock(w->window_mutex, std::defer_lock);
    if (!w->in_frame) lock.lock();
    w->busy.store(busy ? 1 : 0);
}

void* vorn_gl_proc(const char* name) {
    if (!name || !SDL_GL_GetCurrentContext()) return nullptr;
    return SDL_GL_GetProcAddress(name);
}
