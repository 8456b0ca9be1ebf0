/*
 * Keeps a window's input devices on a linked list and opens, reads and closes their axes by name.
 * vorn_device_init fills a record and picks an id unused on the list; vorn_device_add then links
 * it, so each device should be added before the next is initialised. Axis handles share their
 * device's open_count: the first handle runs the open operation, the last one runs close. Polling
 * turns button changes into events on the window's queue, while the cursor and mouse axes read the
 * window's input state directly.
 */
#include "platform/vorn_devices.h"

#include "platform/vorn_events.h"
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

// The relative mouse: motion summed by the window's event translation, handed
// out and cleared by each read; its buttons polled from the held state.
struct MouseDevice {
    VornDevice dev;
    uint8_t last_buttons;
};
// Handles on one axis share a single sum, so whoever reads first takes the motion: with rel_x at
// 7, the first read returns 7 and the next returns 0.
int32_t mouse_read(VornDevice* d, int32_t index) {
    VornSdlInput& in = d->window->input;
    int32_t& sum = index == 0 ? in.rel_x : in.rel_y;
    int32_t v = sum;
    sum = 0;
    return v;
}
void mouse_poll(VornDevice* d) {
    MouseDevice* m = static_cast<MouseDevice*>(d->user);
    uint8_t now = d->window->input.mouse_buttons;
    for (int b = 0; b < 3; b++) {
        uint8_t bit = uint8_t(1 << b);
        // XOR leaves the bits that changed since the last poll. From 001 to 100, bits 0 and 2
        // differ, so id + 0 is released and id + 2 pressed.
        if ((now ^ m->last_buttons) & bit) vorn_event_push_now(d->window, d->id + uint32_t(b), (now & bit) ? 1 : 0);
    }
    m->last_buttons = now;
}
void mouse_destroy(VornDevice* d) {
    vorn_log("Killing %s\n", d->name);
    // The record is embedded in the MouseDevice, so the whole allocation is freed through user and
    // not through d.
    delete static_cast<MouseDevice*>(d->user);
}

// Blanks and "." would end the device part early in the axis formats. Bytes above 0x7f pass, so
// UTF-8 names survive.
bool name_byte_kept(unsigned char c) { return c > ' ' && c != '.' && c != 0x7f; }

}  // namespace

// "Mouse" sums to 295 at even and 226 at odd positions; 295 + 256 * 226 = 58151, masked to 0x6327,
// gives 0x63270000. The low 16 bits stay clear for the button index.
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
    // Linear probing in steps of one id, wrapping within bits 16 to 30. Zero is skipped because it
    // means that no id was found.
    for (int tries = 0; tries < 65535; tries++) {
        if (candidate != 0 && !id_used(w, candidate)) return candidate;
        candidate = (candidate + 0x10000) & 0x7fff0000u;
    }
    return 0;
}

void vorn_device_init(VornWindow* w, VornDevice* d, const char* name, int32_t axes, int32_t buttons,
                      const VornDeviceOps& ops, void* user) {
    d->name = name;
    d->id = vorn_device_id(w, name);
    d->axis_count = axes;
    d->button_count = buttons;
    d->enable_buttons = ops.enable_buttons;
    d->open = ops.open;
    d->close = ops.close;
    d->read_axis = ops.read_axis;
    d->poll = ops.poll;
    d->destroy = ops.destroy;
    d->user = user;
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
        // destroy may free the record, so the link is read first. Axis handles hold plain device
        // pointers and must not be used after this.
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
    // "Mouse.axis[1]" matches the first format. "Mouse axis 1" has no ".", so only the name
    // converts there and the second format overwrites the buffer.
    if (std::sscanf(name, "%63[^.].axis[%d]", device_name, &index) != 2 &&
        std::sscanf(name, "%63s axis %d", device_name, &index) != 2)
        return nullptr;
    if (index < 0) return nullptr;
    VornDevice* d = find_device(w, device_name);
    if (!d || d->axis_count <= index) return nullptr;
    // Allocated before the device is opened, so running out of memory never leaves a device open
    // without a handle.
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
    // Comparing pointers is enough only because interning gives equal texts one address.
    for (const char* n : w->axis_names)
        if (n == stored) return 1;
    try {
        // The new name takes the place of the terminator, and a new terminator follows. If growing
        // fails, the old one is restored. Growth can move the array, so a pointer from
        // vorn_axis_names may not outlive an addition.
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
    vorn_device_init(w, d, "cursor", 2, 0,
                     {cursor_yes, cursor_yes, cursor_nothing, cursor_read, cursor_nothing, cursor_destroy}, nullptr);
    vorn_device_add(w, d);
    vorn_alias_add("cursor-x", "cursor.axis[0]");
    vorn_alias_add("cursor-y", "cursor.axis[1]");
    return 1;
}

void vorn_device_name_make(VornWindow* w, const char* instance, char* out) {
    int n = 0;
    for (const char* p = instance ? instance : ""; *p && n < VORN_DEVICE_NAME_MAX; p++)
        if (name_byte_kept(static_cast<unsigned char>(*p))) out[n++] = *p;
    out[n] = 0;
    if (n == 0) {  // a name of blanks alone would never parse back
        std::memcpy(out, "Device", 7);
        n = 6;
    }
    // Each suffix replaces the one before; the base gives way so the whole name
    // still parses back. The list is finite, so some suffix is free.
    for (int k = 2; find_device(w, out); k++) {
        char suffix[16];
        int len = std::snprintf(suffix, sizeof suffix, "#%d", k);
        // A 63-byte name with "#2" keeps 61 bytes of its base, and with "#10" it keeps 60. n stays
        // the base length, so suffixes do not pile up.
        int base = n + len > VORN_DEVICE_NAME_MAX ? VORN_DEVICE_NAME_MAX - len : n;
        std::memcpy(out + base, suffix, size_t(len) + 1);
    }
}

int32_t vorn_motion_add(int32_t sum, int32_t delta) {
    constexpr int64_t kLimit = int64_t(1) << 30;
    // Added in 64 bits so the sum cannot overflow before it is clamped.
    int64_t v = int64_t(sum) + delta;
    return int32_t(v > kLimit ? kLimit : v < -kLimit ? -kLimit : v);
}

int vorn_mouse_device_add(VornWindow* w) {
    if (!w) return 0;
    MouseDevice* m = new (std::nothrow) MouseDevice{};
    if (!m) {
        vorn_log("Out of memory\n");
        return 0;
    }
    VornDevice* d = &m->dev;
    vorn_device_init(w, d, "Mouse", 2, 3, {cursor_yes, cursor_yes, cursor_nothing, mouse_read, mouse_poll, mouse_destroy},
                     m);
    // Starting from the present state keeps a button already held from counting as a new press,
    // and motion from before the device existed out of the first read.
    m->last_buttons = w->input.mouse_buttons;
    w->input.rel_x = w->input.rel_y = 0;
    vorn_log("Mouse (pointer of the window)\n");
    vorn_log("%d axes, %d keys\n", d->axis_count, d->button_count);
    vorn_log("axis 0 is relative\n");
    vorn_log("axis 1 is relative\n");
    vorn_device_add(w, d);
    return 1;
}
