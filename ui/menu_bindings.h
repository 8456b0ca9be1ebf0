#pragma once
// What a row of the controls menu shows for a binding.
#include <string>

struct ControlBinding;

// The value part of a binding's row: "<<PRESS A KEY>>" while it is being
// captured, else its key name, else its axis name with "(Negative)" or
// "(Positive)" by the direction of its range, else "None".
std::string menu_binding_text(const ControlBinding& b, bool capturing);
