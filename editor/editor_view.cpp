// The editor view's frame: the map, then the tool panel over its left side.
#include "editor/editor_view.h"

#include "editor/editor_panel.h"
#include "editor/editor_state.h"

// The top-down map of the track with the tools' symbols is not drawn yet: the
// view shows the panel over the cleared frame.
void edit_draw_map() {}

void edit_draw() {
    if (!edit_started()) return;
    edit_draw_map();
    edit_panel_draw();
}
