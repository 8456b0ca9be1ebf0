#pragma once
// The editor's tool panel: 37 widgets of the widget kit in the order of its
// hit list. Their values live for the whole run (they are not saved); the
// "dummy" widget, last in the list, covers the whole panel column, so that a
// pointer over the panel never reaches the map.
#include "engine/widget.h"

#include <cstdint>

enum EditorWidget : int32_t {
    kWidgetTool0 = 0,  // the sixteen tool buttons, in EditorTool order
    kWidgetSubMode = 16,
    kWidgetSave,
    kWidgetZoom,
    kWidgetStrength,
    kWidgetFocus,
    kWidgetRadius,
    kWidgetBillboardSpacing,
    kWidgetHeight,
    kWidgetNewGradient,
    kWidgetCopyGradient,
    kWidgetSegmentType,
    kWidgetGranularity,
    kWidgetSetFromTerrain,
    kWidgetFlatten,
    kWidgetSetSwitchPoint,
    kWidgetClearSwitchPoint,
    kWidgetTile,
    kWidgetDecalSpacing,
    kWidgetOrientation,
    kWidgetHideDifferent,
    kWidgetDummy,
    kEditorWidgets
};

enum EditorSubMode : int32_t { kSubModeAssign, kSubModeRaiseOnly, kSubModeLowerOnly };
enum DecalOrientation : int32_t { kOrientCopy, kOrientRandom, kOrientFlow, kOrientFlow2, kOrientUphill };

struct EditorPanel {
    MenuButton tools[16];
    MenuOption submode;
    MenuButton save;
    MenuSlider zoom;       // Z: the map shows world size / 2^Z feet high
    MenuSlider strength;   // St: A = 2^St
    MenuSlider focus;      // inner radius / radius
    MenuSlider radius;     // window pixels
    MenuSlider billboard_spacing;
    MenuSlider height;
    MenuButton new_gradient, copy_gradient;
    MenuOption segment_type;
    MenuSlider granularity;
    MenuButton set_from_terrain, flatten, set_switch_point, clear_switch_point;
    MenuSlider tile;
    MenuSlider decal_spacing;
    MenuOption orientation;
    MenuOption hide_different;
    MenuButton dummy;
};

extern EditorPanel g_edit_panel;

// The rectangle of widget i (EditorWidget order).
WidgetRect* edit_widget_rect(int32_t i);
// The panel's hit list (37 rectangles and the end mark).
WidgetHitList edit_panel_hit_list();
// Every widget back to its built-in value, every rectangle hidden.
void edit_panel_reset();
// The "Tile" slider's maximum (the value is kept within it).
void edit_panel_set_tile_max(int max);

// Takes the rows that only some tools show out of the hit list (until the
// panel is drawn again).
void edit_panel_hide_tool_rows();

// Runs the hovered widget with an event code (or the drag code 16).
void edit_widget_action(uint32_t code);

// The tile type whose picture Tilemap Edit shows: the whole part of the
// "Tile" slider within 0..255; -1 when the terrain has no such tile type.
int32_t edit_panel_tile_type();

// Draws the picture of a tile type (below the current pen, 4 x 4 panel units
// upwards from it); the panel's layout alone needs none.
using EditTilePicture = void (*)(int32_t tile_type);

// Lays the panel out for the current tool: the rows drawn through the widget
// kit (which stores their rectangles), the rows of other tools hidden, and
// "dummy" over the whole column. Tilemap Edit shows the tile's picture
// through tile_picture when one is given.
void edit_panel_draw(EditTilePicture tile_picture = nullptr);

// Panel values as the tools use them.
inline float edit_zoom() { return float(g_edit_panel.zoom.value); }
inline float edit_strength() { return float(g_edit_panel.strength.value); }
inline float edit_focus() { return float(g_edit_panel.focus.value); }
inline float edit_radius_pixels() { return float(g_edit_panel.radius.value); }
inline int32_t edit_submode() { return g_edit_panel.submode.index; }
