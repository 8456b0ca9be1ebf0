/*
 * Picks a binding's row text by testing capture first, then key, then axis, so a binding with both
 * a key and an axis shows its key.
 */
#include "ui/menu_bindings.h"

#include "engine/control_binding.h"

#include <cstdio>

std::string menu_binding_text(const ControlBinding& b, bool capturing) {
    if (capturing) return "<<PRESS A KEY>>";
    char text[1100];
    if (!b.key_name.empty()) {
        std::snprintf(text, sizeof text, "%.1023s", b.key_name.c_str());
    } else if (b.axis_bound) {
        std::snprintf(text, sizeof text, "%.1000s %s", b.axis_name.c_str(),
                      b.axis_max < 0 ? "(Negative)" : "(Positive)");
    } else {
        return "None";
    }
    return text;
}
