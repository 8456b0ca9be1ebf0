// The widgets' values, hit tests and key handling.
#include "engine/widget.h"

#include "engine/menu_keys.h"
#include "engine/race_state.h"
#include "engine/scan.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSpace = 32, kBackspace = 8, kDelete = 127;
constexpr int kTrackSlack = 15;  // pixels beyond either end of a slider's track that still count

bool is_left_click(uint32_t key) { return menu_key_is(key, g_menu_keys.cursor_left); }

bool is_activate(uint32_t key) {
    return menu_key_is(key, g_menu_keys.enter) || menu_key_is(key, g_menu_keys.keypad_enter) || key == kSpace;
}

// Letters, digits, punctuation and the blank; control codes, bytes above 127
// and the toolkit's codes above 255 are not text.
bool typeable(uint32_t key) { return key >= 32 && key <= 126; }

// v made single precision and kept within min..max (compared in single precision).
double slider_clamp(const MenuSlider* s, double v) {
    const float f = float(v);
    if (f < float(s->min)) return s->min;
    if (f > float(s->max)) return s->max;
    return double(f);
}

}  // namespace

const char* widget_option_text(const MenuOption* option) {
    if (!option->items || option->index < 0 || option->index >= option->count) return "";
    const char* s = option->items[option->index];
    return s ? s : "";
}

int widget_option_set_by_name(MenuOption* option, const char* text) {
    for (int32_t i = 0; option->items && i < option->count; i++) {
        if (option->items[i] && std::strcmp(option->items[i], text) == 0) {
            option->index = i;
            return 1;
        }
    }
    return 0;
}

int widget_slider_set_text(MenuSlider* slider, const char* text) {
    // A single-precision number, as the menus keep it; no "nan" or "inf" text
    // reads as one, and a number too large for a float clamps to an end.
    float v = 0;
    if (scan_text(text, "%f", &v) != 1 || std::isnan(v)) return 0;
    slider->value = slider_clamp(slider, v);
    return 1;
}

int widget_textfield_set(MenuTextField* field, const char* text) {
    const size_t cap = field->capacity > 0 ? size_t(field->capacity) : 0;
    size_t n = 0;
    while (n < cap && text[n]) n++;
    std::memcpy(field->text, text, n);
    field->text[n] = 0;
    field->text[cap] = 0;
    if (field->cursor > int32_t(n)) field->cursor = int32_t(n);
    return 1;
}

int widget_hit(const WidgetRect& r) {
    const int32_t x = g_race.pointer_x, y = g_race.pointer_y;
    return r.x0 < x && x < r.x1 && r.y0 < y && y < r.y1;
}

int widget_find_hit(WidgetHitList list) {
    for (int i = 0; list && list[i]; i++)
        if (widget_hit(*list[i])) return i;
    return -1;
}

int widget_button_activated(const MenuButton* button, uint32_t key) {
    return is_activate(key) || (is_left_click(key) && widget_hit(button->rect));
}

int widget_option_key(MenuOption* o, uint32_t key) {
    int32_t i = o->index;
    if (is_activate(key) || menu_key_is(key, g_menu_keys.right) || (is_left_click(key) && widget_hit(o->rect)))
        i++;
    else if (menu_key_is(key, g_menu_keys.left))
        i--;
    const int32_t stepped = i;
    // An option without items keeps index 0 rather than pointing before its items.
    if (o->count <= 0)
        i = 0;
    else if (i < 0)
        i = o->count - 1;
    else if (i >= o->count)
        i = 0;
    o->index = i;
    return stepped;
}

void widget_slider_key(MenuSlider* s, uint32_t key) {
    double v;
    if (menu_key_is(key, g_menu_keys.left)) {
        v = s->value - s->step;
    } else if (menu_key_is(key, g_menu_keys.right)) {
        v = s->value + s->step;
    } else if (is_left_click(key) || key == kWidgetDragKey) {
        const int32_t x = g_race.pointer_x;
        if (!widget_hit(s->rect) || x < s->track_x0 - kTrackSlack || x > s->track_x1 + kTrackSlack) return;
        // A track of no length or a step of 0 gives no position to move to.
        if (s->track_x1 == s->track_x0 || !(s->step > 0)) return;
        const double along = double(x - s->track_x0) / double(s->track_x1 - s->track_x0);
        v = s->min + s->step * std::floor(along * (s->max - s->min) / s->step + 0.5);
    } else {
        return;
    }
    s->value = slider_clamp(s, v);
}

void widget_textfield_key(MenuTextField* f, uint32_t key) {
    const int32_t cap = f->capacity > 0 ? f->capacity : 0;
    const int32_t len = int32_t(std::strlen(f->text));
    if (f->cursor < 0) f->cursor = 0;
    if (f->cursor > len) f->cursor = len;
    if (menu_key_is(key, g_menu_keys.left)) {
        if (f->cursor > 0) f->cursor--;
        return;
    }
    if (menu_key_is(key, g_menu_keys.right)) {
        if (f->cursor < len) f->cursor++;
        return;
    }
    if (key == kBackspace) {
        if (f->cursor > 0) {
            f->cursor--;
            std::memmove(f->text + f->cursor, f->text + f->cursor + 1, size_t(len - f->cursor));
        }
        return;
    }
    if (key == kDelete) {
        if (f->cursor < len) std::memmove(f->text + f->cursor, f->text + f->cursor + 1, size_t(len - f->cursor));
        return;
    }
    if (!typeable(key) || f->cursor >= cap) return;
    const char c = char(key);
    if (f->insert) {
        // The rest moves one place right; at capacity its last character falls off.
        const int32_t kept = len < cap ? len : cap - 1;
        std::memmove(f->text + f->cursor + 1, f->text + f->cursor, size_t(kept - f->cursor));
        f->text[kept + 1] = 0;
    } else if (f->cursor == len) {
        f->text[len + 1] = 0;  // overwriting at the end lengthens the text
    }
    f->text[f->cursor++] = c;
    f->text[cap] = 0;
}
