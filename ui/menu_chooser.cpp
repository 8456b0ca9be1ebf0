// The list chooser: an option's items twenty a page; a pick goes to a callback
// and back to the screen that opened it.
#include "ui/menu.h"

#include <algorithm>

namespace {

// Row order: 0 Cancel, 1 Prev Page, 2 to 21 the items, 22 Next Page. The key code, the drawing and
// the hit list all index by it.
constexpr int kRowCancel = 0, kRowPrev = 1, kRowFirstItem = 2, kRowNext = kRowFirstItem + kChooserRows;
constexpr int kRows = kRowNext + 1;

struct Chooser {
    const char* title = "";
    int return_screen = kMenuMain;
    // Borrowed, as are the labels taken from its items, so the option has to outlive the open
    // chooser.
    MenuOption* target = nullptr;
    void (*chosen)(int) = nullptr;
    int page = 0;
    MenuButton cancel = {"Cancel", {}}, prev = {"Prev Page", {}}, next = {"Next Page", {}};
    MenuButton items[kChooserRows] = {};
    const WidgetRect* hits[kRows + 1] = {};
};

Chooser g_chooser;

int item_count() { return g_chooser.target ? std::max(g_chooser.target->count, 0) : 0; }
// The last page; 0 for an empty list.
int last_page() { return std::max((item_count() + kChooserRows - 1) / kChooserRows - 1, 0); }

// Points the row labels at the current page's items; NULL marks a row past the end. Run it after
// each change of page or target.
void fill_page() {
    const int n = item_count();
    for (int r = 0; r < kChooserRows; r++) {
        // Row 3 of page 1 shows item 1 * 20 + 3 = 23.
        int i = g_chooser.page * kChooserRows + r;
        g_chooser.items[r].label = i < n ? g_chooser.target->items[i] : nullptr;
        widget_rect_clear(&g_chooser.items[r].rect);
    }
}

void chooser_draw() {
    MenuPen pen = menu_begin_screen(g_chooser.title);
    Chooser& c = g_chooser;
    widget_draw_button_hl(&c.cancel, g_menu.row == kRowCancel, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&c.prev, g_menu.row == kRowPrev, pen, kWidgetRowWidth, 0.5f);
    // The items close up in rows one unit apart, so a full page fits.
    widget_translate(&pen, 0, -1.25f);
    for (int r = 0; r < kChooserRows; r++) {
        MenuButton& b = c.items[r];
        // An empty row keeps its place, so Next Page stays where it is on every page.
        if (b.label)
            widget_draw_list_row(&b, g_menu.row == kRowFirstItem + r, pen, kWidgetRowWidth, 0, r);
        else
            widget_rect_clear(&b.rect);
        widget_translate(&pen, 0, -1);
    }
    widget_translate(&pen, 0, -0.25f);
    widget_draw_button_hl(&c.next, g_menu.row == kRowNext, pen, kWidgetRowWidth, 0.5f);
    widget_end();
}

void turn_page(int delta) {
    // With 45 items last_page() is 2, so Next on page 2 and Prev on page 0 refill the same page.
    g_chooser.page = std::clamp(g_chooser.page + delta, 0, last_page());
    fill_page();
}

void chooser_key(uint32_t code) {
    Chooser& c = g_chooser;
    uint8_t shown[kRows];
    // The three buttons stay reachable even with no page to turn to; the cursor skips just the
    // unlabelled item rows.
    for (int r = 0; r < kRows; r++)
        shown[r] = r < kRowFirstItem || r == kRowNext || c.items[r - kRowFirstItem].label != nullptr;
    menu_cursor_key_skip(code, shown);
    if (code == kWidgetDragKey) return;
    const int row = g_menu.row;
    if (row == kRowCancel && menu_activated(c.cancel, code)) {
        menu_set_screen(c.return_screen);
    } else if (row == kRowPrev && menu_activated(c.prev, code)) {
        turn_page(-1);
    } else if (row == kRowNext && menu_activated(c.next, code)) {
        turn_page(+1);
    } else if (row >= kRowFirstItem && row < kRowNext && c.items[row - kRowFirstItem].label &&
               menu_activated(c.items[row - kRowFirstItem], code)) {
        // Cursor row 5 on page 2 gives 5 - 2 + 40 = 43.
        int index = row - kRowFirstItem + kChooserRows * c.page;
        // Going back before the callback lets a callback that sets a screen itself have the last
        // word.
        menu_set_screen(c.return_screen);
        if (c.chosen) c.chosen(index);
    }
}

}  // namespace

void menu_chooser_open(const char* title, MenuOption* target, void (*chosen)(int index)) {
    Chooser& c = g_chooser;
    c.title = title ? title : "";
    // Has to be read before menu_set_screen below, or Cancel would lead back to the chooser.
    c.return_screen = g_menu.screen;
    c.target = target;
    c.chosen = chosen;
    c.page = 0;
    fill_page();
    c.hits[kRowCancel] = &c.cancel.rect;
    c.hits[kRowPrev] = &c.prev.rect;
    for (int r = 0; r < kChooserRows; r++) c.hits[kRowFirstItem + r] = &c.items[r].rect;
    c.hits[kRowNext] = &c.next.rect;
    c.hits[kRows] = nullptr;
    menu_set_screen(kMenuChooser);
}

void menu_chooser_store(int index) {
    MenuOption* o = g_chooser.target;
    // The target stays set after the chooser closes; a missing target or an index out of range
    // leaves the option unchanged.
    if (o && index >= 0 && index < o->count) o->index = index;
}

// The hit array is registered while still all NULL; menu_chooser_open fills it in place before the
// screen shows.
void menu_chooser_install() { menu_screen_set(kMenuChooser, {"", chooser_draw, chooser_key, g_chooser.hits}); }
