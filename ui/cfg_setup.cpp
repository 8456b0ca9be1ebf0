#include "ui/cfg_setup.h"

#include "bike/bike_table.h"
#include "engine/settings.h"
#include "race/app_hooks.h"

#include <cstring>

namespace {

// Model names of older setups, and the models they stand for now.
constexpr const char* kLegacyBikes[][2] = {
    {"crf250", "crf250(2008)"},
    {"kx250f", "kx250f(2008)"},
    {"rmz250", "rmz250(2008)"},
    {"yz250f", "yz250f(2008)"},
};

const char* current_bike_name(const char* value) {
    for (const auto& pair : kLegacyBikes)
        if (std::strcmp(value, pair[0]) == 0) return pair[1];
    return value;
}

}  // namespace

int cfg_setup_apply(const char* key, const char* value, const Setting** row) {
    const Setting* s = setting_find(key);
    if (row) *row = s;
    if (!s || !(s->flags & kSettingSetupKey)) return -1;
    if (s->record == &g_settings.bike) {
        int taken = setting_set_text(s, current_bike_name(value));
        // The graphics choices belong to the bike: a choice made for another
        // model must not stick.
        g_settings.bike_texture.index = 0;
        return taken;
    }
    int taken = setting_set_text(s, value);
    if (taken && s->record == &g_settings.stability) g_app_hooks.handling_preset_apply();
    return taken;
}

int cfg_setup_set(const char* key, const char* value) { return cfg_setup_apply(key, value, nullptr) >= 0; }

std::string cfg_setup_text() {
    std::string out;
    for (const Setting& s : settings_table())
        if (s.flags & kSettingSetupKey) out += std::string(s.key) + "=" + setting_value_text(&s) + "\n";
    return out;
}

void cfg_setup_items_build() {
    static const char* names[kBikeModelCount];
    for (int i = 0; i < kBikeModelCount; i++) names[i] = g_bike_models[i]->model_name;
    std::string current = widget_option_text(&g_settings.bike);
    g_settings.bike.items = names;
    g_settings.bike.count = kBikeModelCount;
    if (!widget_option_set_by_name(&g_settings.bike, current.c_str())) g_settings.bike.index = 0;
}
