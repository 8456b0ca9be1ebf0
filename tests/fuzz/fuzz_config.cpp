// The configuration reader over any bytes: every setting stays within its
// range and its record's bounds, and what the reader leaves behind is written
// out, read back without a complaint and written the same again.
#include "fuzz_check.h"

#include "engine/settings.h"
#include "engine/vfs.h"
#include "race/app_hooks.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void check_ranges() {
    for (const Setting& s : settings_table()) {
        switch (s.kind) {
        case kSettingInteger: {
            double v = setting_number(&s);
            check(v >= s.min && v <= s.max);
            break;
        }
        case kSettingSlider: {
            const MenuSlider* m = static_cast<const MenuSlider*>(s.record);
            check(std::isfinite(m->value) && m->value >= m->min && m->value <= m->max);
            break;
        }
        case kSettingOption: {
            const MenuOption* o = static_cast<const MenuOption*>(s.record);
            check(o->count > 0 && o->index >= 0 && o->index < o->count);
            break;
        }
        case kSettingText: {
            const MenuTextField* t = static_cast<const MenuTextField*>(s.record);
            check(std::memchr(t->text, 0, size_t(t->capacity) + 1) != nullptr);
            break;
        }
        case kSettingHistory:
        case kSettingTrack:
            check(std::strlen(setting_text(&s)) <= size_t(s.count));
            break;
        case kSettingBinding: {
            const ControlBinding* b = static_cast<const ControlBinding*>(s.record);
            check(b->key_name.empty() || (!b->axis_bound && b->axis_name.empty()));
            check(std::isfinite(b->axis_min) && std::isfinite(b->axis_max));
            check(b->axis == nullptr && b->key_code == 0);
            break;
        }
        }
    }
}

int read(const void* data, size_t size) {
    settings_reset_defaults();
    VfsFile* f = vfs_open_memory(data, size, 0);
    if (!f) __builtin_trap();
    int problems = cfg_read_stream(f);
    vfs_fclose(f);
    return problems;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (app_hooks_reset(), cfg_setup_items_build(), true);
    (void)ready;
    if (size > (1 << 16)) return 0;
    read(data, size);
    check_ranges();
    // A value cut inside its field may end in a carriage return, which the
    // next read strips: the text settles after one more pass.
    const std::string first = cfg_text();
    check(read(first.data(), first.size()) == 0);
    const std::string second = cfg_text();
    if (second == first) return 0;
    check(read(second.data(), second.size()) == 0);
    check(cfg_text() == second);
    return 0;
}
