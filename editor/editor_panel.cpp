// The editor's tool panel: its widgets, what each does, and its layout.
#include "editor/editor_panel.h"

#include "editor/editor_brush.h"
#include "editor/editor_input.h"
#include "editor/editor_save.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/race_state.h"
#include "engine/texture.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keeps the tool panel's widget values in one global and connects them to the screen and to the
// editor. A widget is known by its EditorWidget index: three lookups turn that index into the
// slider, option or button behind it, and from there into its rectangle. Drawing lays out the rows
// for the current tool and hides the rows of the others, and the hit list hands out pointers to
// those same rectangles. Input comes back as the hovered index plus an event code, which changes
// the widget's value or calls an editing function.
const char* const kSubModes[] = {"Assign", "Raise Only", "Lower Only"};
const char* const kSegmentTypes[] = {"Line", "Curve"};
const char* const kOrientations[] = {"Copy", "Random", "Flow", "Flow2", "Uphill"};
const char* const kNoYes[] = {"No", "Yes"};

// Stands for "not on screen"; a widget keeps it from the defaults until a draw gives it a real
// place.
constexpr WidgetRect kHidden = {-1, -1, -1, -1};

// The value comes before the step: Zoom's 1, 0.125, -3, 8 means it starts at 1, moves by 0.125 and
// runs from -3 to 8.
MenuSlider slider(const char* label, double value, double step, double min, double max) {
    return MenuSlider{label, value, step, min, max, kHidden, -1, -1};
}
MenuOption option(const char* label, const char* const* items, int32_t count, int32_t index) {
    return MenuOption{label, items, count, index, kHidden};
}
MenuButton button(const char* label) { return MenuButton{label, kHidden}; }

// Builds the complete panel by value, so that start-up and edit_panel_reset share one set of
// defaults. The loop fills tools[16], so kEditorTools must not exceed 16.
EditorPanel panel_defaults() {
    EditorPanel p;
    for (int i = 0; i < kEditorTools; i++) p.tools[i] = button(kEditorToolNames[i]);
    // The count is written by hand and must equal the length of the name array. The chosen index
    // is used directly as the enum value, so the names must also stay in enum order.
    p.submode = option("SubMode", kSubModes, 3, kSubModeAssign);
    p.save = button("Save");
    p.zoom = slider("Zoom", 1, 0.125, -3, 8);
    // An exponent of 2: the default 3 gives a strength of 8, and the ends -5 and 5 give 0.03125
    // and 32.
    p.strength = slider("Strength", 3, 0.25, -5, 5);
    p.focus = slider("Focus", 0.5, 0.03125, 0, 1);
    p.radius = slider("Radius", 64, 1, 1, 128);
    p.billboard_spacing = slider("Spacing", 1, 0.25, 0.25, 1000);
    p.height = slider("Height", 0, 0.25, -50, 50);
    p.new_gradient = button("New Gradient");
    p.copy_gradient = button("Copy Gradient");
    p.segment_type = option("Segment Type", kSegmentTypes, 2, kSegmentLine);
    p.granularity = slider("Granularity", 0, 0.0625, 0, 1);
    p.set_from_terrain = button("Set From Terrain");
    p.flatten = button("Flatten");
    p.set_switch_point = button("Set AI Switch Point");
    p.clear_switch_point = button("Clear AI Switch Point");
    p.tile = slider("Tile", 0, 1, 0, 255);
    p.decal_spacing = slider("Spacing", 0.75, 0.0625, 0.25, 4);
    p.orientation = option("Orientation", kOrientations, 5, kOrientFlow);
    p.hide_different = option("Hide different", kNoYes, 2, 0);
    p.dummy = button("dummy");
    return p;
}

// Rows of one tool only, hidden while another tool is current.
constexpr int32_t kToolRows[] = {
    kWidgetBillboardSpacing, kWidgetHeight,        kWidgetNewGradient,      kWidgetCopyGradient,
    kWidgetSegmentType,      kWidgetGranularity,   kWidgetSetFromTerrain,   kWidgetFlatten,
    kWidgetSetSwitchPoint,   kWidgetClearSwitchPoint, kWidgetTile,          kWidgetDecalSpacing,
    kWidgetOrientation,      kWidgetHideDifferent};

// The "Height" slider places the selected billboard at its value above the ground.
void billboard_height(double value) {
    const EditorState& e = g_editor;
    int32_t b = e.billboard;
    // Billboards below first_editable_billboard are left alone: with that at 10 and a count of 12,
    // only 10 and 11 can be moved.
    if (b < g_race.first_editable_billboard || b >= g_objects.billboards.count) return;
    if (e.terrain && e.terrain->read_only) return;
    Billboard* bb = track_billboard(b);
    // The offset is relative to the ground and y is absolute, so both are written together to
    // agree. Over ground at 12, a slider value of 2.5 stores offset 2.5 and y 14.5.
    bb->y_offset = float(value);
    bb->y = terrain_height(bb->x, bb->z) + float(value);
}

// Stores the option's index as the type byte of the selected point. This relies on kSegmentTypes
// being in the order of the segment constants, since gradient_point_lines compares the byte with
// kSegmentLine. Without a selected gradient or a valid point, nothing changes.
void segment_type(int32_t index) {
    Gradient* g = edit_selected_gradient();
    if (!g || g_editor.point < 0 || g_editor.point >= g->types.count) return;
    vorn_array_items<uint8_t>(&g->types)[g_editor.point] = uint8_t(index);
}

// Returns null for an index that isn't a slider, which is how callers find out a widget's kind. A
// new widget needs a case in exactly one of the three lookups, or edit_widget_rect has no
// rectangle for it.
MenuSlider* slider_of(int32_t i) {
    EditorPanel& p = g_edit_panel;
    switch (i) {
    case kWidgetZoom: return &p.zoom;
    case kWidgetStrength: return &p.strength;
    case kWidgetFocus: return &p.focus;
    case kWidgetRadius: return &p.radius;
    case kWidgetBillboardSpacing: return &p.billboard_spacing;
    case kWidgetHeight: return &p.height;
    case kWidgetGranularity: return &p.granularity;
    case kWidgetTile: return &p.tile;
    case kWidgetDecalSpacing: return &p.decal_spacing;
    default: return nullptr;
    }
}

MenuOption* option_of(int32_t i) {
    EditorPanel& p = g_edit_panel;
    switch (i) {
    case kWidgetSubMode: return &p.submode;
    case kWidgetSegmentType: return &p.segment_type;
    case kWidgetOrientation: return &p.orientation;
    case kWidgetHideDifferent: return &p.hide_different;
    default: return nullptr;
    }
}

MenuButton* button_of(int32_t i) {
    EditorPanel& p = g_edit_panel;
    // The tool buttons are consecutive indices, so a range test replaces sixteen cases: index 3
    // gives tools[3].
    if (i >= kWidgetTool0 && i < int32_t(kWidgetTool0) + int32_t(kEditorTools)) return &p.tools[i - kWidgetTool0];
    switch (i) {
    case kWidgetSave: return &p.save;
    case kWidgetNewGradient: return &p.new_gradient;
    case kWidgetCopyGradient: return &p.copy_gradient;
    case kWidgetSetFromTerrain: return &p.set_from_terrain;
    case kWidgetFlatten: return &p.flatten;
    case kWidgetSetSwitchPoint: return &p.set_switch_point;
    case kWidgetClearSwitchPoint: return &p.clear_switch_point;
    case kWidgetDummy: return &p.dummy;
    default: return nullptr;
    }
}

// The widget index doubles as the tool number, which holds because kWidgetTool0 is 0 and the tool
// buttons come first.
void button_action(int32_t i) {
    if (i < kEditorTools) {
        edit_set_tool(i);
        return;
    }
    switch (i) {
    case kWidgetSave: edit_save(); break;
    case kWidgetNewGradient: edit_gradient_new(); break;
    case kWidgetCopyGradient: edit_gradient_copy(); break;
    case kWidgetSetFromTerrain: edit_gradient_set_from_terrain(); break;
    case kWidgetFlatten: edit_gradient_flatten(); break;
    case kWidgetSetSwitchPoint: edit_switch_point(1); break;
    case kWidgetClearSwitchPoint: edit_switch_point(0); break;
    default: break;  // "dummy" does nothing
    }
}

}  // namespace

EditorPanel g_edit_panel = panel_defaults();

// The pointer leads into g_edit_panel itself, so writing through it moves or hides the real
// widget.
WidgetRect* edit_widget_rect(int32_t i) {
    if (MenuSlider* s = slider_of(i)) return &s->rect;
    if (MenuOption* o = option_of(i)) return &o->rect;
    if (MenuButton* b = button_of(i)) return &b->rect;
    return nullptr;
}

// The array is static and refilled on each call, so the result outlives the call but is shared by
// all callers. It holds pointers, so later layout changes show through it. Null is the end mark,
// so each index below kEditorWidgets must have a rectangle.
WidgetHitList edit_panel_hit_list() {
    static const WidgetRect* list[kEditorWidgets + 1];
    for (int32_t i = 0; i < kEditorWidgets; i++) list[i] = edit_widget_rect(i);
    list[kEditorWidgets] = nullptr;
    return list;
}

// Assigns in place, so rectangle pointers handed out earlier stay valid; they read as hidden until
// the next draw.
void edit_panel_reset() { g_edit_panel = panel_defaults(); }

void edit_panel_set_tile_max(int max) {
    MenuSlider& t = g_edit_panel.tile;
    t.max = std::clamp(max, 0, 255);
    // Lowering the maximum can leave the value above it, so the value is clamped again: at 40 with
    // a new maximum of 12 it becomes 12. The slider's minimum is 0 and the maximum is never below
    // that, so the bounds can't cross.
    t.value = std::clamp(t.value, t.min, t.max);
}

int32_t edit_panel_tile_type() {
    const TerrainRecord* t = g_editor.terrain;
    // Rounds down before the clamp, so 7.9 names type 7; a terrain with only 7 types (0 to 6) then
    // yields -1.
    int32_t type = int32_t(std::clamp(std::floor(g_edit_panel.tile.value), 0.0, 255.0));
    if (!t || type >= t->tiles.count) return -1;
    return type;
}

void edit_panel_hide_tool_rows() {
    for (int32_t i : kToolRows) widget_rect_clear(edit_widget_rect(i));
}

// Most widgets just keep their new value for the tools to read later. Height and Segment Type also
// write it straight into the selected billboard or gradient point, after each event they receive.
void edit_widget_action(uint32_t code) {
    int32_t i = g_editor.hovered;
    if (i < 0 || i >= kEditorWidgets) return;
    if (MenuSlider* s = slider_of(i)) {
        widget_slider_key(s, code);
        if (i == kWidgetHeight) billboard_height(s->value);
    } else if (MenuOption* o = option_of(i)) {
        widget_option_key(o, code);
        if (i == kWidgetSegmentType) segment_type(o->index);
    } else if (MenuButton* b = button_of(i)) {
        // Hovering sends other codes here too, so the button runs its action only for a code that
        // the widget kit counts as an activation.
        if (widget_button_activated(b, code)) button_action(i);
    }
}

namespace {

// Sizes are in panel units of 1/64 of the window height. At 720 pixels a unit is 11.25 pixels, so
// a row is 225 pixels wide and rows are 16.875 pixels apart.
constexpr float kRowWidth = 20.0f;
constexpr float kRowStep = 1.5f;
constexpr float kSplit = 0.5f;
const UiColour kValueText = {0.9f, 0.9f, 0.9f, 1.0f};
const UiColour kValueBox = {0, 0, 0, 0.25f};

// Draws one row after another down the panel. Each drawing method steps down first and then draws,
// so rows can't overlap and callers need no positions, only the right order of calls.
struct PanelPen {
    MenuPen pen;
    int32_t hovered;

    void next() { widget_translate(&pen, 0, -kRowStep); }
    void button(int32_t i, bool current = false) {
        next();
        widget_draw_button_hl(button_of(i), current || hovered == i, pen, kRowWidth, 0);
    }
    void option(int32_t i) {
        next();
        widget_draw_option(option_of(i), hovered == i, pen, kRowWidth, 0, kSplit);
    }
    void slider(int32_t i) {
        next();
        widget_draw_slider(slider_of(i), hovered == i, pen, kRowWidth, 0, kSplit);
    }
    // Text lines are drawn without the pen or a widget, so they take up a row but can't be
    // hovered.
    void line(const char* text) {
        next();
        widget_draw_label_box(text, kValueText, kValueBox, kRowWidth, 0);
    }
};

// The "Slope" line of Gradient Edit: the slope of the segment that begins at
// the selected point when it is a Line, else the tangent at the point.
void gradient_point_lines(PanelPen& p, const Gradient* g, int32_t k) {
    if (!g || k < 0 || k >= g->points.count || k >= g->types.count) return;
    char text[64];
    bool line = vorn_array_items<uint8_t>(&g->types)[k] == kSegmentLine;
    std::snprintf(text, sizeof text, "Slope: %.3f", double(edit_gradient_point_slope(line ? k + 1 : k)));
    p.line(text);
    std::snprintf(text, sizeof text, "Height: %.2f", double(vorn_array_items<ProfilePoint>(&g->points)[k].h));
    p.line(text);
}

// Draws the rows of the current tool and marks their indices in shown. The caller hides the
// unmarked ones, so a row drawn here without being marked would lose its rectangle again.
void tool_rows(PanelPen& p, bool shown[kEditorWidgets], EditTilePicture tile_picture) {
    const EditorState& e = g_editor;
    char text[160];
    auto row = [&](int32_t i, void (PanelPen::*draw)(int32_t)) {
        shown[i] = true;
        (p.*draw)(i);
    };
    // PanelPen::button has a second parameter, so its address doesn't fit row's pointer type and
    // buttons need their own helper.
    auto button_row = [&](int32_t i) {
        shown[i] = true;
        p.button(i);
    };
    switch (e.tool) {
    case kToolBillboards: {
        row(kWidgetBillboardSpacing, &PanelPen::slider);
        row(kWidgetHeight, &PanelPen::slider);
        const char* name = nullptr;
        if (e.billboard >= 0 && e.billboard < g_objects.billboards.count) {
            uint32_t tex = track_billboard(e.billboard)->texture;
            name = tex ? tex_name_by_tid(tex) : nullptr;
        }
        p.line(name ? name : "[none]");
        break;
    }
    case kToolGradientPlacement:
        button_row(kWidgetNewGradient);
        button_row(kWidgetCopyGradient);
        if (const Gradient* g = edit_selected_gradient()) {
            // Horizontal distance only, from start to end in x and z: differences of 3 and 4 print
            // 5.00, whatever the heights.
            std::snprintf(text, sizeof text, "Length: %.2f", double(std::hypot(g->ex - g->sx, g->ez - g->sz)));
            p.line(text);
        }
        break;
    case kToolGradientEdit:
        row(kWidgetSegmentType, &PanelPen::option);
        row(kWidgetGranularity, &PanelPen::slider);
        // Leaves a gap of two rows (2 x 1.5) between the settings and the buttons.
        widget_translate(&p.pen, 0, -3.0f);
        button_row(kWidgetSetFromTerrain);
        button_row(kWidgetFlatten);
        gradient_point_lines(p, edit_selected_gradient(), e.point);
        break;
    case kToolTimingGate:
        p.line(edit_switch_point_text());
        button_row(kWidgetSetSwitchPoint);
        button_row(kWidgetClearSwitchPoint);
        break;
    case kToolTilemap:
        row(kWidgetTile, &PanelPen::slider);
        // The picture of the tile the slider names, below it; a slider value
        // past the terrain's tile types names none.
        widget_translate(&p.pen, 0.5f, -4.5f);
        // The pen moved 4.5 units down and the picture reaches 4 units up from it, which leaves
        // 0.5 below the slider. The space is used even when no picture is drawn, so the lines
        // underneath don't jump.
        if (tile_picture) {
            int32_t type = edit_panel_tile_type();
            if (type >= 0) tile_picture(type);
        }
        // Only the indent is undone; the downward move stays so that the next rows start under the
        // picture.
        widget_translate(&p.pen, -0.5f, 0);
        break;
    case kToolDecals:
        row(kWidgetDecalSpacing, &PanelPen::slider);
        row(kWidgetOrientation, &PanelPen::option);
        row(kWidgetHideDifferent, &PanelPen::option);
        break;
    default: break;
    }
}

}  // namespace

void edit_panel_draw(EditTilePicture tile_picture) {
    const EditorState& e = g_editor;
    const float fh = g_race.frustum_hy;
    const float h = float(g_race.frame_height);
    // Leaves before widget_begin_screen, so begin and end stay paired. The negated comparisons
    // also catch NaN.
    if (!edit_started() || !(fh > 0.0f) || !(h > 0.0f)) return;
    // One panel unit is 1/64 of the window's height, from its top-left
    // corner (the screen transform's origin lies one unit below the top).
    widget_begin_screen(64.0f);
    PanelPen p{{0, 0, h / 64.0f, -h / 64.0f}, e.hovered};
    // Lifts the drawing origin to the top of the window, then sets the pen's y back to 0 so that
    // rows are counted from there.
    widget_translate(&p.pen, 0, 1.0f);
    p.pen.y = 0;
    // In pixels, not units: at a height of 1080 the width is 20 x 1080 / 64 = 337.5, cut to 337.
    g_edit_panel.dummy.rect = {0, 0, int32_t(20.0f * h / 64.0f), g_race.frame_height};

    // y grows upwards, so the column runs from -64 at the bottom to 0 at the top. The four strips
    // after it have alphas 0.4375, 0.3125, 0.1875 and 0.0625.
    widget_draw_quad_rgba(0, 0, 0, 0.5f, 0, -64, 21, 0);
    // The column's edge fades out.
    for (int i = 0; i < 4; i++)
        widget_draw_quad_rgba(0, 0, 0, 0.5f * (1.0f - (float(i) + 0.5f) / 4.0f), 21 + 0.0625f * float(i), -64,
                              21 + 0.0625f * float(i + 1), 0);

    widget_translate(&p.pen, 0.5f, 0);
    for (int32_t i = 0; i < kEditorTools; i++) p.button(kWidgetTool0 + i, e.tool == i);
    p.option(kWidgetSubMode);
    p.button(kWidgetSave);
    p.slider(kWidgetZoom);
    p.slider(kWidgetStrength);
    p.slider(kWidgetFocus);
    p.slider(kWidgetRadius);

    char text[160];
    float s = edit_map_scale();
    float radius = edit_radius_pixels();
    // Scaled from window pixels to map units, with the inner radius in brackets: radius 64, focus
    // 0.5 and scale 2 print 128.00 (64.00).
    std::snprintf(text, sizeof text, "Actual Radius: %.2f (%.2f)", double(radius * s),
                  double(radius * edit_focus() * s));
    p.line(text);
    std::snprintf(text, sizeof text, "Actual Strength: %.3f", double(std::exp2(edit_strength())));
    p.line(text);

    // Starts all false on each draw, so after a tool change the old tool's rows lose their
    // rectangles in the loop below.
    bool shown[kEditorWidgets] = {};
    tool_rows(p, shown, tile_picture);
    for (int32_t i : kToolRows)
        if (!shown[i]) widget_rect_clear(edit_widget_rect(i));

    float px, pz;
    edit_pointer_map_point(&px, &pz);
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", double(px), double(terrain_height_of(e.terrain, px, pz)),
                  double(pz));
    p.line(text);
    // An empty line is still drawn when there is no status, which keeps the panel's length steady.
    p.line(e.status ? e.status : "");
    widget_end();
}
