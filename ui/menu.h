#pragma once
// The menu framework: one open screen at a time (g_menu, race/play_state.h),
// drawn over the running view with the widget kit; one row cursor shared by
// every screen; the keys, hover and drags the main loop hands over; the
// backdrop; the paged list chooser; the exit confirmation.
//
// Adding a screen: give it an id below, write its draw and key functions
// (the key function moves the cursor with menu_cursor_key or
// menu_cursor_key_skip and then acts on g_menu.row), keep the rectangles of
// its rows in a NULL-ended hit list in row order, and register the three
// with menu_screen_set from the screen file's install function (called by
// menu_install). A screen id with nothing registered shows a caption that
// the screen is not there yet and goes back to the main menu on any key.
#include "engine/widget.h"
#include "race/play_state.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// Screen ids (g_menu.screen); -1 is no menu. kMenuMain and kMenuConsole are
// race control's (it opens them).
constexpr int kMenuNewRace = 1;
constexpr int kMenuChooser = 2;
constexpr int kMenuPlayback = 3;
constexpr int kMenuSeriesList = 4;
constexpr int kMenuSeriesStandings = 5;
constexpr int kMenuTimeTrial = 6;
constexpr int kMenuBikeSetup = 7;
constexpr int kMenuSuspension = 8;
constexpr int kMenuStabilitySetup = 9;
constexpr int kMenuControls = 10;
constexpr int kMenuGraphicsSetup = 11;
constexpr int kMenuAdvancedGraphics = 12;
constexpr int kMenuMultiplayer = 13;
constexpr int kMenuExit = 18;
constexpr int kMenuScreenIds = 19;

struct MenuScreenDef {
    const char* title;            // shown by the stand-in while nothing is registered
    void (*draw)();               // draws the screen (backdrop included)
    void (*key)(uint32_t code);   // a pressed key, or the drag code
    WidgetHitList hits;           // the rows' rectangles in row order; NULL: no hover
};

// Registers a screen (replacing what was there). Ids outside 0..kMenuScreenIds-1 are ignored.
void menu_screen_set(int id, const MenuScreenDef& def);
const MenuScreenDef* menu_screen(int id);

// The main loop's entries (installed into g_app_hooks by menu_install).
void menu_draw();
// The open screen drawn through the widget kit's back end, fonts or not.
void menu_draw_screen();
// A pressed key or kMenuDragCode; ignored in the frame the screen changed.
void menu_key(int code);
// The row under the pointer becomes the cursor's (once the pointer moved).
void menu_pointer_hover();

// Every screen's first drawing: a translucent grey over the view and the build label.
void menu_draw_background();
// The common parts of a screen: the menu area set up, the title box on top.
// Returns the pen at the first row below the title; end with widget_end().
MenuPen menu_begin_screen(const char* title);
// Moves the pen down one row (1.375 units).
void menu_next_row(MenuPen* pen);
// White text centred between x0 and x1 at the origin (nothing without fonts).
void menu_text_centred(float alpha, float x0, float x1, const char* text, bool shadow);
// The left edge of the 15-unit column centred in the menu area, in units.
float menu_column_x();

// --- The row cursor ----------------------------------------------------------

// +1 for the down key, -1 for up, else 0.
int menu_key_direction(uint32_t code);
// The cursor moved by the key and clamped to 0..rows-1 (rows >= 1); the direction taken.
int menu_cursor_key(uint32_t code, int rows);
// Moves from row by dir (clamped), then on past the rows not shown in the same
// direction; where that runs off the end, back to the nearest shown row. A
// list with no row shown leaves the moved row.
int menu_cursor_move(int row, int dir, std::span<const uint8_t> shown);
// menu_cursor_move applied to g_menu.row with the key's direction.
void menu_cursor_key_skip(uint32_t code, std::span<const uint8_t> shown);

// The row's button activated by the key (Enter, keypad Enter, space, a click on it).
inline int menu_activated(const MenuButton& b, uint32_t code) { return widget_button_activated(&b, code); }

// Fills a screen's hit list with the rows' rectangles in order and its NULL end
// (rows beyond the list's room are left out).
template <size_t N>
void menu_set_hits(const WidgetRect* (&hits)[N], std::initializer_list<const WidgetRect*> rows) {
    size_t i = 0;
    for (const WidgetRect* r : rows)
        if (i < N - 1) hits[i++] = r;
    hits[i] = nullptr;
}

// Opens a screen, the cursor at row 0, and latches the change so that the
// frame's later keys cannot act on the new screen.
void menu_open_latched(int screen);

// Registers the stand-in for a screen still to come: its title over a caption
// saying so, and a button back to the main menu.
void menu_screen_later(int id, const char* title);

// --- The list chooser (screen kMenuChooser) -----------------------------------

constexpr int kChooserRows = 20;  // items a page

// Opens the chooser over the option's items; the callback gets the chosen
// item's index; the screen open now is where Cancel and a choice return to.
void menu_chooser_open(const char* title, MenuOption* target, void (*chosen)(int index));
// The callback that makes the chosen item the option's current one.
void menu_chooser_store(int index);

// --- Installation ---------------------------------------------------------------

// Registers every screen built so far and installs the main loop's entries.
void menu_install();
// Each screen file's registration (called by menu_install).
void menu_framework_install();
void menu_chooser_install();
void menu_race_install();
