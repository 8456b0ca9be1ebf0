#include "ui/ui_hooks.h"

#include "race/app_hooks.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"
#include "ui/hud_info.h"
#include "ui/menu.h"

void ui_hooks_install() {
    // Each entry of g_app_hooks is set here as its screen, overlay or settings
    // file is built; the others keep race control's defaults.
    g_app_hooks.hud_draw_info = hud_draw_info;
    g_app_hooks.config_read = cfg_read;
    g_app_hooks.config_write = cfg_write;
    cfg_setup_items_build();
    menu_install();
}
