#pragma once
// The window record, shared by the window, event, device and headless files of
// the toolkit. Nothing outside platform/ sees it.
#include "platform/vorn_devices.h"
#include "platform/vorn_events.h"
#include "platform/vorn_sdl_input.h"
#include "platform/vorn_window.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

constexpr int64_t kVornDragSettleMs = 100;

constexpr uint8_t VORN_WF_FULLSCREEN_CAPABLE = 0x02;
constexpr uint8_t VORN_WF_THREADED = 0x04;
constexpr uint8_t VORN_WF_FULLSCREEN = 0x08;

struct VornWindow {
    SDL_Window* native = nullptr;
    void* gl_context = nullptr;
    VornFrame frame{};
    int32_t req_w = 0, req_h = 0;  // client size asked, then as resized
    int32_t depth = 0;
    int32_t fs_w = 0, fs_h = 0;  // chosen by the last full-screen switch
    std::string title;

    // Held from frame begin to frame end; guards the requested size and busy.
    std::mutex window_mutex;
    bool in_frame = false;  // touched by the drawing thread only
    std::atomic<int> busy{0};
    std::atomic<int> close_flag{0};
    uint8_t flags = 0;

    VornDevice* devices = nullptr;
    bool joysticks_started = false;  // the roll call started SDL's joystick system
    std::vector<const char*> axis_names{nullptr};  // NULL-terminated

    std::mutex event_mutex;
    VornEventQueue queue{};

    uint32_t options = 0;

    // A mode switch asked for and not yet applied.
    bool mode_pending = false;
    int32_t mode_w = 0, mode_h = 0;
    uint32_t mode_flags = 0;

    VornSdlInput input{};  // key state and pointer of the translation
    int64_t stamp_offset_ms = 0;  // toolkit clock minus SDL ticks
    int64_t last_stamp_ms = 0;    // of the last SDL event queued

    // A full-screen window that lost the focus: back on the desktop's own mode
    // and minimised, with no frames, until the focus comes back.
    bool fullscreen_suspended = false;
    // The user drags or resizes the window: no frames until the moves have
    // settled (kVornDragSettleMs after the last, every mouse button up).
    bool dragging = false;
    int64_t drag_ms = 0;
    bool headless_buttons_held = false;

    bool headless = false;
    int hidden = 0;
    int fail_next_end = 0;
    int64_t frames_ended = 0;
};

// Headless parts of the common operations (vorn_window_headless.cpp).
VornWindow* vorn_headless_open(const char* title, int32_t w, int32_t h, uint32_t flags);
void vorn_headless_pump(VornWindow* w);
const VornMode* vorn_headless_modes();

// Starts (or counts one more use of) SDL's video system; 0 on success.
int vorn_sdl_video_init();

// Common open and close steps shared by both flavours (vorn_window.cpp).
void vorn_window_open_common(VornWindow* w);
void vorn_window_close_common(VornWindow* w);
// Applies a pending mode request; for the headless flavour only the sizes change.
void vorn_window_apply_mode_request(VornWindow* w);
// Pending SDL events of a real window into the queue (vorn_window.cpp).
void vorn_window_pump_native(VornWindow* w);
// The window rules shared by both flavours: a full-screen window steps aside
// while the focus is away; a moved or resized window is busy while dragged.
void vorn_window_focus(VornWindow* w, int gained);
void vorn_window_moved(VornWindow* w);
bool vorn_window_drag_busy(VornWindow* w);
// Sets the time reported by vorn_message_time.
void vorn_message_time_set(int64_t ms);
// The next window open reads and logs the options again, as a run's first does.
void vorn_window_options_forget();
