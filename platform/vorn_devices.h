#pragma once
// Input devices of a window and their named axes. A device is a record with six
// operations, so the cursor and joysticks look alike to the rest of the toolkit.
#include <cstdint>

struct VornWindow;

struct VornDevice {
    VornDevice* next;
    VornWindow* window;  // whose queue receives the button events
    const char* name;
    uint32_t id;          // 15 bits in bits 16..30, never 0; button codes are id + index
    int32_t open_count;   // open axis handles
    int32_t button_events;  // non-zero once a button was bound: then polled by event fetches
    int32_t button_count;
    int32_t axis_count;
    int (*enable_buttons)(VornDevice* d);
    int (*open)(VornDevice* d);  // first axis handle; 0 refuses
    void (*close)(VornDevice* d);  // last axis handle closed
    int32_t (*read_axis)(VornDevice* d, int32_t index);
    void (*poll)(VornDevice* d);  // push new button events
    void (*destroy)(VornDevice* d);  // release everything, free the record
    void* user;  // the device kind's own state
};

struct VornAxis {
    VornDevice* device;
    int32_t index;
};

// "name.axis[i]" or "name axis i", through the aliases; NULL when no such axis
// or the device refuses. The caller closes the handle.
VornAxis* vorn_axis_open(VornWindow* w, const char* name);
int32_t vorn_axis_read(const VornAxis* axis);
void vorn_axis_close(VornAxis* axis);
// NULL-terminated names of the absolute axes, for the controls menu.
const char* const* vorn_axis_names(VornWindow* w);
int vorn_axis_names_add(VornWindow* w, const char* name);

// What one kind of device does: the six operations of its records.
struct VornDeviceOps {
    int (*enable_buttons)(VornDevice* d);
    int (*open)(VornDevice* d);
    void (*close)(VornDevice* d);
    int32_t (*read_axis)(VornDevice* d, int32_t index);
    void (*poll)(VornDevice* d);
    void (*destroy)(VornDevice* d);
};
// Fills a zeroed record: name (kept by the caller for the record's life), its
// id on the window, counts, operations and the kind's own state. Not yet listed.
void vorn_device_init(VornWindow* w, VornDevice* d, const char* name, int32_t axes, int32_t buttons,
                      const VornDeviceOps& ops, void* user);
// Pushes the device on the window's list (newest first); 1.
int vorn_device_add(VornWindow* w, VornDevice* device);
// A free device id from the name, 0 when none is free.
uint32_t vorn_device_id(VornWindow* w, const char* name);
VornDevice* vorn_device_list_head(VornWindow* w);
// Polls every device whose button events are on.
void vorn_devices_poll(VornDevice* first);
// Closes devices with open axes, destroys every device, empties the list.
void vorn_devices_close(VornWindow* w);

// The "cursor" device: axis 0 the pointer x, axis 1 y, in client pixels;
// adds the aliases "cursor-x" and "cursor-y". 1, or 0 when memory ran out.
int vorn_cursor_device_add(VornWindow* w);
// The joystick roll call: every joystick SDL reports becomes "Joystick1",
// "Joystick2", ... with its axes named for the controls menu, and, with the
// option "dinputsticksonly" off, a relative "Mouse" device; then the aliases
// "mouse-x" ... "joystick-b-2". 1 when the joystick system started (even with
// no joystick attached), 0 with the option "dinput" off or when it failed.
int vorn_di_roll_call(VornWindow* w);
// Reads the joysticks for this pump: their axes and buttons as they are now,
// and sticks plugged in or pulled out since (a returning stick takes its old
// name back, so its bindings work again). Called by every window pump.
void vorn_joysticks_pump(VornWindow* w);
// The joystick system started by the roll call stops with its window.
void vorn_joysticks_stop(VornWindow* w);

// Longest device name: the device parts of "%63[^.].axis[%d]" and "%63s axis %d".
constexpr int VORN_DEVICE_NAME_MAX = 63;
// Most axes and buttons a device offers: axis names are built for each, and a
// button name reaches index 255 at most.
constexpr int VORN_DEVICE_MAX_AXES = 100;
constexpr int VORN_DEVICE_MAX_BUTTONS = 256;
// The device name for an instance name: spaces, "." and other blanks and
// control characters dropped, cut to VORN_DEVICE_NAME_MAX bytes, and when a
// device of that name is on the window's list already, "#2", "#3", ... put on
// (the base cut shorter to make room). out holds VORN_DEVICE_NAME_MAX + 1 bytes.
void vorn_device_name_make(VornWindow* w, const char* instance, char* out);
// sum + delta held within +-2^30 (pointer motion that nobody reads for a long time).
int32_t vorn_motion_add(int32_t sum, int32_t delta);
// The relative "Mouse" device: axes 0 and 1 the pointer motion since their last
// read, buttons 0 left, 1 right, 2 middle. 1, or 0 when memory ran out.
int vorn_mouse_device_add(VornWindow* w);
