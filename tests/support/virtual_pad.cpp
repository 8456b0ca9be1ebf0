/*
 * Backs the test pad with an SDL virtual joystick. Plugging attaches a device and opens it, and
 * the open handle then marks the pad as present. Axis and button calls go through that handle and
 * do nothing while it is null. Unplugging closes the handle and detaches the device.
 */
#include "support/virtual_pad.h"

#include <SDL.h>

#include <gtest/gtest.h>

VirtualPad::VirtualPad(const char* name, int axes, int buttons) : name_(name), axes_(axes), buttons_(buttons) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        ADD_FAILURE() << "no joystick system: " << SDL_GetError();
        return;
    }
    plug();
}

VirtualPad::~VirtualPad() {
    // The pad goes first, as closing and detaching it need the joystick system still running.
    unplug();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualPad::plug() {
    // Plugging a pad that is already open changes nothing.
    if (handle_) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = Uint16(axes_);
    desc.nbuttons = Uint16(buttons_);
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = name_;
    device_index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_index_ < 0) {
        ADD_FAILURE() << "no virtual joystick: " << SDL_GetError();
        return;
    }
    handle_ = SDL_JoystickOpen(device_index_);
    if (!handle_) ADD_FAILURE() << "virtual joystick does not open: " << SDL_GetError();
}

void VirtualPad::unplug() {
    if (!handle_) return;
    SDL_Joystick* js = static_cast<SDL_Joystick*>(handle_);
    // Read before the close, which ends the use of js; the search below needs the id.
    SDL_JoystickID id = SDL_JoystickInstanceID(js);
    SDL_JoystickClose(js);
    handle_ = nullptr;
    // The device index may have moved since: find the pad by its instance.
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

void VirtualPad::axis(int index, int16_t value) {
    if (handle_) SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(handle_), index, value);
}

void VirtualPad::button(int index, bool down) {
    if (handle_) SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(handle_), index, down ? 1 : 0);
}
