#pragma once
// Key and axis bindings as the main loop uses them: the control table that
// maps twelve of the twenty bindings (engine/control_binding.h) onto the
// rider's nine controls, the resolution of key names and axes, the capture of
// a new key or axis, and the twelve fixed menu keys.
#include "engine/control_binding.h"
#include "engine/menu_keys.h"

#include <cstdint>
#include <string>
#include <vector>

struct VornWindow;
struct VornAxis;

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

// Starts a capture for a binding (ending one that runs): every axis the
// toolkit lists is opened and watched, except one held off centre (beyond half
// way) now. Logs what it watches with debug level 1 or more.
void bind_capture_start(VornWindow* w, ControlBinding* b, int debug);
// The controls menu's entry: a capture on the program's window.
void menu_bind_watch_axes(ControlBinding* b);

// A pressed event during a capture: Esc cancels, a named key becomes the
// binding's key, a key without a name is ignored. Returns 1 when the capture
// took the event (always, while one runs).
int bind_capture_key(VornWindow* w, uint32_t code, int debug);
// After a tick's events: the watched axis moved furthest past half way is bound.
void bind_capture_axes(int debug);
// Closes the watched axes and ends the capture.
void bind_capture_end(int debug);

