/*
 * Fills the shared table of menu key codes by name; until menu_keys_resolve has run the codes are
 * zero and menu_key_is matches nothing.
 */
#include "engine/menu_keys.h"

#include "platform/vorn_keys.h"

MenuKeys g_menu_keys;

void menu_keys_resolve(VornWindow* w) {
    struct Key {
        uint32_t* code;
        const char* name;
    } keys[] = {
        {&g_menu_keys.up, "up"},
        {&g_menu_keys.down, "down"},
        {&g_menu_keys.left, "left"},
        {&g_menu_keys.right, "right"},
        {&g_menu_keys.enter, "enter"},
        {&g_menu_keys.keypad_enter, "keypad enter"},
        {&g_menu_keys.esc, "esc"},
        {&g_menu_keys.pause, "pause"},
        {&g_menu_keys.cursor_left, "cursor-left"},
        {&g_menu_keys.cursor_right, "cursor-right"},
        {&g_menu_keys.page_up, "page up"},
        {&g_menu_keys.page_down, "page down"},
    };
    for (Key& k : keys) {
        *k.code = 0;
        // Cleared again in case a failed lookup wrote something to the code.
        if (!vorn_key_code(w, k.code, k.name)) *k.code = 0;
    }
}
