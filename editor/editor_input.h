#pragma once
// The editor's input: the key handler's helpers shared with the update and
// the panel.
#include <cstdint>

// When the pointer moved since the last test, finds the panel widget under it.
void edit_hover_test();
// Makes tool the current tool; a change first sets the status "OK" and makes
// an undo push, and takes the old tool's widgets out of the hit list.
void edit_set_tool(int32_t tool);
// The POV-Ray scene export of the p key; does nothing yet.
void edit_pov_export();
