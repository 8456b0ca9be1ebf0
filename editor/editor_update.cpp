// The editor's update in each tick of the editor view: hover, panning, the
// held widget and the current tool's stroke.
#include "editor/editor_brush.h"
#include "editor/editor_input.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_undo.h"
#include "editor/editor_view.h"
#include "engine/race_state.h"

namespace {

// Brushes run four times a second, Snap eight times, the tile map four times.
constexpr int32_t kBrushTicks = 32;
constexpr int32_t kSnapTicks = 16;

void run_stroke() {
    EditorState& e = g_editor;
    int32_t tick = e.tick++;
    switch (e.tool) {
    case kToolRaise:
    case kToolLower:
    case kToolSmooth:
    case kToolSmudge:
    case kToolLinearPaint:
    case kToolLinearAdd:
    case kToolRadialPaint:
    case kToolRadialAdd:
        // A large brush spreads its pass over the next ticks; the next pass
        // waits for it, so brushes run at most four times a second.
        if (e.pass.active || (tick % kBrushTicks == 0 && edit_brush_begin())) edit_pass_run(kPassWorkPerTick);
        break;
    case kToolSnap:
        if (e.pass.active || (tick % kSnapTicks == 0 && edit_snap_begin())) edit_pass_run(kPassWorkPerTick);
        break;
    case kToolGradientPlacement: edit_gradient_placement_drag(); break;
    case kToolGradientEdit: edit_gradient_edit_drag(); break;
    case kToolTimingGate: edit_gate_drag(); break;
    case kToolBillboards: edit_billboard_drag(); break;
    case kToolStatues: edit_statue_drag(); break;
    case kToolDecals: edit_decal_drag(); break;
    case kToolTilemap:
        if (tick % kBrushTicks == 0) edit_tile_paint();
        break;
    default: break;
    }
}

}  // namespace

void edit_update() {
    EditorState& e = g_editor;
    if (!edit_started()) return;
    edit_hover_test();
    if (e.panning) {
        float s = edit_map_scale();
        e.view_x += (e.pan_x - float(g_race.pointer_x)) * s;
        e.view_z += (e.pan_y - float(g_race.pointer_y)) * s;
        e.pan_x = float(g_race.pointer_x);
        e.pan_y = float(g_race.pointer_y);
    }
    // A pass that outlived its stroke's release ends, then the release's push.
    if (e.held != kHeldStroke) {
        if (e.pass.active) edit_pass_run(kPassWorkPerTick);
        if (!e.pass.active && e.push_after_pass) {
            edit_status("OK");
            edit_undo_push();
        }
    }
    if (e.held == 0) return;
    if (e.held >= kHeldWidget) {
        int32_t widget = e.held - kHeldWidget;
        if (widget == e.hovered) edit_widget_action(kWidgetDragKey);
        return;
    }
    run_stroke();
}
