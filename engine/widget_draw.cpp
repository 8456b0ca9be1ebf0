// Laying out and drawing the widget rows through the drawing back end.
#include "engine/widget.h"

#include "engine/font.h"
#include "engine/race_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

const UiColourPair kUiLabel = {{0, 0, 0, 0.25f}, {0.9f, 0.9f, 0.9f, 1.0f}};
const UiColourPair kUiNormal = {{0.5f, 0.5f, 0.5f, 0.25f}, {0.9f, 0.9f, 0.9f, 0.8f}};
const UiColourPair kUiSelected = {{0.9f, 0.9f, 0.9f, 0.8f}, {0, 0, 0, 1}};
const UiColourPair kUiListOdd = {{0.2f, 0.2f, 0.2f, 0.25f}, {0.9f, 0.9f, 0.9f, 0.8f}};
const UiColourPair kUiListEven = {{0.3f, 0.3f, 0.3f, 0.25f}, {0.9f, 0.9f, 0.9f, 0.8f}};
const UiColourPair kUiStart = {{0, 1, 0, 0.3f}, {0.9f, 0.9f, 0.9f, 0.8f}};
const UiColourPair kUiStartSelected = {{0, 1, 0, 0.8f}, {0.9f, 0.9f, 0.9f, 1.0f}};
const UiColourPair kUiDark = {{0, 0, 0, 0.5f}, {0.9f, 0.9f, 0.9f, 1.0f}};
const UiColourPair kUiAlert = {{1, 0, 0, 0.5f}, {0, 0, 0, 1}};
const UiColour kUiMenuBackground = {0.2f, 0.2f, 0.2f, 0.5f};

extern const WidgetPainter kWidgetGlPainter;

namespace {

const WidgetPainter* g_painter = &kWidgetGlPainter;

constexpr float kAspect = 4.0f / 3.0f;
constexpr float kB = kWidgetBorder;

const char* text_or_empty(const char* s) { return s ? s : ""; }

const UiColourPair& row_pair(int selected) { return selected ? kUiSelected : kUiNormal; }

void quad(const UiColour& c, float x0, float y0, float x1, float y1) {
    g_painter->quad(c.r, c.g, c.b, c.a, x0, y0, x1, y1);
}

void text_at(const UiColour& c, float x, const char* text) {
    g_painter->push();
    g_painter->translate(x, 0, 0);
    g_painter->text(c.r, c.g, c.b, c.a, text);
    g_painter->pop();
}

// Draws f() with the origin moved along x.
template <typename F>
void shifted(float dx, F f) {
    // Only the drawing moves here; the pen stays, so pixel positions worked out from the pen don't
    // follow the shift.
    g_painter->push();
    g_painter->translate(dx, 0, 0);
    f();
    g_painter->pop();
}

int32_t truncate_px(float v) { return int32_t(v); }

}  // namespace

void widget_set_painter(const WidgetPainter* painter) { g_painter = painter ? painter : &kWidgetGlPainter; }

void widget_begin_frame(float u, float dx, float dy, MenuPen* pen) {
    const float W = g_race.frustum_hx, H = g_race.frustum_hy;
    float s;
    g_painter->push();
    if (H > 0 && W / H > kAspect) {
        // Wider than 4:3: the area is as high as the window, centred across it.
        g_painter->translate(-H * kAspect, H, -1);
        // The side margin in menu units: W = 2, H = 1 and u = 32 add 10.67, which at 30 pixels a
        // unit (960 pixels high) is 320, half of what a 1280 wide area leaves of 1920.
        pen->x = dx + (W - H * kAspect) * u / (2 * H);
        pen->y = dy;
        pen->scale_x = float(double(g_race.frame_height) / u);
        s = 2 * H / u;
    } else {
        // As wide as the window, centred vertically.
        g_painter->translate(-W, 0.75f * W, -1);
        pen->x = dx;
        // The margin above the area lowers y, as pen y points up: W = H = 1 and u = 32 give dy -
        // 5.33, which the negative scale_y turns into pixels down from the window's top.
        pen->y = W > 0 ? dy - (H - 0.75f * W) * (u * kAspect) / (2 * W) : dy;
        pen->scale_x = float(double(g_race.frame_width) / (u * (4.0 / 3.0)));
        s = 1.5f * W / u;
    }
    pen->scale_y = -pen->scale_x;
    g_painter->scale(s);
    // Comes after the scale so that dx and dy count in menu units; the pen already holds them.
    g_painter->translate(dx, dy, 0);
}

void widget_begin_screen(float u) {
    const float W = g_race.frustum_hx, H = g_race.frustum_hy;
    const float a = 2 * H / u;
    g_painter->push();
    // One unit measures a on this plane, so H - a puts the origin one unit below the top: H = 1
    // and u = 10 give a = 0.2 and y = 0.8.
    g_painter->translate(-W, H - a, -1);
    g_painter->scale(a);
}

void widget_end() { g_painter->pop(); }

void widget_translate(MenuPen* pen, float dx, float dy) {
    // Transform and pen move together; if only one did, rows would be drawn in one place and
    // clicked in another.
    g_painter->translate(dx, dy, 0);
    pen->x += dx;
    pen->y += dy;
}

void widget_draw_quad_rgba(float r, float g, float b, float a, float x0, float y0, float x1, float y1) {
    g_painter->quad(r, g, b, a, x0, y0, x1, y1);
}

void widget_draw_quad_colour(const UiColour& c, float x0, float y0, float x1, float y1) { quad(c, x0, y0, x1, y1); }

void widget_draw_frame(const UiColour& c, float x0, float y0, float x1, float y1) {
    // The strips don't overlap: top and bottom take the corners, the sides stop at y0 and y1. With
    // alpha 0.25 the border covers 1 - 0.75 * 0.75 = 0.44 of what is behind it, the inside 0.25.
    quad(c, x0 - kB, y1, x1 + kB, y1 + kB);  // top
    quad(c, x0 - kB, y0 - kB, x1 + kB, y0);  // bottom
    quad(c, x0 - kB, y0, x0, y1);            // left
    quad(c, x1, y0, x1 + kB, y1);            // right
    quad(c, x0 - kB, y0 - kB, x1 + kB, y1 + kB);
}

void widget_draw_label_box(const char* text, const UiColour& tc, const UiColour& bc, float width, float align) {
    text = text_or_empty(text);
    const float tw = font_text_width(text);
    // A text wider than the box widens it and gets no shift, whatever align is; a text of 4
    // centred in a width of 6 starts at 1.
    const float bw = std::max(width, tw);
    widget_draw_frame(bc, 0, 0, bw, 1);
    text_at(tc, (bw - tw) * align, text);
}

void widget_rect_clear(WidgetRect* rect) { *rect = {-1, -1, -1, -1}; }

WidgetRect widget_row_rect(const MenuPen& p, float width) {
    // scale_y is negative, so the upper edge p.y + 1 gives the smaller pixel y0: pen (2, -3),
    // scale 30 and width 15 give (60, 60)-(510, 90).
    return {truncate_px(p.x * p.scale_x), truncate_px((p.y + 1) * p.scale_y), truncate_px((p.x + width) * p.scale_x),
            truncate_px(p.y * p.scale_y)};
}

void widget_draw_button(MenuButton* button, int flag, const MenuPen& pen, float width, float align,
                        const UiColour& text_colour, const UiColour& box_colour) {
    (void)flag;
    // Taken from the width asked for, so the part of the box that a long label adds beyond it
    // takes no clicks.
    button->rect = widget_row_rect(pen, width);
    widget_draw_label_box(button->label, text_colour, box_colour, width, align);
}

void widget_draw_button_hl(MenuButton* button, int selected, const MenuPen& pen, float width, float align) {
    const UiColourPair& p = row_pair(selected);
    widget_draw_button(button, 0, pen, width, align, p.text, p.box);
}

void widget_draw_list_row(MenuButton* button, int selected, const MenuPen& pen, float width, float align,
                          int row_index) {
    const UiColourPair& p = selected ? kUiSelected : (row_index & 1) ? kUiListOdd : kUiListEven;
    widget_draw_button(button, 0, pen, width, align, p.text, p.box);
}

void widget_draw_option(MenuOption* option, int selected, const MenuPen& pen, float width, float align, float split) {
    option->rect = widget_row_rect(pen, width);
    // Both boxes stop kB short of the split so that their borders meet there: width 15 and split
    // 0.4 give a label of 0..5.875 and a value of 6.125..15.
    const float s = width * split;
    widget_draw_label_box(option->label, kUiLabel.text, kUiLabel.box, s - kB, align);
    const UiColourPair& p = row_pair(selected);
    shifted(s + kB, [&] { widget_draw_label_box(widget_option_text(option), p.text, p.box, width * (1 - split) - kB, align); });
}

void widget_draw_slider(MenuSlider* slider, int selected, const MenuPen& pen, float width, float align, float split) {
    slider->rect = widget_row_rect(pen, width);
    char widest[64], value[64];
    // The value column is sized by the largest number, at least 1000.00, and not by the current
    // one, so it keeps its width while the value changes.
    std::snprintf(widest, sizeof widest, "%.2f", std::max(slider->max, 1000.0));
    std::snprintf(value, sizeof value, "%.2f", slider->value);
    const float vw = font_text_width(widest);
    const double range = slider->max - slider->min;
    // A value of 30 in 20..60 fills 0.25; an empty range fills nothing instead of dividing by 0.
    const float fill = range > 0 ? float(std::clamp((slider->value - slider->min) / range, 0.0, 1.0)) : 0.0f;
    const float s = width * split;

    widget_draw_label_box(slider->label, kUiLabel.text, kUiLabel.box, (s - vw) - 3 * kB, align);
    shifted((s - vw) - kB, [&] { widget_draw_label_box(value, kUiLabel.text, kUiLabel.box, vw, 1.0f); });
    const float t = s + kB;
    // widget_slider_key turns a pointer position between these two pixels into a value, so they
    // must match the track drawn below.
    slider->track_x0 = truncate_px((pen.x + t) * pen.scale_x);
    slider->track_x1 = truncate_px((pen.x + width) * pen.scale_x);
    const UiColourPair& p = row_pair(selected);
    widget_draw_frame(p.box, t, 0, width, 1);
    quad(p.text, t, 0, t + (width - t) * fill, 1);
}

void widget_draw_textfield(MenuTextField* field, int selected, const MenuPen& pen, float width, float align,
                           float split) {
    field->rect = widget_row_rect(pen, width);
    const float s = width * split;
    widget_draw_label_box(field->label, kUiLabel.text, kUiLabel.box, s - kB, align);
    const UiColourPair& p = row_pair(selected);
    shifted(s + kB, [&] {
        // A frame of fixed width, not a label box: a longer text runs past it rather than widening
        // it.
        widget_draw_frame(p.box, 0, 0, width * (1 - split) - kB, 1);
        // Drawn before the text, since the block is opaque and would cover the character.
        if (selected) widget_draw_cursor(field, 0.5f, 0.5f, 0.5f, field->cursor);
        text_at(p.text, 0, text_or_empty(field->text));
    });
}

void widget_draw_cursor(const MenuTextField* field, float r, float g, float b, int32_t position) {
    const char* text = text_or_empty(field->text);
    const size_t len = std::strlen(text);
    if (position < 0 || size_t(position) > len) return;
    const std::string before(text, size_t(position));
    const char at[2] = {size_t(position) < len ? text[position] : ' ', 0};
    const float x = font_text_width(before.c_str());
    g_painter->solid_quad(r, g, b, x, 0, x + font_text_width(at), 1);
}
