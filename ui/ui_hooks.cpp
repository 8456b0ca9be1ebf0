#include "ui/ui_hooks.h"

#include "race/app_hooks.h"
#include "ui/hud_info.h"

void ui_hooks_install() {
    AppHooks hooks{};
    hooks.hud_draw_info = hud_draw_info;
    // Each entry is filled in as its screen, overlay or settings file lands;
    // those left empty keep race control's defaults.
    app_hooks_install(hooks);
}
