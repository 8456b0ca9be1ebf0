#include "ui/ui_hooks.h"

#include "race/app_hooks.h"

void ui_hooks_install() {
    AppHooks hooks{};
    // Each entry is filled in as its screen, overlay or settings file lands;
    // those left empty keep race control's defaults.
    app_hooks_install(hooks);
}
