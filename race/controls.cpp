/*
 * Connects control bindings to keys and axes, scales raw axis readings, and captures a new binding
 * from the player's input. A capture opens the available axes, then ends through bind_capture_key
 * or bind_capture_axes, whichever gets a usable input first. Its state is the shared
 * g_bind_capture, so one capture runs at a time. Axis handles belong either to a binding or to the
 * capture's watched list.
 */
#include "race/controls.h"

#include "engine/render_options.h"
#include "platform/vorn_devices.h"
#include "platform/vorn_error.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_log.h"
#include "race/app_main.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

BindCapture g_bind_capture;

namespace {

// Nulls the caller's slot as well, so closing the same slot again does nothing.
void close_axis(VornAxis** a) {
    if (*a) vorn_axis_close(*a);
    *a = nullptr;
}

}  // namespace

// Entries point at the bindings themselves, so a rebind needs no change here. Opposed bindings
// share a control with opposite signs, as left (+1) and right (-1) do for steering.
const ControlTableEntry kControlTableTemplate[kControlEntries] = {
    {&g_bindings[kBindLeft], kCtlSteer, +1, 0},
    {&g_bindings[kBindRight], kCtlSteer, -1, 0},
    {&g_bindings[kBindThrottle], kCtlThrottle, +1, 0},
    {&g_bindings[kBindFrontBrake], kCtlFrontBrake, +1, 0},
    {&g_bindings[kBindRearBrake], kCtlRearBrake, +1, 0},
    {&g_bindings[kBindUpshift], kCtlShift, +1, 0},
    {&g_bindings[kBindDownshift], kCtlShift, -1, 0},
    {&g_bindings[kBindClutch], kCtlClutch, +1, 0},
    {&g_bindings[kBindDab], kCtlSitDab, +1, 0},
    {&g_bindings[kBindBackUp], kCtlBackUp, +1, 0},
    {&g_bindings[kBindLeanForward], kCtlLean, -1, 0},
    {&g_bindings[kBindLeanBackward], kCtlLean, +1, 0},
};

// Can be run again at any time, since old handles are closed first. A key name takes precedence
// over an axis, and a name without a code leaves key_code at 0.
void bindings_resolve(VornWindow* w) {
    for (ControlBinding& b : g_bindings) {
        b.key_code = 0;
        close_axis(&b.axis);
        if (!b.key_name.empty()) {
            uint32_t code = 0;
            if (vorn_key_code(w, &code, b.key_name.c_str())) b.key_code = code;
        } else if (b.axis_bound) {
            b.axis = vorn_axis_open(w, b.axis_name.c_str());
        }
    }
}

void bindings_release_axes() {
    for (ControlBinding& b : g_bindings) close_axis(&b.axis);
}

float binding_axis_value(const ControlBinding& b, int32_t raw) {
    float range = b.axis_max - b.axis_min;
    float v = float(raw) / 32768.0f;
    // A range of two equal ends (only a hand-edited file has one) is a switch at that point.
    if (range == 0) return v > b.axis_min ? 1.0f : 0.0f;
    // Negative ranges work too, because both signs cancel: with -0.0625 to -0.9375, raw -16384 is
    // -0.5 and gives -0.4375 / -0.875 = 0.5. Readings short of axis_min give 0.
    return std::clamp((v - b.axis_min) / range, 0.0f, 1.0f);
}

void bind_capture_start(VornWindow* w, ControlBinding* b, int debug) {
    if (g_bind_capture.binding) bind_capture_end(0);
    try {
        g_bind_capture.binding = b;
        if (debug) vorn_log("Watching pots\n");
        const char* const* names = vorn_axis_names(w);
        for (int i = 0; names && names[i]; i++) {
            VornAxis* a = vorn_axis_open(w, names[i]);
            // An axis already past half deflection, such as a pedal resting at one end, would win
            // the capture at once in bind_capture_axes, so it is not watched.
            if (a && std::abs(vorn_axis_read(a)) > 16384) {
                vorn_axis_close(a);
                a = nullptr;
                if (debug) vorn_log("\t%s Ignored (not centered)\n", names[i]);
            } else if (debug) {
                vorn_log("\t%s %s\n", names[i], a ? "Ok" : "Failed");
            }
            // Axes that are ignored or failed to open are still added, as null, to keep both lists
            // on the same index.
            g_bind_capture.names.push_back(names[i]);
            g_bind_capture.watched.push_back(a);
        }
    } catch (const std::bad_alloc&) {
        vorn_fatal("Out of virtual memory");
    }
}

void menu_bind_watch_axes(ControlBinding* b) { bind_capture_start(g_app_window, b, g_render.debug_level); }

// Leaves the binding's own fields untouched, so ending early keeps the old binding.
void bind_capture_end(int debug) {
    for (VornAxis*& a : g_bind_capture.watched) close_axis(&a);
    g_bind_capture.watched.clear();
    g_bind_capture.names.clear();
    g_bind_capture.binding = nullptr;
    if (debug) vorn_log("Done watching pots\n");
}

// Returns 1 when a capture was running and used up the key, 0 when there was none. Escape cancels
// and cannot be bound this way.
int bind_capture_key(VornWindow* w, uint32_t code, int debug) {
    ControlBinding* b = g_bind_capture.binding;
    if (!b) return 0;
    if (code != g_menu_keys.esc) {
        const char* name = vorn_key_name(w, code);
        if (!name) return 1;  // no name to store: keep waiting
        b->key_name = name;
        b->key_code = code;
        b->axis_bound = false;
        b->axis_name.clear();
        close_axis(&b->axis);
    }
    bind_capture_end(debug);
    return 1;
}

// Meant to be called repeatedly during a capture: it takes the axis deflected furthest in either
// direction, and keeps waiting until that exceeds half.
void bind_capture_axes(int debug) {
    ControlBinding* b = g_bind_capture.binding;
    if (!b) return;
    int best = -1;
    float best_v = 0;
    for (size_t i = 0; i < g_bind_capture.watched.size(); i++) {
        VornAxis* a = g_bind_capture.watched[i];
        if (!a) continue;
        float v = float(vorn_axis_read(a)) / 32768.0f;
        if (best < 0 || std::fabs(v) > std::fabs(best_v)) {
            best = int(i);
            best_v = v;
        }
    }
    if (best < 0 || std::fabs(best_v) <= 0.5f) return;
    VornAxis* a = g_bind_capture.watched[size_t(best)];
    // The handle passes to the binding; left in the list, it would be closed by bind_capture_end.
    g_bind_capture.watched[size_t(best)] = nullptr;
    b->key_name.clear();
    b->key_code = 0;
    close_axis(&b->axis);
    b->axis = a;
    b->axis_bound = true;
    const auto& names = g_bind_capture.names;
    // The name has to be taken before bind_capture_end clears the list.
    b->axis_name = size_t(best) < names.size() && names[size_t(best)] ? names[size_t(best)] : "";
    // The direction pushed selects which half of the axis counts. A push to -0.7 stores -0.0625 to
    // -0.9375, which binding_axis_value reads as about 0.73, while positive readings give 0.
    b->axis_min = best_v >= 0 ? 0.0625f : -0.0625f;
    b->axis_max = best_v >= 0 ? 0.9375f : -0.9375f;
    bind_capture_end(debug);
}
