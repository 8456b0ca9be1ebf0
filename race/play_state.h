#pragma once
// Play state shared by race control, the menus, the overlay and the console.
#include "engine/widget.h"

// The menu screen state: the open screen (-1 none), the row cursor shared by
// every screen, and the latch that makes the menus ignore further keys in the
// frame in which the screen changed (cleared by the main loop once a frame).
struct MenuState {
    int screen = -1;
    int row = 0;
    int changed = 0;
};

extern MenuState g_menu;
extern int g_viewed_slot;  // rider slot the views follow; kRiderSlots = none
extern int g_quit;         // set by the menus' exit screen and by the window's close event

constexpr int kMenuMain = 0;
constexpr int kMenuConsole = 16;
// The code the open menu gets while the pointer moves with the left button held
// (the widget kit's sliders follow it).
constexpr int kMenuDragCode = int(kWidgetDragKey);

// Opens a screen (or closes the menus with -1); the row cursor goes to 0.
void menu_set_screen(int screen);
