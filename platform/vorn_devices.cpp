#include "platform/vorn_devices.h"

#include "platform/vorn_keys.h"
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_window_impl.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

VornDevice* find_device(VornWindow* w, const char* name) {
    for (VornDevice* d = w ? w->devices : nullptr; d; d = d->next)
        if (d->name && std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}

bool id_used(VornWindow* w, uint32_t id) {
    for (VornDevice* d = w ? w->devices : nullptr; d; d = d->next)
        if (d->id == id) return true;
    return false;
}

// The cursor device: the pointer position in the window, nothing to acquire.
int cursor_yes(VornDevice*) { return 1; }
void cursor_nothing(VornDevice*) {}
int32_t cursor_read(VornDevice* d, int32_t index) {
    const VornSdlInput& in = d->window->input;
    return index == 0 ? in.cursor_x : in.cursor_y;
}
void cursor_destroy(VornDevice* d) { delete d; }

}  // namespace

uint32_t vorn_device_id(VornWindow* w, const char* name) {
    if (!name) return 0;
    int32_t even = 0, odd = 0;
    for (size_t i = 0; name[i]; i++) {
        int32_t b = static_cast<signed char>(name[i]);
        if (i % 2 == 0)
            even += b;
        else
            odd += b;
    }
    // Masked rather than taken modulo: a negative hash would set bit 31, the
    // release flag of the event queue.
    uint32_t candidate = (uint32_t(even + 256 * odd) & 0x7fff) << 16;
    for (int tries = 0; tries < 65535; tries++) {
        if (candidate != 0 && !id_used(w, candidate)) return candidate;
        candidate = (candidate + 0x10000) & 0x7fff0000u;
    }
    return 0;
}

int vorn_device_add(VornWindow* w, VornDevice* device) {
    if (!w || !device) return 0;
    device->window = w;
    device->next = w->devices;
    w->devices = device;
    return 1;
}

VornDevice* vorn_device_list_head(VornWindow* w) { return w ? w->devices : nullptr; }

void vorn_devices_poll(VornDevice* first) {
    for (VornDevice* d = first; d; d = d->next)
        if (d->button_events && d->poll) d->poll(d);
}

void vorn_devices_close(VornWindow* w) {
    if (!w) return;
    VornDevice* d = w->devices;
    w->devices = nullptr;
    while (d) {
        VornDevice* next = d->next;
        if (d->open_count > 0) {
            d->open_count = 0;
            if (d->close) d->close(d);
        }
        if (d->destroy) d->destroy(d);
        d = next;
    }
}

VornAxis* vorn_axis_open(VornWindow* w, const char* name) {
    if (!w || !name) return nullptr;
    name = vorn_alias_resolve(name);
    char device_name[64];
    int index = -1;
    if (std::sscanf(name, "%63[^.].axis[%d]", device_name, &index) != 2 &&
        std::sscanf(name, "%63s axis %d", device_name, &index) != 2)
        return nullptr;
    if (index < 0) return nullptr;
    VornDevice* d = find_device(w, device_name);
    if (!d || d->axis_count <= index) return nullptr;
    VornAxis* axis = new (std::nothrow) VornAxis{d, index};
    if (!axis) return nullptr;
    if (d->open_count <= 0) {
        if (d->open && !d->open(d)) {
            delete axis;
            return nullptr;
        }
        d->open_count = 1;
    } else {
        d->open_count++;
    }
    return axis;
}

int32_t vorn_axis_read(const VornAxis* axis) {
    if (!axis || !axis->device->read_axis) return 0;
    return axis->device->read_axis(axis->device, axis->index);
}

void vorn_axis_close(VornAxis* axis) {
    if (!axis) return;
    VornDevice* d = axis->device;
    if (--d->open_count <= 0) {
        if (d->close) d->close(d);
        d->open_count = 0;
    }
    delete axis;
}

const char* const* vorn_axis_names(VornWindow* w) { return w ? w->axis_names.data() : nullptr; }

int vorn_axis_names_add(VornWindow* w, const char* name) {
    if (!w || !name) return 0;
    const char* stored = vorn_intern(name);
    if (!stored) return 0;
    for (const char* n : w->axis_names)
        if (n == stored) return 1;
    try {
        w->axis_names.back() = stored;
        w->axis_names.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        w->axis_names.back() = nullptr;
        return 0;
    }
    return 1;
}

int vorn_cursor_device_add(VornWindow* w) {
    if (!w) return 0;
    VornDevice* d = new (std::nothrow) VornDevice{};
    if (!d) return 0;
    d->name = "cursor";
    d->id = vorn_device_id(w, d->name);
    d->axis_count = 2;
    d->enable_buttons = cursor_yes;
    d->open = cursor_yes;
    d->close = cursor_nothing;
    d->read_axis = cursor_read;
    d->poll = cursor_nothing;
    d->destroy = cursor_destroy;
    vorn_device_add(w, d);
    vorn_alias_add("cursor-x", "cursor.axis[0]");
    vorn_alias_add("cursor-y", "cursor.axis[1]");
    return 1;
}

int vorn_di_roll_call(VornWindow*) {
    if (!vorn_option_bool("dinput", 1)) {
        vorn_log("DirectInput disabled\n");
        return 0;
    }
    vorn_log("Joysticks not available yet\n");
    return 0;
}
