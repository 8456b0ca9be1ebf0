#pragma once
// Key and axis bindings as the main loop uses them: the twenty bindings with
// their built-in keys, the control table that maps twelve of them onto the
// rider's nine controls, the capture of a new key or axis, and the twelve
// fixed menu keys. The settings layer reads and writes the bindings by name.
#include "engine/menu_keys.h"

#include <cstdint>
#include <string>
#include <vector>

struct VornWindow;
struct VornAxis;

struct ControlBinding {
    const char* label;
    std::string key_name;   // empty: no key
    uint32_t key_code = 0;  // 0: none (also for a key name the toolkit does not know)
    std::string axis_name;  // empty: no axis
    VornAxis* axis = nullptr;
    float axis_min = 0;     // axis position giving 0
    float axis_max = 1;     // axis position giving 1
    int rect[4] = {};       // row rectangle in window pixels, for pointer hits
};

enum BindingId {
    kBindThrottle, kBindFrontBrake, kBindRearBrake, kBindLeft, kBindRight, kBindClutch,
    kBindUpshift, kBindDownshift, kBindDab, kBindBackUp, kBindLeanForward, kBindLeanBackward,
    kBindPause, kBindStep, kBindRewind, kBindSkip, kBindPrev, kBindNext, kBindConsole, kBindScreenshot,
    kBindingCount
};

extern ControlBinding g_bindings[kBindingCount];

// The rider's nine controls, in ControlInput order.
enum ControlSlot {
    kCtlSteer, kCtlThrottle, kCtlFrontBrake, kCtlRearBrake, kCtlShift, kCtlClutch, kCtlSitDab, kCtlBackUp, kCtlLean,
    kControlSlots
};

struct ControlTableEntry {
    ControlBinding* binding;
    int slot;     // ControlSlot
    float scale;  // +1 or -1
    float value;  // 0..1
};

constexpr int kControlEntries = 12;
extern const ControlTableEntry kControlTableTemplate[kControlEntries];

// Every binding back to its built-in key (no axis, no handle).
void bindings_reset_defaults();
// Key names to event codes, axis names to open handles (start-up).
void bindings_resolve(VornWindow* w);
// Closes every binding's axis handle (shutdown).
void bindings_release_axes();

// Control value of an axis position (raw / 32768) over a binding's range.
float binding_axis_value(const ControlBinding& b, int32_t raw);

// A running capture of a new key or axis for one binding.
struct BindCapture {
    ControlBinding* binding = nullptr;  // NULL: no capture running
    std::vector<const char*> names;     // every axis the toolkit lists
    std::vector<VornAxis*> watched;     // one per name; NULL for axes not watched
};

extern BindCapture g_bind_capture;

// A pressed event during a capture: Esc cancels, a named key becomes the
// binding's key, a key without a name is ignored. Returns 1 when the capture
// took the event (always, while one runs).
int bind_capture_key(VornWindow* w, uint32_t code, int debug);
// After a tick's events: the watched axis moved furthest past half way is bound.
void bind_capture_axes(int debug);
// Closes the watched axes and ends the capture.
void bind_capture_end(int debug);

