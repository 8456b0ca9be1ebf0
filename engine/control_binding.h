#pragma once
// The twenty user-assignable bindings of keys, buttons and joystick axes to the
// rider's controls and to a few actions. Each binding is a setting (saved in
// "@config" in its text form) and a row of the controls menu; the main loop
// evaluates them every tick.
#include "engine/widget.h"

#include <cstdint>
#include <string>

struct VornAxis;

struct ControlBinding {
    const char* label = nullptr;  // the controls menu's row label (static text)
    std::string key_name;         // as the toolkit names the key; empty: no key
    uint32_t key_code = 0;        // resolved from key_name; 0: none (also for a name the toolkit does not know)
    bool axis_bound = false;      // an axis is bound (never together with a key name)
    std::string axis_name;        // the bound axis; may be empty (a name no axis has)
    VornAxis* axis = nullptr;     // the open axis of axis_name, owned by the binding
    float axis_min = 0;           // axis position (raw / 32768) giving control value 0
    float axis_max = 1;           // axis position giving control value 1
    WidgetRect rect = {-1, -1, -1, -1};  // the row as last drawn, for pointer hits
};

// In configuration-file order, which is also the row order of the controls menu.
enum BindingId {
    kBindThrottle, kBindFrontBrake, kBindRearBrake, kBindLeft, kBindRight, kBindClutch,
    kBindUpshift, kBindDownshift, kBindDab, kBindBackUp, kBindLeanForward, kBindLeanBackward,
    kBindPause, kBindStep, kBindRewind, kBindSkip, kBindPrev, kBindNext, kBindConsole, kBindScreenshot,
    kBindingCount
};

extern ControlBinding g_bindings[kBindingCount];

// The configuration key of each binding ("throttle_key" ...).
extern const char* const kBindingKeys[kBindingCount];
// The built-in key name of each binding ("x" ...).
extern const char* const kBindingDefaultKeys[kBindingCount];

// Every binding back to its built-in key: no axis (an open handle is closed),
// no resolved code.
void bindings_reset_defaults();

// Longest key or axis name kept (the toolkit's names are far shorter); the
// written line stays within a configuration line.
constexpr size_t kBindingNameChars = 512;

// Sets a binding from its configuration text: "(min,max)name" with two finite
// numbers binds the axis name (the text after the first ")", perhaps empty);
// anything else is a key name, without a leading "(k)". Leading blanks are
// skipped; a name is cut to kBindingNameChars. The resolved code and any open
// axis are dropped (start-up resolves them). Always 1.
int cfg_binding_parse(ControlBinding* b, const char* text);
// The configuration text of a binding: "(k)name", "(%f,%f)name", or "" for a
// binding with neither a key nor an axis (which the file leaves out).
std::string cfg_binding_text(const ControlBinding& b);
// Neither a key nor an axis: the binding shows "None" and never fires.
inline bool binding_is_none(const ControlBinding& b) { return b.key_name.empty() && !b.axis_bound; }
