// Bike setup files over any bytes: only setup keys change, every setting
// stays in range, every value pushed into a bike is finite, and the lines
// written afterwards read back without a complaint. The same bytes as a setup
// name either stay a plain name inside the setups folder or are refused.
#include "fuzz_check.h"

#include "engine/settings.h"
#include "engine/vfs.h"
#include "race/app_hooks.h"
#include "ui/cfg_display.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int read(const void* data, size_t size) {
    VfsFile* f = vfs_open_memory(data, size, 0);
    if (!f) __builtin_trap();
    int problems = cfg_read_lines(f, "@setups/fuzz", 1);
    vfs_fclose(f);
    return problems;
}

void check_setup() {
    for (const Setting& s : settings_table()) {
        if (s.kind == kSettingSlider) {
            const MenuSlider* m = static_cast<const MenuSlider*>(s.record);
            check(std::isfinite(m->value) && m->value >= m->min && m->value <= m->max);
        }
        if (s.kind == kSettingOption) {
            const MenuOption* o = static_cast<const MenuOption*>(s.record);
            check(o->count > 0 && o->index >= 0 && o->index < o->count);
        }
    }
    SetupCall calls[kSetupCalls];
    cfg_bike_setup_calls(calls);
    for (const SetupCall& c : calls)
        for (int i = 0; i < c.argc; i++) check(std::isfinite(c.args[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (app_hooks_reset(), g_app_hooks.handling_preset_apply = cfg_handling_preset_apply,
                               cfg_setup_items_build(), true);
    (void)ready;
    if (size > (1 << 16)) return 0;
    settings_reset_defaults();
    // Every line from the video mode on: no setup key among them (a value
    // cannot hold a line feed, so the match is that line's own).
    const auto rest = [] {
        const std::string t = cfg_text();
        return t.substr(t.find("\nvideo_mode="));
    };
    const std::string others = rest();
    read(data, size);
    check_setup();
    check(rest() == others);  // nothing but setup keys moved
    const std::string first = cfg_setup_text();
    check(read(first.data(), first.size()) == 0);
    const std::string second = cfg_setup_text();
    if (second != first) {
        check(read(second.data(), second.size()) == 0);
        check(cfg_setup_text() == second);
    }

    std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::string path;
    if (cfg_setup_file_path(name.c_str(), &path)) {
        check(path.rfind("@setups/", 0) == 0);
        const std::string rest = path.substr(8);
        check(!rest.empty() && rest[0] != '.' && rest.find('/') == std::string::npos);
    }
    return 0;
}
