/*
 * Holds the table of control bindings and converts each entry to and from its configuration text.
 * Keys, default keys and labels are parallel arrays indexed by BindingId, so a new binding needs
 * an entry at the same position in each. A reset during static initialisation fills the table
 * before main runs. Parsing stores names and ranges only, leaving key_code 0 and axis null for
 * start-up to resolve.
 */
#include "engine/control_binding.h"

#include "engine/scan.h"
#include "platform/vorn_devices.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

ControlBinding g_bindings[kBindingCount];

const char* const kBindingKeys[kBindingCount] = {
    "throttle_key", "front_brake_key", "rear_brake_key", "left_key",     "right_key",
    "clutch_key",   "upshift_key",     "downshift_key",  "dab_key",      "back_up_key",
    "lean_forward_key", "lean_backward_key", "pause_key", "step_key",    "rewind_key",
    "skip_key",     "prev_key",        "next_key",       "console_key",  "screenshot_key",
};

const char* const kBindingDefaultKeys[kBindingCount] = {
    "x", "c", "v", "left", "right", "z", "up", "down", "right ctrl", "b",
    "n", "m", "pause", ".", "\\", "/", "[", "]", "t", "s",
};

namespace {

constexpr const char* kBindingLabels[kBindingCount] = {
    "Throttle", "Front Brake", "Rear Brake", "Left", "Right", "Clutch", "Upshift", "Downshift",
    "Sit/Dab", "Back up", "Lean Forward", "Lean Backward", "Pause", "Step", "Rewind", "Skip",
    "Previous Bike", "Next Bike", "Chat", "Screenshot",
};

void close_axis(ControlBinding* b) {
    if (b->axis) vorn_axis_close(b->axis);
    b->axis = nullptr;
}

}  // namespace

void bindings_reset_defaults() {
    for (int i = 0; i < kBindingCount; i++) {
        ControlBinding& b = g_bindings[i];
        // Must come before the assignment below, which overwrites the handle and would leave the
        // axis open.
        close_axis(&b);
        b = ControlBinding();
        b.label = kBindingLabels[i];
        b.key_name = kBindingDefaultKeys[i];
    }
}

namespace {

// The built-in keys hold from the program's start, once the bindings above
// are built (same file, so in order).
[[maybe_unused]] const bool g_bindings_built_in = (bindings_reset_defaults(), true);

}  // namespace

int cfg_binding_parse(ControlBinding* b, const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    b->key_name.clear();
    b->key_code = 0;
    b->axis_bound = false;
    b->axis_name.clear();
    close_axis(b);
    b->axis_min = 0;
    b->axis_max = 1;
    float lo = 0, hi = 0;
    const char* close = std::strchr(text, ')');
    // Infinite ends would make every control value NaN: such a text is no axis form.
    if (text[0] == '(' && close && scan_text(text, "(%f,%f", &lo, &hi) == 2 && std::isfinite(lo) &&
        std::isfinite(hi)) {
        b->axis_bound = true;
        // The ends may run downwards: "(0,-1)X" gives axis_min 0, axis_max -1 and the name "X".
        b->axis_min = lo;
        b->axis_max = hi;
        b->axis_name = std::string_view(close + 1).substr(0, kBindingNameChars);
        return 1;
    }
    // The prefix keeps a key name that looks like an axis form a key: "(k)(0,1)x" fails the number
    // scan above and yields the name "(0,1)x".
    if (std::strncmp(text, "(k)", 3) == 0) text += 3;
    b->key_name = std::string_view(text).substr(0, kBindingNameChars);
    return 1;
}

std::string cfg_binding_text(const ControlBinding& b) {
    if (!b.key_name.empty()) return "(k)" + b.key_name;
    if (!b.axis_bound) return "";
    char range[128];
    // The largest float prints as 39 digits, a point and 6 decimals, 47 characters with a sign, so
    // two ends with punctuation take at most 97 of the 128 bytes.
    std::snprintf(range, sizeof range, "(%f,%f)", double(b.axis_min), double(b.axis_max));
    return range + b.axis_name;
}
