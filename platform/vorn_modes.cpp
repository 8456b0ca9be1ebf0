/*
 * Gathers the display modes the toolkit can use and answers which size to open and how large the
 * desktop is. On first use build_sdl_modes turns SDL's modes into plain records, and
 * vorn_modes_build filters them and adds the all-zero entry at which vorn_mode_pick stops. That
 * list is then kept for the process. With the headless window on, its own modes are used and SDL
 * is not asked.
 */
#include "platform/vorn_modes.h"

#include "platform/vorn_library_pins.h"

#include "platform/vorn_log.h"
#include "platform/vorn_window_headless.h"
#include "platform/vorn_window_impl.h"

#include <SDL.h>

#include <mutex>
#include <new>

namespace {

bool depth_usable(int32_t bpp) { return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32; }

// The refresh rate is left out, so modes that differ only in it count as one.
bool listed(const std::vector<VornMode>& list, const VornModeInfo& m) {
    for (const VornMode& e : list)
        if (e.width == m.width && e.height == m.height && e.bpp == m.bpp) return true;
    return false;
}

// SDL reports 24-bit colour with padding as 24 bits per pixel; the toolkit has
// always called such modes 32-bit.
VornModeInfo sdl_mode_info(const SDL_DisplayMode& m) {
    int32_t bpp = int32_t(SDL_BITSPERPIXEL(m.format));
    if (bpp == 24 && SDL_BYTESPERPIXEL(m.format) == 4) bpp = 32;
    return {m.w, m.h, bpp, m.refresh_rate};
}

// Holds SDL video for one scope. SDL counts the starts of a subsystem, so quitting after a failed
// start could take away one that belongs to other code.
struct VideoUse {
    bool ok;
    VideoUse() : ok(vorn_sdl_video_init() == 0) {}
    ~VideoUse() {
        if (!ok) return;
        vorn_pin_loaded_libraries();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::once_flag g_modes_once;
// Never freed, since vorn_modes_list hands out a pointer into it.
std::vector<VornMode>* g_modes = nullptr;

void build_sdl_modes() {
    // An exception that left call_once would make the next call build again; caught here, running
    // out of memory is final and the list stays NULL.
    try {
        std::vector<VornModeInfo> found;
        VornModeInfo desktop{};
        bool have_desktop = false;
        VideoUse video;
        if (video.ok) {
            SDL_DisplayMode m;
            if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
                desktop = sdl_mode_info(m);
                have_desktop = true;
            }
            // A negative count reports an error and simply skips the loop.
            int n = SDL_GetNumDisplayModes(0);
            for (int i = 0; i < n; i++) {
                if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
                found.push_back(sdl_mode_info(m));
            }
        } else {
            vorn_log("Can't read display modes: %s\n", SDL_GetError());
        }
        // Without video both inputs are empty, which gives a list of just the end entry, not NULL.
        g_modes = new std::vector<VornMode>(
            vorn_modes_build(have_desktop ? &desktop : nullptr, found.data(), int(found.size())));
    } catch (const std::bad_alloc&) {
        g_modes = nullptr;
    }
}

}  // namespace

std::vector<VornMode> vorn_modes_build(const VornModeInfo* desktop, const VornModeInfo* modes, int count) {
    std::vector<VornMode> list;
    // The two extra places are for the desktop mode and the end entry.
    list.reserve(size_t(count > 0 ? count : 0) + 2);
    if (desktop) {
        if (depth_usable(desktop->bpp)) {
            list.push_back({desktop->width, desktop->height, desktop->bpp});
            vorn_log("Registry mode is %dx%dx%d@%dhz\n", desktop->width, desktop->height, desktop->bpp, desktop->hz);
        } else {
            vorn_log("Registry mode is %dx%dx%d@%dhz (ignored)\n", desktop->width, desktop->height, desktop->bpp,
                     desktop->hz);
        }
    }
    for (int i = 0; i < count; i++) {
        const VornModeInfo& m = modes[i];
        if (!depth_usable(m.bpp)) {
            vorn_log("Found mode %dx%dx%d@%dhz (ignored)\n", m.width, m.height, m.bpp, m.hz);
            continue;
        }
        // Also drops the desktop mode when it turns up again among the others.
        if (listed(list, m)) continue;
        list.push_back({m.width, m.height, m.bpp});
        vorn_log("Found mode %dx%dx%d@%dhz\n", m.width, m.height, m.bpp, m.hz);
    }
    list.push_back({0, 0, 0});
    return list;
}

void vorn_mode_pick(const VornMode* list, int32_t want_w, int32_t want_h, int32_t desktop_w, int32_t desktop_h,
                    int32_t* out_w, int32_t* out_h) {
    *out_w = desktop_w;
    *out_h = desktop_h;
    // With no wish or no list the desktop size set above stands, as it does when no mode is large
    // enough.
    if (want_w == 0 || want_h == 0 || !list) return;
    const VornMode* best = nullptr;
    for (const VornMode* m = list; m->width || m->height || m->bpp; m++) {
        if (m->width < want_w || m->height < want_h) continue;
        // The smallest width plus height wins: for 800x600, 1024x768 (1792) beats 1280x720 (2000).
        // On a tie the earlier entry stays, and depth plays no part.
        if (!best || int64_t(m->width) + m->height < int64_t(best->width) + best->height) best = m;
    }
    if (best) {
        *out_w = best->width;
        *out_h = best->height;
    }
}

const VornMode* vorn_modes_list() {
    if (vorn_window_headless_on()) return vorn_headless_modes();
    std::call_once(g_modes_once, build_sdl_modes);
    return g_modes ? g_modes->data() : nullptr;
}

// Both outputs are set on every path; a return of 0 marks 640x480 as a stand-by size, not a
// measured one.
int vorn_desktop_size(int32_t* width, int32_t* height) {
    if (vorn_window_headless_on()) {
        *width = vorn_headless_modes()[0].width;
        *height = vorn_headless_modes()[0].height;
        return 1;
    }
    VideoUse video;
    SDL_DisplayMode m;
    if (video.ok && SDL_GetDesktopDisplayMode(0, &m) == 0) {
        *width = m.w;
        *height = m.h;
        return 1;
    }
    *width = 640;
    *height = 480;
    return 0;
}
