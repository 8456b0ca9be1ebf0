#pragma once
// The fixed menu keys, looked up by name at start-up; they cannot be rebound.
// The menus, the console line, the widget kit and the editor's panel compare
// events with them; a code of 0 is a key the toolkit does not know and matches
// nothing.
#include <cstdint>

struct VornWindow;

struct MenuKeys {
    uint32_t up, down, left, right, enter, keypad_enter, esc, pause, cursor_left, cursor_right, page_up, page_down;
};

extern MenuKeys g_menu_keys;
// Looks the twelve keys up by their names ("up", "down", "left", "right",
// "enter", "keypad enter", "esc", "pause", "cursor-left", "cursor-right",
// "page up", "page down").
void menu_keys_resolve(VornWindow* w);
// True when code is the menu key k (never for a key that was not found).
inline bool menu_key_is(uint32_t code, uint32_t k) { return k != 0 && code == k; }
