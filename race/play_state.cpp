/*
 * Defines the shared play state; menu_set_screen leaves g_menu.changed untouched.
 */
#include "race/play_state.h"

MenuState g_menu;
int g_viewed_slot = 0;
int g_quit = 0;

void menu_set_screen(int screen) {
    g_menu.screen = screen;
    g_menu.row = 0;
}
