// The editor's key handler: pointer buttons to the panel or the map, panning,
// zoom and strength keys, tool keys, save and undo.
#include "editor/editor_brush.h"
#include "editor/editor_input.h"
#include "editor/editor_panel.h"
#include "editor/editor_pov.h"
#include "editor/editor_save.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_undo.h"
#include "editor/editor_view.h"
#include "engine/menu_keys.h"
#include "engine/race_state.h"
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kTab = 9, kBackspace = 8, kDelete = 0x7f;

void push_ok() {
    edit_status("OK");
    edit_undo_push();
}

// Runs for a left press that lands on no widget. Raise, lower, smooth and snap only push here; the
// gate and object tools act at once.
void tool_press() {
    EditorState& e = g_editor;
    switch (e.tool) {
    case kToolRaise:
    case kToolLower:
    case kToolSmooth:
    case kToolSnap: push_ok(); break;
    case kToolSmudge:
        edit_pointer_map_point(&e.smudge_x, &e.smudge_z);
        push_ok();
        break;
    case kToolGradientPlacement: edit_gradient_placement_press(); break;
    case kToolGradientEdit: edit_gradient_edit_click(); break;
    case kToolTimingGate: edit_gate_press(); break;
    case kToolBillboards: edit_billboard_press(); break;
    case kToolStatues: edit_statue_pick(); break;
    case kToolDecals: edit_decal_pick(); break;
    default: break;  // gradient painting and tiles start with the first tick
    }
}

void tool_release() {
    EditorState& e = g_editor;
    int32_t tool = e.tool;
    // This tests a range of tool numbers, so a tool numbered between these two also gets its push
    // on release.
    if (tool >= kToolRaise && tool <= kToolSnap) {
        // A pass still under way goes on in the next ticks, and the push
        // follows its end, so that letting go never waits for a large brush.
        if (e.pass.active)
            e.push_after_pass = 1;
        else
            push_ok();
    }
    if (tool == kToolGradientPlacement) edit_gradient_placement_release();
}

// Clamping lets the keys step past either end of the slider without leaving its range.
void set_slider(MenuSlider* s, double v) { s->value = std::clamp(v, s->min, s->max); }

// The typed characters of every tool. 1 when the character is one of them.
int typed_key(uint32_t c) {
    EditorState& e = g_editor;
    EditorPanel& p = g_edit_panel;
    // Keys common to all tools are matched first; only the rest reach the current tool's own keys
    // below.
    switch (c) {
    case '=': set_slider(&p.zoom, p.zoom.value + 0.5); return 1;
    case '-': set_slider(&p.zoom, p.zoom.value - 0.5); return 1;
    case ']': set_slider(&p.strength, p.strength.value + p.strength.step); return 1;
    case '[': set_slider(&p.strength, p.strength.value - p.strength.step); return 1;
    case 'i':
        // The key counts as taken under every tool, though only the statue tool acts on it.
        if (e.tool == kToolStatues) edit_statue_interpolate();
        return 1;
    case 's': edit_save(); return 1;
    case 'p': edit_pov_export(); return 1;
    case 'u': push_ok(); return 1;
    case kBackspace: edit_undo_step(); return 1;
    case 'f': edit_gradient_flatten(); return 1;
    case '1': edit_set_tool(kToolSmooth); return 1;
    case '2': edit_set_tool(kToolSnap); return 1;
    case '3':
    case '4':
    case '5':
    // Needs four consecutive tool numbers: '5' gives kToolLinearPaint + 2.
    case '6': edit_set_tool(kToolLinearPaint + int32_t(c - '3')); return 1;
    case '7': edit_set_tool(kToolGradientPlacement); return 1;
    case '8': edit_set_tool(kToolGradientEdit); return 1;
    case '9': edit_set_tool(kToolTimingGate); return 1;
    default: break;
    }
    bool del = c == kDelete || c == 'x';
    switch (e.tool) {
    case kToolBillboards:
        if (del) edit_billboard_delete();
        // Tells whether the key was a delete key, not whether a billboard was removed.
        return del;
    case kToolStatues:
        if (del) edit_statue_delete();
        if (c == 'd') edit_statue_duplicate();
        return del || c == 'd';
    case kToolDecals:
        // A radius of 0 makes the delete use the pick radius; the 50 below is used as given.
        if (del) edit_decal_delete(0.0f);
        if (c == 'X') edit_decal_delete(50.0f);
        // Chained: the copy goes one spacing from the selected decal towards the pointer, not
        // under it.
        if (c == 'd') edit_decal_add(1);
        return del || c == 'X' || c == 'd';
    default: return 0;
    }
}

}  // namespace

void edit_hover_test() {
    EditorState& e = g_editor;
    // While the pointer rests, the last result stands, even if the widgets have changed since.
    if (e.hover_x == g_race.pointer_x && e.hover_y == g_race.pointer_y) return;
    e.hover_x = g_race.pointer_x;
    e.hover_y = g_race.pointer_y;
    e.hovered = widget_find_hit(edit_panel_hit_list());
}

void edit_set_tool(int32_t tool) {
    EditorState& e = g_editor;
    if (tool == e.tool || tool < 0 || tool >= kEditorTools) return;
    // The push comes before the switch, while the old tool is still current.
    push_ok();
    e.tool = tool;
    // The old tool's rows stay hittable until the panel is drawn again.
    edit_panel_hide_tool_rows();
    // No real pointer position matches this, so the next hover test searches again even if the
    // pointer has not moved.
    e.hover_x = e.hover_y = INT32_MIN;
}

void edit_pov_export() { edit_status(pov_export_track() ? "Pov!" : "Pov failed!"); }

// Order matters: pointer buttons come first, then a hovered widget, then the arrow keys, and typed
// characters last.
int edit_key(int code_in, int down) {
    EditorState& e = g_editor;
    if (!edit_started()) return 0;
    uint32_t code = uint32_t(code_in);
    if (code == kTab) return 0;
    bool typed = down && code < 256;
    if (typed) {
        // Only printable codes are shown as a character: 0x61 gives "Pressed 0x61 ('a')", while
        // backspace gives just "Pressed 0x08".
        if (code >= 32 && code < 127)
            std::snprintf(e.status_buffer, sizeof e.status_buffer, "Pressed 0x%02x ('%c')", code, char(code));
        else
            std::snprintf(e.status_buffer, sizeof e.status_buffer, "Pressed 0x%02x", code);
        e.status = e.status_buffer;
    }
    // Must come before the branches below, which choose between panel and map by e.hovered.
    edit_hover_test();

    if (menu_key_is(code, g_menu_keys.cursor_left)) {
        if (down) {
            e.tick = 0;
            if (e.hovered >= 0) {
                // One field tells what the button holds: 0 for nothing, kHeldStroke for the map,
                // otherwise the widget index plus kHeldWidget.
                e.held = e.hovered + kHeldWidget;
                edit_widget_action(code);
                return 0;
            }
            e.held = kHeldStroke;
            tool_press();
            return 1;
        }
        // Goes by where the press began, so a stroke let go over the panel still ends properly.
        if (e.held == kHeldStroke) tool_release();
        e.held = 0;
        return 1;
    }
    if (menu_key_is(code, g_menu_keys.cursor_right)) {
        e.panning = down;
        if (down) {
            // Panning starts from the pointer's position at the press.
            e.pan_x = float(g_race.pointer_x);
            e.pan_y = float(g_race.pointer_y);
        }
        return 1;
    }
    // A hovered widget takes every remaining key, so typing over the panel never reaches the
    // tools.
    if (e.hovered >= 0) {
        if (down) edit_widget_action(code);
        return 1;
    }
    const MenuKeys& k = g_menu_keys;
    bool lr = menu_key_is(code, k.left) || menu_key_is(code, k.right);
    bool ud = menu_key_is(code, k.up) || menu_key_is(code, k.down);
    if (lr || ud) {
        if (down) {
            // Each zoom level halves the step: with a world size of 4096, zoom 0 moves 1024 and
            // zoom 2 moves 256.
            float step = e.terrain->world_size / std::exp2(edit_zoom()) / 4.0f;
            bool back = menu_key_is(code, k.left) || menu_key_is(code, k.up);
            (lr ? e.view_x : e.view_z) += back ? -step : step;
        }
        return 1;
    }
    // Key releases and codes from 256 up stop here.
    if (!typed) return 0;
    return typed_key(code);
}
