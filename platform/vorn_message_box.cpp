/*
 * Puts an SDL error box in front of the default system's message_box by installing a copy of the
 * default VornSystem with that one entry replaced.
 */
#include "platform/vorn_message_box.h"

#include "platform/vorn_time.h"

#include <SDL.h>

#include <cstdlib>

namespace {

VornSystem g_with_box;

bool have_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

int sdl_message_box(const char* caption, const char* text) {
    // Under a virtual display (CI) nobody can press OK.
    if (!std::getenv("CI") && have_display() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0)
        return 1;
    return vorn_system_default()->message_box(caption, text);
}

}  // namespace

void vorn_message_box_install() {
    // A system that was already replaced, also by an earlier call, stays in place.
    if (vorn_system() != vorn_system_default()) return;
    g_with_box = *vorn_system_default();
    g_with_box.message_box = sdl_message_box;
    vorn_system_set(&g_with_box);
}
