/*
 * Moves the bike part of the settings to and from text and ties the graphics options to the
 * texture variants found for them. A key and its value go through cfg_setup_apply, which finds the
 * row, stores the value and then refreshes what depends on it. The rows with the same flag are
 * written back as "key=value" lines. g_lists holds the arrays behind four options of g_settings,
 * so a list has to be built before cfg_setting_texture can return a path from it.
 */
#include "ui/cfg_setup.h"

#include "bike/bike_table.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/vfs.h"
#include "platform/vorn_array.h"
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

// The graphics prefix of each Bike item, in item order (the models of the
// same maker and era share their paint).
constexpr const char* kBikePrefixes[kBikeModelCount] = {
    "450sxfv2013-", "crf450v2013-", "kx450f-",      "rmz450-",      "yz450f-",      "350sxfv2013-", "450sxf-",
    "crf450-",      "kx450f-",      "rmz450-",      "yz450f-",      "350sxf-",      "250sx-",       "cr250-",
    "kx250-",       "rm250-",       "yz250-",       "250sxfv2013-", "crf250v2010-", "kx250fv2013-", "rmz250v2010-",
    "yz250fv2010-", "250sxf-",      "crf250-",      "kx250f-",      "rmz250-",      "yz250f-",      "crf250-",
    "kx250f-",      "rmz250-",      "yz250f-",      "crf250-",      "kx250f-",      "rmz250-",      "yz250f-",
    "yz250f_se-",   "125sx-",       "cr125-",       "kx125-",       "rm125-",       "yz125-",       "cr125-",
    "kx125-",       "rm125-",       "yz125-",
};

// Only an exact match is replaced: "crf250" gives "crf250(2008)", while other names come back as
// the same pointer.
const char* current_bike_name(const char* value) {
    for (const auto& pair : kLegacyBikes)
        if (std::strcmp(value, pair[0]) == 0) return pair[1];
    return value;
}

// One graphics slot's variants: the paths (NULL first, the built-in texture)
// and the labels the option shows.
struct TextureList {
    MenuOption* option;
    const char* key;
    // Entry i of labels belongs to entry i of paths. The option points straight into labels, so
    // the arrays must outlive it.
    DynArray paths{}, labels{};
};

// The build functions pick entries by position (2 is the bike, 3 the wheels), so the order
// matters.
TextureList g_lists[] = {
    {&g_settings.rider_texture, "rider_texture"},
    {&g_settings.head_texture, "head_texture"},
    {&g_settings.bike_texture, "bike_texture"},
    {&g_settings.wheel_texture, "wheel_texture"},
};

void list_build(TextureList* l, const char* prefix) {
    tex_list_variants(&l->paths, &l->labels, prefix);
    l->option->items = static_cast<const char* const*>(l->labels.data);
    l->option->count = l->labels.count;
    // A choice that still fits is kept: with 3 labels, index 2 stays and index 5 becomes 0.
    if (l->option->index >= l->option->count || l->option->index < 0) l->option->index = 0;
}

}  // namespace

const char* cfg_bike_texture_prefix(int bike_index) {
    return bike_index >= 0 && bike_index < kBikeModelCount ? kBikePrefixes[bike_index] : nullptr;
}

void cfg_bike_graphics_rebuild() {
    list_build(&g_lists[2], cfg_bike_texture_prefix(g_settings.bike.index));
    // list_build keeps an index that is in range, but here the same number would pick another
    // model's paint.
    g_settings.bike_texture.index = 0;
}

void cfg_texture_lists_build() {
    list_build(&g_lists[0], "rider_body-");
    list_build(&g_lists[1], "rider_head-");
    list_build(&g_lists[3], "wheels-");
    cfg_bike_graphics_rebuild();
}

const char* cfg_setting_texture(const char* key) {
    for (TextureList& l : g_lists) {
        if (!key || std::strcmp(key, l.key) != 0) continue;
        if (!l.paths.data || l.option->index < 0 || l.option->index >= l.paths.count) return nullptr;
        return *static_cast<const char* const*>(vorn_array_at(&l.paths, l.option->index));
    }
    return nullptr;
}

int cfg_setup_apply(const char* key, const char* value, const Setting** row) {
    const Setting* s = setting_find(key);
    // Set before the flag test, so the caller gets the row even when the result is -1.
    if (row) *row = s;
    if (!s || !(s->flags & kSettingSetupKey)) return -1;
    if (s->record == &g_settings.bike) {
        // The bike must be stored first, because the rebuild takes its prefix from the new index.
        int taken = setting_set_text(s, current_bike_name(value));
        // The graphics choices belong to the bike: a choice made for another
        // model must not stick.
        cfg_bike_graphics_rebuild();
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

int cfg_setup_write(VfsFile* f) {
    const std::string text = cfg_setup_text();
    return f && vfs_write(f, text.data(), text.size()) == text.size();
}

void cfg_setup_items_build() {
    // Static because the option keeps this pointer after the call returns.
    static const char* names[kBikeModelCount];
    for (int i = 0; i < kBikeModelCount; i++) names[i] = g_bike_models[i]->model_name;
    // Copied before the items are swapped, so that the choice can be found again by name; its
    // index may differ in the new list.
    std::string current = widget_option_text(&g_settings.bike);
    g_settings.bike.items = names;
    g_settings.bike.count = kBikeModelCount;
    if (!widget_option_set_by_name(&g_settings.bike, current.c_str())) g_settings.bike.index = 0;
}
