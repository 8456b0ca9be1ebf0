#include "ui/ui_hooks.h"

#include "engine/settings.h"
#include "race/app_hooks.h"
#include "ui/cfg_display.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"
#include "ui/hud_info.h"
#include "ui/hud_race.h"
#include "ui/menu.h"

void ui_hooks_install() {
    // Each entry of g_app_hooks is set here as its screen, overlay or settings
    // file is built; the others keep race control's defaults.
    g_app_hooks.hud_draw_info = hud_draw_info;
    g_app_hooks.hud_draw_race = hud_draw_race;
    // The window opens in the mode the file chose: that is the mode in use.
    g_app_hooks.config_read = [] {
        cfg_read();
        g_video_mode_in_use = g_settings.video_mode.index;
    };
    g_app_hooks.config_write = cfg_write;
    g_app_hooks.video_modes_build = cfg_video_modes_build;
    g_app_hooks.handling_preset_apply = cfg_handling_preset_apply;
    g_app_hooks.graphics_presets_apply = cfg_graphics_presets_apply;
    g_app_hooks.texture_lists_build = cfg_texture_lists_build;
    g_app_hooks.setting_texture = cfg_setting_texture;
    g_app_hooks.apply_bike_setup = cfg_apply_bike_setup;
    cfg_setup_items_build();
    menu_install();
}
