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
    {"ghost_fade_distance", 10, nullptr},
    {"time_trial_abort", 1, "Yes"},
    {"bike", 0, "450sxf(2013)"},
    {"number", 0, "999"},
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
    {"lens_flare", 1, "Yes"},
    {"hide_rider", 0, "No"},
    {"fov", 110, nullptr},
    {"first_person_height", 0, nullptr},
    {"first_person_angle", 0, nullptr},
    {"billboard_optimize_lookahead", 8, nullptr},
    {"volume", 10, nullptr},
    {"sticky_dab", 0, "No"},
    {"reverse_steering", 1, "Yes"},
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

}  // namespace

double app_default_setting(const char* key) {
    int i = find_default(key);
    return i < 0 ? 0 : g_numbers[size_t(i)];
}

const char* app_default_setting_text(const char* key) {
    int i = find_default(key);
    return i < 0 ? nullptr : kDefaults[i].text;
}

void app_default_setting_set(const char* key, double value) {
    int i = find_default(key);
    // Options without the settings layer have one item only; keep it.
    if (i >= 0 && !kDefaults[i].text) g_numbers[size_t(i)] = value;
}

AppHooks g_app_hooks;

void app_hooks_reset() {
    g_app_hooks = AppHooks{};
    g_numbers = default_numbers();
}
