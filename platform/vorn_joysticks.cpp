// Joysticks, pads and wheels through SDL's joystick system, read by polling: each
// window pump updates SDL's view of the sticks, button changes become events
// stamped at the poll, axes are read as they stand. SDL gives no instance
// names, so the sticks are numbered "Joystick 1", "Joystick 2", ... in the order
// they were found, which is what the joystick aliases point at.
#include "platform/vorn_devices.h"

#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_window_impl.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Joystick {
    VornDevice dev{};
    SDL_Joystick* js = nullptr;  // NULL while unplugged
    SDL_JoystickID instance = -1;
    SDL_JoystickGUID guid{};
    std::vector<uint8_t> buttons;  // states last reported
    char name[VORN_DEVICE_NAME_MAX + 1] = {};
};

Joystick* of(VornDevice* d) { return static_cast<Joystick*>(d->user); }

// The device handle stays open from the roll call to the window's end (so a
// replugged stick is recognised and bound buttons keep coming): nothing to
// acquire on open, nothing to let go on close.
int js_yes(VornDevice*) { return 1; }
void js_nothing(VornDevice*) {}

int32_t js_read(VornDevice* d, int32_t index) {
    Joystick* j = of(d);
    if (!j->js) return 0;
    int32_t v = SDL_JoystickGetAxis(j->js, index);
    return v < -32767 ? -32767 : v;
}

void js_poll(VornDevice* d) {
    Joystick* j = of(d);
    if (!j->js) return;
    for (size_t b = 0; b < j->buttons.size(); b++) {
        uint8_t now = SDL_JoystickGetButton(j->js, int(b)) ? 1 : 0;
        if (now == j->buttons[b]) continue;
        j->buttons[b] = now;
        vorn_event_push_now(d->window, d->id + uint32_t(b), now);
    }
}

void js_destroy(VornDevice* d) {
    Joystick* j = of(d);
    vorn_log("Killing %s\n", d->name);
    if (j->js) SDL_JoystickClose(j->js);
    delete j;
}

// A product name as the log shows it: printable bytes only, bounded.
void product_name(SDL_Joystick* js, char* out, size_t cap) {
    const char* p = SDL_JoystickName(js);
    size_t n = 0;
    for (; p && *p && n + 1 < cap; p++) out[n++] = (static_cast<unsigned char>(*p) < ' ' || *p == 0x7f) ? '?' : *p;
    out[n] = 0;
    if (n == 0) std::snprintf(out, cap, "unnamed");
}

// Counts held within what names can reach, with the log's warning beyond.
int capped(int count, int cap, const char* what) {
    if (count <= cap) return count < 0 ? 0 : count;
    const char* one = std::strcmp(what, "axes") == 0 ? "axis" : "button";
    vorn_log("Wow! This thing has a lot of %s!\nThe first ignored %s is called \"%s %d\"\n", what, one, one, cap);
    return cap;
}

// One stick SDL lists at device index i: opened, named, its axes listed. A
// failure drops only this stick.
void joystick_add(VornWindow* w, int index, int number) {
    SDL_Joystick* js = SDL_JoystickOpen(index);
    char instance[32];
    std::snprintf(instance, sizeof instance, "Joystick %d", number);
    char product[128];
    if (!js) {
        vorn_log("Can't create \"%s\": %.200s\n", instance, SDL_GetError());
        return;
    }
    product_name(js, product, sizeof product);
    vorn_log("%s (%s)\n", instance, product);
    Joystick* j = new (std::nothrow) Joystick;
    if (!j) {
        vorn_log("Out of memory\n");
        SDL_JoystickClose(js);
        return;
    }
    int axes = capped(SDL_JoystickNumAxes(js), VORN_DEVICE_MAX_AXES, "axes");
    int buttons = capped(SDL_JoystickNumButtons(js), VORN_DEVICE_MAX_BUTTONS, "buttons");
    if (axes == 0 && buttons == 0) {
        vorn_log("Ignoring Dunsel device\n");
        SDL_JoystickClose(js);
        delete j;
        return;
    }
    try {
        j->buttons.resize(size_t(buttons));
    } catch (const std::bad_alloc&) {
        vorn_log("Out of memory\n");
        SDL_JoystickClose(js);
        delete j;
        return;
    }
    vorn_log("%d axes, %d keys\n", axes, buttons);
    j->js = js;
    j->instance = SDL_JoystickInstanceID(js);
    j->guid = SDL_JoystickGetGUID(js);
    vorn_device_name_make(w, instance, j->name);
    VornDevice* d = &j->dev;
    vorn_device_init(w, d, j->name, axes, buttons, {js_yes, js_yes, js_nothing, js_read, js_poll, js_destroy}, j);
    for (int b = 0; b < buttons; b++) j->buttons[size_t(b)] = SDL_JoystickGetButton(js, b) ? 1 : 0;
    for (int a = 0; a < axes; a++) {
        char axis[256];
        std::snprintf(axis, sizeof axis, "%.200s axis %d", d->name, a);
        vorn_log("Adding axis \"%s\"\n", axis);
        vorn_axis_names_add(w, axis);
    }
    if (d->id == 0) {
        vorn_log("No device id left for %s\n", d->name);
        js_destroy(d);
        return;
    }
    vorn_device_add(w, d);
}

bool is_joystick(const VornDevice* d) { return d->destroy == js_destroy; }

int joystick_count(VornWindow* w) {
    int n = 0;
    for (VornDevice* d = w->devices; d; d = d->next) n += is_joystick(d);
    return n;
}

bool instance_known(VornWindow* w, SDL_JoystickID id) {
    for (VornDevice* d = w->devices; d; d = d->next)
        if (is_joystick(d) && of(d)->js && of(d)->instance == id) return true;
    return false;
}

// An unplugged stick of this kind (the oldest first) takes the new one back.
Joystick* unplugged_like(VornWindow* w, SDL_JoystickGUID guid) {
    Joystick* found = nullptr;
    for (VornDevice* d = w->devices; d; d = d->next)
        if (is_joystick(d) && !of(d)->js && std::memcmp(&of(d)->guid, &guid, sizeof guid) == 0) found = of(d);
    return found;
}

void joystick_lost(Joystick* j) {
    vorn_log("%s unplugged\n", j->dev.name);
    // Held buttons come up, so no control stays pressed.
    for (size_t b = 0; b < j->buttons.size(); b++)
        if (j->buttons[b]) {
            j->buttons[b] = 0;
            if (j->dev.button_events) vorn_event_push_now(j->dev.window, j->dev.id + uint32_t(b), 0);
        }
    SDL_JoystickClose(j->js);
    j->js = nullptr;
    j->instance = -1;
}

void joystick_back(Joystick* j, int index) {
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (!js) return;
    j->js = js;
    j->instance = SDL_JoystickInstanceID(js);
    for (size_t b = 0; b < j->buttons.size(); b++) j->buttons[b] = SDL_JoystickGetButton(js, int(b)) ? 1 : 0;
    vorn_log("%s plugged in again\n", j->dev.name);
}

}  // namespace

int vorn_di_roll_call(VornWindow* w) {
    if (!w) return 0;
    if (!vorn_option_bool("dinput", 1)) {
        vorn_log("DirectInput disabled\n");
        return 0;
    }
    if (!w->joysticks_started) {
        // The quit signals are ours (vorn_signals); SDL's event system must not take them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            vorn_log("Can't open direct input library\n");
            vorn_log("(%.200s)\n", SDL_GetError());
            return 0;
        }
        w->joysticks_started = true;
        // The sticks are polled at each pump; their events would only pile up.
        SDL_JoystickEventState(SDL_IGNORE);
    }
    vorn_log("DirectInput roll call...\n");
    SDL_JoystickUpdate();
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        if (instance_known(w, SDL_JoystickGetDeviceInstanceID(i))) continue;
        joystick_add(w, i, joystick_count(w) + 1);
    }
    if (!vorn_option_bool("dinputsticksonly", 1)) vorn_mouse_device_add(w);
    vorn_log("End of DirectInput roll call\n");
    static const char* const kAliases[][2] = {
        {"mouse-x", "Mouse.axis[0]"},         {"mouse-y", "Mouse.axis[1]"},
        {"mouse-left", "Mouse.key[0]"},       {"mouse-right", "Mouse.key[1]"},
        {"mouse-middle", "Mouse.key[2]"},     {"joystick-a-x", "Joystick1.axis[0]"},
        {"joystick-a-y", "Joystick1.axis[1]"}, {"joystick-a-1", "Joystick1.key[0]"},
        {"joystick-a-2", "Joystick1.key[1]"}, {"joystick-b-x", "Joystick2.axis[0]"},
        {"joystick-b-y", "Joystick2.axis[1]"}, {"joystick-b-1", "Joystick2.key[0]"},
        {"joystick-b-2", "Joystick2.key[1]"},
    };
    for (const auto& a : kAliases) vorn_alias_add(a[0], a[1]);
    return 1;
}

void vorn_joysticks_pump(VornWindow* w) {
    if (!w || !w->joysticks_started) return;
    SDL_JoystickUpdate();
    for (VornDevice* d = w->devices; d; d = d->next)
        if (is_joystick(d) && of(d)->js && !SDL_JoystickGetAttached(of(d)->js)) joystick_lost(of(d));
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; i++) {
        if (instance_known(w, SDL_JoystickGetDeviceInstanceID(i))) continue;
        if (Joystick* j = unplugged_like(w, SDL_JoystickGetDeviceGUID(i)))
            joystick_back(j, i);
        else
            joystick_add(w, i, joystick_count(w) + 1);
    }
}

void vorn_joysticks_stop(VornWindow* w) {
    if (!w || !w->joysticks_started) return;
    w->joysticks_started = false;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
