#pragma once
// Settings: every user preference, held in the records the menus show (a
// slider's value, an option's current index, a text field's text, a binding)
// plus a few plain integers, the remembered track and the server history.
//
// Code reads a setting through its field of g_settings (resolved at compile
// time, cheap every frame). The configuration file, the console and the
// command line reach them by key through the table: each row names one
// setting's key, kind, record, built-in default and range, in the order the
// configuration file is written. Ranges hold for every value set through the
// table: sliders and integers are clamped, option indices stay within their
// items, texts within their fields.
#include "engine/control_binding.h"
#include "engine/widget.h"

#include <cstdint>
#include <span>
#include <string>

constexpr int kGateSlots = 40;             // "Gate 1" .. "Gate 40", keys slot00 .. slot39
constexpr int kServerHistoryEntries = 16;  // server_name_hist00 .. server_name_hist15
constexpr int kServerHistoryBytes = 128;   // one entry and its NUL
constexpr int kServerHistoryLongest = 126; // a longer history value is refused, not cut
constexpr int kTrackNameBytes = 1024;      // the remembered track folder and its NUL
constexpr int kRiderNameChars = 63;
constexpr int kRiderNumberChars = 3;
constexpr int kServerNameChars = 127;

struct Settings {
    // Plain integers.
    int32_t xres, yres;          // windowed-mode window size, pixels
    int32_t draw_fps, draw_time, draw_ping;  // 0 or 1: lines of the info overlay
    int32_t spy;                 // 0 or 1: the next and previous bike keys work while racing online
    char track_name[kTrackNameBytes];  // the file's "track": folder of the track to select at start-up

    // Race.
    MenuOption track;            // the discovered tracks by display name (items set by start-up)
    MenuOption record, skill;
    MenuSlider minutes, laps;
    MenuOption slots[kGateSlots];
    MenuSlider ghost_fade_distance;
    MenuOption time_trial_abort;

    // Bike setup (also the contents of a bike setup file).
    MenuOption bike;
    MenuTextField name, number;
    MenuOption rider_texture, head_texture, bike_texture, wheel_texture;
    MenuSlider stability;
    MenuSlider leveling, roll_damping, roll_limit_angle, roll_limit_factor, steering_damping, steering_strength,
        max_steering_force, direct_steering, slow_damping_speed, slow_damping_factor, land_damping_falloff,
        land_damping_factor, full_lock_speed, restricted_lock_speed, restricted_lock;
    MenuOption arcade, front_brake, rear_brake, stop_wheelies, auto_shift, auto_dab, sticky_dab,
        reverse_steering, lean_indicator;
    MenuSlider auto_clutch_rpms, brake_torque, rear_brake_torque, max_dab_speed, front_sprocket_adjustment,
        rear_sprocket_adjustment, fork_compression_adjustment, fork_rebound_adjustment,
        fork_spring_rate_adjustment, fork_preload_adjustment, fork_oil_level_adjustment,
        shock_compression_adjustment, shock_rebound_adjustment, shock_spring_rate_adjustment,
        shock_preload_adjustment, rider_yspring, rider_ydamping, rider_zspring, rider_zdamping,
        rider_mass_distribution;

    // Display, network, graphics, camera and sound.
    MenuOption video_mode;       // "Default Fullscreen", "Windowed", then the display modes
    MenuTextField server_name;
    char server_history[kServerHistoryEntries][kServerHistoryBytes];
    MenuSlider ground_detail, ground_texture_detail;
    MenuOption ground_texture_dim, ground_mipmaps, texture_compress, use_fbo, render_texture, use_shader;
    MenuSlider roost_density;
    MenuOption lens_flare, reflections, hide_rider, rigid_camera;
    MenuSlider model_detail, model_texture_detail;
    MenuSlider fov;              // degrees
    MenuSlider first_person_height, first_person_angle, third_person_height, third_person_distance;
    MenuSlider volume;           // 0..10
    MenuOption playback_mode;
    int32_t billboard_optimize_lookahead;
    int32_t message_lines;       // lines of the message ring the overlay may show

    // The text fields' storage.
    char name_text[kRiderNameChars + 1];
    char number_text[kRiderNumberChars + 1];
    char server_name_text[kServerNameChars + 1];
};

// Holds the built-in values once settings_reset_defaults has run: each run's
// start-up does so before reading the configuration file; code used outside
// a run (tests, tools) calls it first.
extern Settings g_settings;

enum SettingKind : uint8_t {
    kSettingInteger,  // int32_t, "%d"
    kSettingSlider,   // MenuSlider, "%f"
    kSettingOption,   // MenuOption, the current item's text
    kSettingText,     // MenuTextField, the text (cut to the field)
    kSettingBinding,  // ControlBinding, its configuration text
    kSettingHistory,  // char[kServerHistoryBytes], refused when longer than kServerHistoryLongest
    kSettingTrack,    // char[kTrackNameBytes], the remembered track folder
};

enum SettingFlag : uint16_t {
    kSettingSetupKey = 1,      // one of the bike setup keys (Bike .. Rider Mass Distribution)
    kSettingReadOnly = 2,      // read from the file, never written (use_fbo)
    kSettingHandling = 4,      // set by the handling preset from Stability
    kSettingGraphics = 8,      // set by the graphics presets
    kSettingBuiltItems = 16,   // option items built at start-up (tracks, bikes, video modes, texture lists)
};

// One row of the settings table.
struct Setting {
    const char* key;
    SettingKind kind;
    uint16_t flags;          // SettingFlag bits
    void* record;            // of the kind's type, inside g_settings or g_bindings
    const char* label;       // menu label, NULL for settings no menu shows
    const char* fallback;    // built-in value in the file's text form
    double min, max, step;   // sliders and integers: the range; sliders: the menu step
    const char* const* items;  // options: the fixed items (or those used until start-up builds them)
    int32_t count;           // options: number of items; texts: capacity in characters
};

// Every row, in the order the configuration file is written (read-only rows
// included, at the places they are read).
std::span<const Setting> settings_table();
// The row of a configuration key (exact, case-sensitive), or NULL.
const Setting* setting_find(const char* key);

// Every setting back to its built-in value; records get their labels, ranges,
// items and capacities. Items built at start-up are kept, except where none are
// set yet. Bindings lose their resolved codes and open axes.
void settings_reset_defaults();

// Sets a setting from text as the configuration file does: a slider from a
// single-precision number, clamped; an option by exact item text; a text field
// by copy, cut to its capacity; an integer with "%d", clamped; a binding by
// cfg_binding_parse; a history entry or the track name by copy. 1 when taken,
// 0 when the text was refused (the setting is unchanged).
int setting_set_text(const Setting* s, const char* text);
// The value in the configuration file's text form ("%f", "%d", item text, text,
// binding text).
std::string setting_value_text(const Setting* s);

// Integers, slider values and option indices (other kinds and NULL: 0).
double setting_number(const Setting* s);
// Sets an integer (truncated), a slider or an option index, within its range.
void setting_set_number(const Setting* s, double value);
// The text of an option's current item, a text field, a history entry or the
// track name; NULL for the other kinds. Points into the record.
const char* setting_text(const Setting* s);
