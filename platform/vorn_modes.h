#pragma once
// Display-mode list and the full-screen size pick, as pure functions over the
// modes the system reports (the window code feeds them from SDL).
#include "platform/vorn_window.h"

#include <cstdint>
#include <vector>

// A mode as the system reports it, refresh rate included (logged, not kept).
struct VornModeInfo {
    int32_t width;
    int32_t height;
    int32_t bpp;
    int32_t hz;
};

// The list: the desktop mode first when its depth is usable (desktop may be NULL),
// then every reported mode of depth 8, 15, 16, 24 or 32 not already listed
// (refresh rates ignored), then the zero entry. Logs each mode as found.
std::vector<VornMode> vorn_modes_build(const VornModeInfo* desktop, const VornModeInfo* modes, int count);

// The full-screen size for a request of width x height: the listed mode with
// width >= W and height >= H whose width + height is smallest (first wins a tie);
// the desktop size when W or H is 0 or nothing fits. list may be NULL.
void vorn_mode_pick(const VornMode* list, int32_t want_w, int32_t want_h, int32_t desktop_w, int32_t desktop_h,
                    int32_t* out_w, int32_t* out_h);
