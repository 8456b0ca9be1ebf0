#include "race/app_hooks.h"

#include <array>
#include <cstring>

namespace {

// The built-in values of the settings that race control reads, for a run
// without the settings layer. Options hold their item index and its text.
struct DefaultSetting {
    const char* key;
    double number;
    const char* text;
};

constexpr DefaultSetting kDefaults[] = {
    {"xres", 640, nullptr},
    {"yres", 480, nullptr},
    {"draw_fps", 0, nullptr},
    {"draw_time", 0, nullptr},
    {"draw_ping", 1, nullptr},
    {"spy", 0, nullptr},
    {"track", 0, "rabbithill"},
    {"record", 0, "No"},
    {"skill", 0, "Novice"},
    {"minutes", 0, nullptr},
    {"laps", 5, nullptr},
    {"time_trial_abort", 1, "Yes"},
    {"video_mode", 0, "Default Fullscreen"},
    {"ground_detail", 70, nullptr},
    {"ground_texture_detail", 9, nullptr},
    {"ground_texture_dim", 1, "64x64"},
    {"ground_mipmaps", 1, "Yes"},
    {"texture_compress", 0, "No"},
    {"render_texture", 0, "Software"},
    {"use_shader", 1, "Yes"},
    {"roost_density", 1000, nullptr},
    {"reflections", 1, "Yes"},
    {"model_detail", 50, nullptr},
    {"model_texture_detail", 9, nullptr},
    {"fov", 110, nullptr},
    {"volume", 10, nullptr},
};
constexpr int kDefaultCount = int(sizeof kDefaults / sizeof kDefaults[0]);

constexpr std::array<double, kDefaultCount> default_numbers() {
    std::array<double, kDefaultCount> v{};
    for (int i = 0; i < kDefaultCount; i++) v[size_t(i)] = kDefaults[i].number;
    return v;
}

std::array<double, kDefaultCount> g_numbers = default_numbers();

int find_default(const char* key) {
    if (!key) return -1;
    for (int i = 0; i < kDefaultCount; i++)
        if (std::strcmp(kDefaults[i].key, key) == 0) return i;
    return -1;
}

void nothing() {}
void nothing_key(int) {}

double default_number(const char* key) {
    int i = find_default(key);
    return i < 0 ? 0 : g_numbers[size_t(i)];
}

const char* default_text(const char* key) {
    int i = find_default(key);
    return i < 0 ? nullptr : kDefaults[i].text;
}

void default_set_number(const char* key, double value) {
    int i = find_default(key);
    // Options without the settings layer have one item only; keep it.
    if (i >= 0 && !kDefaults[i].text) g_numbers[size_t(i)] = value;
}

constexpr AppHooks kDefaultHooks = {
    nothing, nothing, nothing, nothing, nothing, nothing,
    default_number, default_text, default_set_number,
    nothing_key, nothing, nothing,
    nothing, nothing,
};

}  // namespace

AppHooks g_app_hooks = kDefaultHooks;

void app_hooks_install(const AppHooks& h) {
    AppHooks& g = g_app_hooks;
    if (h.video_modes_build) g.video_modes_build = h.video_modes_build;
    if (h.handling_preset_apply) g.handling_preset_apply = h.handling_preset_apply;
    if (h.graphics_presets_apply) g.graphics_presets_apply = h.graphics_presets_apply;
    if (h.texture_lists_build) g.texture_lists_build = h.texture_lists_build;
    if (h.config_read) g.config_read = h.config_read;
    if (h.config_write) g.config_write = h.config_write;
    if (h.setting_number) g.setting_number = h.setting_number;
    if (h.setting_text) g.setting_text = h.setting_text;
    if (h.setting_set_number) g.setting_set_number = h.setting_set_number;
    if (h.menu_key) g.menu_key = h.menu_key;
    if (h.menu_pointer_hover) g.menu_pointer_hover = h.menu_pointer_hover;
    if (h.menu_draw) g.menu_draw = h.menu_draw;
    if (h.hud_draw_info) g.hud_draw_info = h.hud_draw_info;
    if (h.hud_draw_race) g.hud_draw_race = h.hud_draw_race;
}

void app_hooks_reset() {
    g_app_hooks = kDefaultHooks;
    g_numbers = default_numbers();
}
