#pragma once
// The layers above race control plug into start-up, the main loop and
// shutdown through this record: the menus, HUD and overlay, the settings and
// their file, video modes and presets (ui/), and the track editor (editor/).
// Each sets its entries at start-up; every entry has a default, so race
// control runs alone: the defaults do nothing and the settings
// (engine/settings.h) keep their built-in values.
#include "engine/hook.h"
#include "engine/settings.h"

struct Bike;

struct AppHooks {
    // Start-up, in the order app_main calls them; shutdown writes the file back.
    Hook<void()> video_modes_build;
    Hook<void()> handling_preset_apply;   // for the current Stability value
    Hook<void()> graphics_presets_apply;  // the "Compatibility" column
    Hook<void()> texture_lists_build;     // rider, helmet, bike and wheel graphics
    Hook<void()> config_read;   // "@config" into g_settings
    Hook<void()> config_write;

    // The texture name chosen in one of the rider's graphics options
    // ("rider_texture", "head_texture", "bike_texture", "wheel_texture");
    // NULL (the built-in) for the bike's own.
    Hook<const char*(const char*)> setting_texture;

    // Race reset: the bike setup settings pushed into the local rider's new bike.
    Hook<void(Bike*)> apply_bike_setup;

    // Menus; the screen state itself is g_menu (race/play_state.h). The menus
    // get pressed keys only, and kMenuDragCode while the pointer is held.
    Hook<void(int)> menu_key;
    Hook<void()> menu_pointer_hover;
    Hook<void()> menu_draw;

    // Overlay: the information panel over every view, the HUD of the riding views.
    Hook<void()> hud_draw_info;
    Hook<void()> hud_draw_race;

    // The editor view: a key event offered to the editor (1 when it used it),
    // its update in each tick of the view, its drawing.
    Hook<int(int code, int down)> edit_key;
    Hook<void()> edit_update;
    Hook<void()> edit_draw;
    // The editor's run state (its panel values) back to the start of a run.
    Hook<void()> edit_reset_run_state;
};

extern AppHooks g_app_hooks;

// Every entry back to its default, and the settings to their built-in values (tests).
void app_hooks_reset();

// A setting by configuration key, for code that reads it once (start-up, a
// race start): an integer, a slider's value or an option's item index; the
// text of an option's item or of a text field (NULL for other kinds). Code that
// reads a setting every frame or tick uses its field of g_settings.
inline double app_setting(const char* key) { return setting_number(setting_find(key)); }
inline const char* app_setting_text(const char* key) { return setting_text(setting_find(key)); }
