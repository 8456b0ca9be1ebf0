// The menu framework: the screen table, key and pointer dispatch, the row
// cursor, the backdrop and screen layout, the stand-in for screens still to
// come and the exit confirmation.
#include "ui/menu.h"
#include "ui/menu_series.h"

#include "engine/font.h"
#include "engine/menu_keys.h"
#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "race/controls.h"
#include "ui/console.h"
#include "ui/menu_multiplayer.h"
#include "ui/menu_setup.h"
#include "world/track.h"

#include <algorithm>

namespace {

MenuScreenDef g_screens[kMenuScreenIds] = {};
// Pointer position at the last hover check; menu_install sets it back to -1.
int32_t g_hover_x = -1, g_hover_y = -1;

constexpr float kRowStep = 1.0f + 3 * kWidgetBorder;
// Width of a 4:3 area, used to centre the column whatever the window's real shape.
constexpr float kAreaWidth = kWidgetMenuUnits * 4.0f / 3.0f;

// --- A screen still to come: its title, a caption, any key goes back. ---------

MenuButton g_placeholder_back = {"Back to Main Menu", {}};
// The null marks the end, as widget_find_hit is given no count.
const WidgetRect* const g_placeholder_hits[] = {&g_placeholder_back.rect, nullptr};

void placeholder_draw() {
    const MenuScreenDef* d = menu_screen(g_menu.screen);
    MenuPen pen = menu_begin_screen(d && d->title ? d->title : "");
    widget_draw_button_hl(&g_placeholder_back, g_menu.row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    menu_next_row(&pen);
    widget_draw_label_box("This screen comes with a later version", kUiDark.text, kUiDark.box, kWidgetRowWidth, 0.5f);
    widget_end();
}

void placeholder_key(uint32_t code) {
    // With one row the clamp always yields 0, so a row number left by a longer screen is put right
    // by the first key.
    menu_cursor_key(code, 1);
    if (code != kWidgetDragKey && menu_activated(g_placeholder_back, code)) menu_set_screen(kMenuMain);
}

// --- Exit confirmation -----------------------------------------------------------

void exit_draw() {
    menu_draw_background();
    MenuPen pen;
    widget_begin_frame(25, 0, -10, &pen);
    const float across = 25 * 4.0f / 3.0f;
    menu_text_centred(1, 0, across, "Skarvo", true);
    widget_translate(&pen, 0, -1.5f);
    menu_text_centred(1, 0, across, "Press any key to exit or ESC to keep playing", true);
    widget_end();
}

// Esc never gets here: the main loop closes the menu with it first.
void exit_key(uint32_t code) {
    // A pointer drag also arrives as a key code and must not end the program.
    if (code != kWidgetDragKey) g_quit = 1;
}

}  // namespace

void menu_screen_set(int id, const MenuScreenDef& def) {
    // An id outside the table is ignored, and a second call for the same id replaces the first.
    if (id >= 0 && id < kMenuScreenIds) g_screens[id] = def;
}

const MenuScreenDef* menu_screen(int id) { return id >= 0 && id < kMenuScreenIds ? &g_screens[id] : nullptr; }

void menu_draw() {
    if (g_font_main.texture) menu_draw_screen();  // else no GL context and fonts
}

void menu_draw_screen() {
    const MenuScreenDef* d = menu_screen(g_menu.screen);
    if (!d) return;
    if (d->draw)
        d->draw();
    else if (g_menu.screen != kMenuConsole)
        placeholder_draw();
}

void menu_key(int code) {
    // Keys are dropped while this flag is set, so the screen menu_open_latched has just opened
    // doesn't react to them.
    if (g_menu.changed) return;
    const MenuScreenDef* d = menu_screen(g_menu.screen);
    if (!d) return;
    if (d->key)
        d->key(uint32_t(code));
    else if (g_menu.screen != kMenuConsole)
        placeholder_key(uint32_t(code));
}

void menu_pointer_hover() {
    if (g_bind_capture.binding) return;
    // Only a pointer that has moved may pick a row; a resting one would otherwise keep pulling the
    // cursor back from where the keys put it.
    if (g_race.pointer_x == g_hover_x && g_race.pointer_y == g_hover_y) return;
    g_hover_x = g_race.pointer_x;
    g_hover_y = g_race.pointer_y;
    const MenuScreenDef* d = menu_screen(g_menu.screen);
    if (!d || !d->hits) return;
    int hit = widget_find_hit(d->hits);
    // The index in hits becomes the row, so a screen must list its rectangles in row order.
    if (hit >= 0) g_menu.row = hit;
}

void menu_draw_background() {
    widget_begin_screen(kWidgetMenuUnits);
    // The real width in menu units, from the view's proportions; 0 without a valid view height,
    // which avoids the division.
    const float across = g_race.frustum_hy > 0 ? kWidgetMenuUnits * g_race.frustum_hx / g_race.frustum_hy : 0;
    const UiColour& c = kUiMenuBackground;
    // Starts at y = 1 because the origin is the foot of the top line, not the screen's edge.
    widget_draw_quad_rgba(c.r, c.g, c.b, c.a, 0, 1, across, 1 - kWidgetMenuUnits);
    // A line a sixteenth of the view's half height high (one unit here), its foot on the bottom edge.
    MenuPen pen = {};
    widget_translate(&pen, across, 1 - kWidgetMenuUnits);
    if (g_font_main.texture) font_draw_text_right_shadow(0.75f, 0.75f, 0.75f, 1, 0, kTrackBuildLabel);
    widget_end();
}

// Leaves its frame open for the caller's rows, so each use needs a widget_end, as in
// placeholder_draw. The returned pen stands at the first row, and a null title keeps the same
// spacing.
MenuPen menu_begin_screen(const char* title) {
    menu_draw_background();
    MenuPen pen;
    widget_begin_frame(kWidgetMenuUnits, 0, 0, &pen);
    widget_translate(&pen, menu_column_x(), -2);
    if (title) widget_draw_label_box(title, kUiDark.text, kUiDark.box, kWidgetRowWidth, 0.5f);
    widget_translate(&pen, 0, -1.75f);
    return pen;
}

void menu_text_centred(float alpha, float x0, float x1, const char* text, bool shadow) {
    if (!g_font_main.texture) return;  // the font calls draw with GL directly
    if (shadow)
        font_draw_text_centred_shadow(1, 1, 1, alpha, x0, x1, text);
    else
        font_draw_text_centred(1, 1, 1, alpha, x0, x1, text);
}

void menu_next_row(MenuPen* pen) { widget_translate(pen, 0, -kRowStep); }

float menu_column_x() { return (kAreaWidth - kWidgetRowWidth) / 2; }

int menu_key_direction(uint32_t code) {
    if (menu_key_is(code, g_menu_keys.down)) return 1;
    if (menu_key_is(code, g_menu_keys.up)) return -1;
    return 0;
}

int menu_cursor_key(uint32_t code, int rows) {
    int dir = menu_key_direction(code);
    // The cursor stops at both ends without wrapping: with 5 rows, down on row 4 stays there. The
    // inner max keeps the range valid for 0 rows.
    g_menu.row = std::clamp(g_menu.row + dir, 0, std::max(rows - 1, 0));
    return dir;
}

// Moves by dir and slides over hidden rows. With shown = {1, 0, 0, 1}, down from row 0 tries 1 and
// ends on 3; with {1, 1, 0}, down from row 1 runs off the end and comes back to 1.
int menu_cursor_move(int row, int dir, std::span<const uint8_t> shown) {
    const int last = int(shown.size()) - 1;
    if (last < 0) return 0;
    const int moved = std::clamp(row + dir, 0, last);
    // A zero dir must return here, since the loops below would never advance with it.
    if (dir == 0 || shown[size_t(moved)]) return moved;
    int r = moved;
    while (r >= 0 && r <= last && !shown[size_t(r)]) r += dir;
    if (r >= 0 && r <= last) return r;
    // Ran off the end: the nearest shown row back from it.
    r = moved;
    while (r >= 0 && r <= last && !shown[size_t(r)]) r -= dir;
    // With no row shown at all, the clamped target is returned although it is hidden.
    return r >= 0 && r <= last ? r : moved;
}

void menu_cursor_key_skip(uint32_t code, std::span<const uint8_t> shown) {
    g_menu.row = menu_cursor_move(g_menu.row, menu_key_direction(code), shown);
}

void menu_screen_later(int id, const char* title) { menu_screen_set(id, {title, nullptr, nullptr, g_placeholder_hits}); }

void menu_open_latched(int screen) {
    menu_set_screen(screen);
    // Set after the switch, so the latch holds whatever menu_set_screen does to the flag.
    g_menu.changed = 1;
}

void menu_framework_install() {
    menu_screen_set(kMenuExit, {"", exit_draw, exit_key, nullptr});
    // Screens whose contents come later keep their titles for the stand-in.
    const struct {
        int id;
        const char* title;
    } later[] = {{kMenuBikeSetup, "Bike Setup"},
                 {kMenuSuspension, "Suspension and Gearing"},
                 {kMenuStabilitySetup, "Advanced Stability Setup"},
                 {kMenuControls, "Customize Controls"},
                 {kMenuGraphicsSetup, "Graphics/Sound Setup"},
                 {kMenuAdvancedGraphics, "Advanced Graphics Setup"}};
    for (const auto& l : later) menu_screen_later(l.id, l.title);
}

void menu_install() {
    for (MenuScreenDef& d : g_screens) d = {};
    g_hover_x = g_hover_y = -1;
    menu_framework_install();
    menu_chooser_install();
    menu_race_install();
    menu_setup_install();
    menu_series_install();
    menu_multiplayer_install();
    con_install();
    // The guarded menu_draw is hooked up, not menu_draw_screen, so nothing is drawn before the
    // fonts exist.
    g_app_hooks.menu_draw = menu_draw;
    g_app_hooks.menu_key = menu_key;
    g_app_hooks.menu_pointer_hover = menu_pointer_hover;
}
