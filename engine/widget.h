#pragma once
// The immediate-mode 2D widget kit of the menus, the loading screen, the
// overlay captions and the editor's panel.
//
// Every frame a screen draws its rows; each row stores the window-pixel
// rectangle where it was drawn, so that pointer clicks arriving with the next
// events can be matched against it. The records hold the settings' values and
// live for the whole run; the kit only draws and edits them and owns none of
// their strings.
//
// Geometry: all 2D drawing lies in the plane one unit in front of the eye
// (z = -1) of the current perspective projection, scaled into menu units, y up.
// A row occupies local y 0..1 and x 0..width at the current origin. Window
// pixels have y growing downwards. The frame size, the pointer and the
// frustum half extents come from g_race (engine/race_state.h); keys are the
// toolkit's event codes, compared with g_menu_keys (engine/menu_keys.h).
#include <cstdint>

// A widget's rectangle in window pixels (x0 < x1, y0 < y1), written when drawn;
// all four -1: hidden, never hit.
struct WidgetRect {
    int32_t x0, y0, x1, y1;
};

// A button or a list row; label NULL for an empty row.
struct MenuButton {
    const char* label;
    WidgetRect rect;
};

// A choice among texts; index is the setting's value (0..count-1).
struct MenuOption {
    const char* label;
    const char* const* items;
    int32_t count;
    int32_t index;
    WidgetRect rect;
};

// A number between min and max, moved by step.
struct MenuSlider {
    const char* label;
    double value, step, min, max;
    WidgetRect rect;           // the whole row
    int32_t track_x0, track_x1;  // the ends of the slider's track (window pixels)
};

// Editable text: text has room for capacity characters and the NUL.
struct MenuTextField {
    const char* label;
    int32_t capacity;
    char* text;
    int32_t cursor;  // 0..length
    int32_t insert;  // 1 inserts, 0 overwrites
    WidgetRect rect;
};

struct UiColour {
    float r, g, b, a;
};

// One screen's rectangles in row order, ended by NULL.
using WidgetHitList = const WidgetRect* const*;

// The layout pen: a position in menu units and the unit-to-pixel scale
// (scale_y negative), so a pen point (x, y) lies at window pixel (x * scale_x,
// y * scale_y).
struct MenuPen {
    float x, y;
    float scale_x, scale_y;
};

// --- Style ---------------------------------------------------------------

constexpr float kWidgetBorder = 0.125f;   // units
constexpr float kWidgetRowWidth = 15.0f;  // units: most menu rows and titles
constexpr float kWidgetMenuUnits = 32.0f; // the height every menu frame is laid out in
constexpr uint32_t kWidgetDragKey = 16;   // sent to the open menu when the pointer moves with the button held

struct UiColourPair {
    UiColour box, text;
};

extern const UiColourPair kUiLabel;          // label part of option, slider and text-field rows
extern const UiColourPair kUiNormal;         // a row
extern const UiColourPair kUiSelected;       // the row under the cursor
extern const UiColourPair kUiListOdd;        // list rows by index
extern const UiColourPair kUiListEven;
extern const UiColourPair kUiStart;          // emphasised buttons (the menus' start buttons)
extern const UiColourPair kUiStartSelected;
extern const UiColourPair kUiDark;           // further pairs of the menus
extern const UiColourPair kUiAlert;
extern const UiColour kUiMenuBackground;     // behind the menus

// --- Drawing back end ----------------------------------------------------

// What the kit draws with: GL by default; tests install a recorder. All
// coordinates are in the current transform's units.
struct WidgetPainter {
    void (*push)();                                  // save the transform
    void (*pop)();                                   // restore it
    void (*translate)(float x, float y, float z);
    void (*scale)(float s);                          // uniform
    // A blended, untextured quad at z = 0 (blending is off again afterwards).
    void (*quad)(float r, float g, float b, float a, float x0, float y0, float x1, float y1);
    // An opaque quad with blending and texturing off (the text cursor).
    void (*solid_quad)(float r, float g, float b, float x0, float y0, float x1, float y1);
    // Text at the origin in the given colour (the fonts' default-colour drawing).
    void (*text)(float r, float g, float b, float a, const char* text);
};
// Installs a back end; NULL restores GL. The record must outlive its use.
void widget_set_painter(const WidgetPainter* painter);

// --- Frame set-up ----------------------------------------------------------

// Pushes the menu transform: a 4:3 area units_high units high, centred in the
// window, its top-left corner the origin, moved by (dx, dy); fills the pen
// (its position is the pen origin in window-pixel-true menu units).
void widget_begin_frame(float units_high, float dx, float dy, MenuPen* pen);
// Pushes a transform in which the window is units_high units high, the origin
// at the left edge one unit below the top (text lines of captions and screens).
void widget_begin_screen(float units_high);
// Pops either transform.
void widget_end();
// Moves the drawing origin and the pen by (dx, dy) units.
void widget_translate(MenuPen* pen, float dx, float dy);

// --- Primitives ------------------------------------------------------------

void widget_draw_quad_rgba(float r, float g, float b, float a, float x0, float y0, float x1, float y1);
void widget_draw_quad_colour(const UiColour& c, float x0, float y0, float x1, float y1);
// A box with a border of kWidgetBorder outside (x0, y0)-(x1, y1): four strips
// and the whole box, so the border shows twice as dense.
void widget_draw_frame(const UiColour& c, float x0, float y0, float x1, float y1);
// The box every row is made of: at least width wide, wider for a longer text;
// the text shifted by (box width - text width) * align (0 left, 0.5 centred, 1 right).
void widget_draw_label_box(const char* text, const UiColour& text_colour, const UiColour& box_colour, float width,
                           float align);
// Hides a row from the hit tests.
void widget_rect_clear(WidgetRect* rect);
// The rectangle a row at the pen would cover: truncated window pixels.
WidgetRect widget_row_rect(const MenuPen& pen, float width);

// --- Rows (width in units; each stores its rectangle, then draws at the origin) --

void widget_draw_button(MenuButton* button, int flag, const MenuPen& pen, float width, float align,
                        const UiColour& text_colour, const UiColour& box_colour);
void widget_draw_button_hl(MenuButton* button, int selected, const MenuPen& pen, float width, float align);
void widget_draw_list_row(MenuButton* button, int selected, const MenuPen& pen, float width, float align,
                          int row_index);
// split: the label part's share of the width (0..1).
void widget_draw_option(MenuOption* option, int selected, const MenuPen& pen, float width, float align, float split);
void widget_draw_slider(MenuSlider* slider, int selected, const MenuPen& pen, float width, float align, float split);
void widget_draw_textfield(MenuTextField* field, int selected, const MenuPen& pen, float width, float align,
                           float split);
// The cursor block under the character at position (nothing past the text's end).
void widget_draw_cursor(const MenuTextField* field, float r, float g, float b, int32_t position);

// --- Values and input --------------------------------------------------------

// The current item's text ("" without items).
const char* widget_option_text(const MenuOption* option);
// Selects the first item equal to text; 0 and no change when there is none.
int widget_option_set_by_name(MenuOption* option, const char* text);
// Reads a single-precision number ("%f", no "nan" or "inf") from text: value
// = it clamped to min..max. 1/0.
int widget_slider_set_text(MenuSlider* slider, const char* text);
// Copies at most capacity characters. 1.
int widget_textfield_set(MenuTextField* field, const char* text);

// The pointer lies strictly inside the rectangle.
int widget_hit(const WidgetRect& rect);
// Index of the first rectangle holding the pointer, or -1.
int widget_find_hit(WidgetHitList list);
// Enter, keypad Enter or space, or the left button with the pointer on the row.
int widget_button_activated(const MenuButton* button, uint32_t key);
// Steps the index (Enter, keypad Enter, space, right and a click: +1; left: -1)
// and returns it as stepped (-1 or count at the ends); the stored index wraps.
int widget_option_key(MenuOption* option, uint32_t key);
// Left and right step the value; a click or a drag on the track sets it.
void widget_slider_key(MenuSlider* slider, uint32_t key);
// Moves the cursor, deletes (8 backspace, 127 delete) and types printable
// characters, inserting or overwriting as the field says.
void widget_textfield_key(MenuTextField* field, uint32_t key);
