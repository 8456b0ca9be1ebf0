#pragma once
// The layers above race control (menus, HUD and overlay, settings and their
// file, video modes and presets) plug into start-up, the main loop and shutdown
// through this record. Every entry has a default, so race control runs alone:
// the defaults do nothing and the settings keep their built-in values.

struct AppHooks {
    // Start-up, in the order app_main calls them; shutdown writes the file back.
    void (*video_modes_build)();
    void (*handling_preset_apply)();    // for the current Stability value
    void (*graphics_presets_apply)();   // the "Compatibility" column
    void (*texture_lists_build)();      // rider, helmet, bike and wheel graphics
    void (*config_read)();
    void (*config_write)();

    // Settings by configuration key: an integer, a slider's value or an
    // option's item index; the text of an option's item or of a text field.
    double (*setting_number)(const char* key);
    const char* (*setting_text)(const char* key);
    void (*setting_set_number)(const char* key, double value);

    // Menus; the screen state itself is g_menu (race/play_state.h). The menus
    // get pressed keys only, and the drag code 16 while the pointer is held.
    void (*menu_key)(int code);
    void (*menu_pointer_hover)();
    void (*menu_draw)();

    // Overlay: the information panel over every view, the HUD of the riding views.
    void (*hud_draw_info)();
    void (*hud_draw_race)();
};

extern AppHooks g_app_hooks;

// Installs the given entries; those left NULL keep their defaults.
void app_hooks_install(const AppHooks& hooks);
// Back to the defaults, built-in settings included (tests).
void app_hooks_reset();

// Short forms for the callers.
inline double app_setting(const char* key) { return g_app_hooks.setting_number(key); }
inline const char* app_setting_text(const char* key) { return g_app_hooks.setting_text(key); }
