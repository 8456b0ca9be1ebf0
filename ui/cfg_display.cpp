/*
 * Moves display choices and bike setups between g_settings and their tables, lists and files.
 * Presets are columns of one table, which is used both to set the settings and to recognise which
 * preset they match. The video-mode option borrows its item texts from g_modes, so that list has
 * to be built before the option can offer display modes. Setup files share one name check, then go
 * through the same line reader as the configuration file.
 */
#include "ui/cfg_display.h"

#include "engine/settings.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"

#include <cstdio>
#include <cstring>
#include <vector>

const char* const kGraphicsPresetNames[kGraphicsPresets] = {"Compatibility", "High FPS", "Normal", "High Detail"};
int g_video_mode_in_use = 0;

namespace {

// One graphics setting across the presets: a slider's values or an option's item texts.
struct GraphicsRow {
    // Each row sets either slider or option and leaves the other null; value belongs to the
    // slider, item to the option.
    MenuSlider* slider;
    MenuOption* option;
    float value[kGraphicsPresets];
    const char* item[kGraphicsPresets];
};

// Columns run in the order of kGraphicsPresetNames. An item text has to equal one of its option's
// items letter for letter, or item_index cannot find it.
const GraphicsRow kGraphics[] = {
    {&g_settings.ground_detail, nullptr, {70, 50, 70, 90}, {}},
    {&g_settings.ground_texture_detail, nullptr, {9, 7, 9, 10}, {}},
    {nullptr, &g_settings.ground_texture_dim, {}, {"64x64", "64x64", "128x128", "256x256"}},
    {nullptr, &g_settings.ground_mipmaps, {}, {"Yes", "Yes", "Yes", "Yes"}},
    {nullptr, &g_settings.texture_compress, {}, {"No", "Yes", "Yes", "No"}},
    {nullptr, &g_settings.render_texture, {}, {"Software", "Hardware/Direct", "Shaders/Direct", "Shaders/Direct"}},
    {nullptr, &g_settings.use_shader, {}, {"Yes", "No", "Yes", "Yes"}},
    {&g_settings.model_detail, nullptr, {50, 25, 50, 75}, {}},
    {&g_settings.model_texture_detail, nullptr, {9, 7, 9, 10}, {}},
    {nullptr, &g_settings.lens_flare, {}, {"Yes", "No", "Yes", "Yes"}},
    {nullptr, &g_settings.reflections, {}, {"Yes", "No", "Yes", "Yes"}},
    {&g_settings.roost_density, nullptr, {1000, 0, 1000, 1000}, {}},
};

int item_index(const MenuOption& o, const char* text) {
    for (int i = 0; i < o.count; i++)
        if (std::strcmp(o.items[i], text) == 0) return i;
    return -1;
}

// Room for the items' texts: "Default Fullscreen", "Windowed" and the modes.
struct VideoModeList {
    // The three lists share one index. The pointers in items lead into the strings of texts, so
    // changing texts means collecting them again.
    std::vector<VideoMode> modes;
    std::vector<std::string> texts;
    std::vector<const char*> items;
};
// Lives as long as the program because the Video Mode option keeps a pointer into items.
VideoModeList g_modes;

constexpr const char kSetupFolder[] = "@setups/";
constexpr size_t kSetupNameChars = 64;

}  // namespace

void cfg_graphics_preset(int column) {
    if (column < 0 || column >= kGraphicsPresets) return;
    for (const GraphicsRow& r : kGraphics) {
        if (r.slider) r.slider->value = r.value[column];
        if (r.option) widget_option_set_by_name(r.option, r.item[column]);
    }
}

void cfg_graphics_presets_apply() { cfg_graphics_preset(0); }

int cfg_graphics_preset_match() {
    int found = -1;
    for (int c = 0; c < kGraphicsPresets; c++) {
        bool all = true;
        for (const GraphicsRow& r : kGraphics) {
            // Exact comparison works because the table holds whole numbers, which float and double
            // both represent without rounding.
            if (r.slider && r.slider->value != double(r.value[c])) all = false;
            if (r.option && r.option->index != item_index(*r.option, r.item[c])) all = false;
        }
        if (all) found = c;
    }
    return found;
}

std::string cfg_graphics_preset_label() {
    const int c = cfg_graphics_preset_match();
    return std::string("Current Settings: ") + (c < 0 ? "Custom" : kGraphicsPresetNames[c]);
}

void cfg_video_modes_build_from(const VornMode* modes) {
    // Copied before the lists change: after an earlier build the option's items point into the
    // very texts replaced below.
    const std::string current = widget_option_text(&g_settings.video_mode);
    VideoModeList& l = g_modes;
    // The two fixed items get 0 x 0 entries so that modes stays in step with texts.
    l.modes = {{0, 0}, {0, 0}};
    l.texts = {"Default Fullscreen", "Windowed"};
    for (int i = 0; modes && (modes[i].width || modes[i].height || modes[i].bpp); i++) {
        // With 800x600 at 32 bits listed first, a later 800x600 at 16 bits is dropped instead of
        // showing the same text twice.
        if (modes[i].bpp != modes[0].bpp) continue;
        char text[24];
        std::snprintf(text, sizeof text, "%dx%d", int(modes[i].width), int(modes[i].height));
        l.modes.push_back({modes[i].width, modes[i].height});
        l.texts.emplace_back(text);
    }
    // Pointers are taken only once texts is complete. Adding a text can move the strings, and
    // pointers taken earlier would dangle.
    l.items.clear();
    for (const std::string& t : l.texts) l.items.push_back(t.c_str());
    MenuOption& o = g_settings.video_mode;
    o.items = l.items.data();
    o.count = int32_t(l.items.size());
    // Set before the search by name, since the old index may lie beyond the new list.
    o.index = 0;
    widget_option_set_by_name(&o, current.c_str());
}

void cfg_video_modes_build() { cfg_video_modes_build_from(vorn_modes_list()); }

VideoMode cfg_video_mode(int index) {
    if (index < 0 || size_t(index) >= g_modes.modes.size()) return {0, 0};
    return g_modes.modes[size_t(index)];
}

bool cfg_setup_file_path(const char* name, std::string* path) {
    if (!name || !name[0] || name[0] == '.' || std::strlen(name) > kSetupNameChars) return false;
    // The cast keeps bytes above 127 from turning negative where char is signed, so names with
    // UTF-8 letters are accepted and not taken for control characters.
    for (const char* c = name; *c; c++)
        if (*c == '/' || *c == '\\' || *c == ':' || static_cast<unsigned char>(*c) < 32 || *c == 127) return false;
    *path = std::string(kSetupFolder) + name;
    return true;
}

int cfg_setup_save(const char* name) {
    std::string path;
    if (!cfg_setup_file_path(name, &path)) return 0;
    VfsFile* f = vfs_fopen_replace(path.c_str());
    if (!f) return 0;
    if (!cfg_setup_write(f)) {
        vfs_fclose(f);  // the temporary goes, the old file stays
        return 0;
    }
    // Success depends on the replacing close as well as on the writing, so a failure at this last
    // step also returns 0.
    return vfs_fclose_replace(f) != 0;
}

int cfg_setup_load(const char* name) {
    std::string path;
    if (!cfg_setup_file_path(name, &path)) return -1;
    VfsFile* f = vfs_fopen(path.c_str(), "rb");
    if (!f) return -1;
    // The 1 limits the file to bike setup keys, so a setup cannot change display or other
    // settings. The path serves as the file's name in warnings.
    const int problems = cfg_read_lines(f, path.c_str(), 1);
    vfs_fclose(f);
    return problems;
}
