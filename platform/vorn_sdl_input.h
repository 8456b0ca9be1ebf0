#pragma once
// SDL input events into toolkit event codes: a pure translation, so it can be
// checked without a display. Platform-internal (it names SDL types).
#include <SDL.h>

#include <cstdint>

// Key scan codes as the key table knows them (PC set 1, extended keys + 0x100);
// 0 for SDL scan codes without one.
int vorn_sdl_scan_to_set1(SDL_Scancode sc);
// The SDL scan code of a set-1 code, SDL_SCANCODE_UNKNOWN when none.
SDL_Scancode vorn_set1_to_sdl_scan(int k);

// What the translation remembers between events.
struct VornSdlInput {
    uint8_t key_down[64];  // set-1 keys whose press was delivered (512 bits)
    int left_alt_held;
    int32_t cursor_x, cursor_y;  // last pointer position in client pixels
    // Pointer motion since the relative "Mouse" device last read it, in pixels
    // (held within +-2^30), and its buttons held: bit 0 left, 1 right, 2 middle.
    int32_t rel_x, rel_y;
    uint8_t mouse_buttons;
};

struct VornInputEvent {
    uint32_t code;
    int down;
};

// Largest number of events one SDL event can become (a text event of 32 bytes).
constexpr int VORN_SDL_MAX_EVENTS = 32;

// Translates one SDL event into up to VORN_SDL_MAX_EVENTS toolkit events and
// updates the state; returns the count. Keys: press/release of the set-1 code
// (repeats stay presses; system-key combinations, F10 and keys with Alt held
// without Ctrl, are dropped as the old window system did, but a release always
// follows a delivered press), then the control character SDL sends no text for.
// Text: each code point 0..255 as a typed character. Mouse buttons (also held in
// mouse_buttons), pointer motion (also summed in rel_x/rel_y), close requests.
int vorn_sdl_translate(VornSdlInput* state, const SDL_Event* ev, VornInputEvent* out);
