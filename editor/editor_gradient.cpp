// Gradients: creation and flattening. Their evaluation, copying, sampling and
// editing do nothing yet (see editor_tools.h).
#include "editor/editor_state.h"
#include "editor/editor_tools.h"

#include <cmath>

int edit_gradient_new() {
    EditorState& e = g_editor;
    Gradient g{};
    // The map point under the middle of the window is the view centre.
    g.sx = e.view_x;
    g.sz = e.view_z;
    g.ex = e.view_x + 50.0f;
    g.ez = e.view_z;
    if (!vorn_array_init(&g.points, sizeof(ProfilePoint)) || !vorn_array_init(&g.types, 1) ||
        !vorn_array_append(&e.gradients, &g)) {
        vorn_array_free(&g.points);
        vorn_array_free(&g.types);
        return 0;
    }
    e.gradient = e.gradients.count - 1;
    edit_gradient_flatten();
    return 1;
}

void edit_gradient_flatten() {
    Gradient* g = edit_selected_gradient();
    if (!g) return;
    g->points.count = 0;
    g->types.count = 0;
    float length = std::hypot(g->ex - g->sx, g->ez - g->sz);
    const ProfilePoint ends[2] = {{0.0f, 0.0f}, {length, 0.0f}};
    const uint8_t line = kSegmentLine;
    for (const ProfilePoint& p : ends) {
        // A zero-length gradient keeps one point: distances must increase.
        if (g->points.count > 0 && !(p.d > 0.0f)) break;
        if (vorn_array_append(&g->points, &p) && !vorn_array_append(&g->types, &line)) g->points.count--;
    }
    g_editor.point = -1;
}

void edit_gradient_copy() {}
void edit_gradient_set_from_terrain() {}
float edit_gradient_point_slope(int) { return 0.0f; }
float edit_gradient_linear_value(float, float) { return 0.0f; }
float edit_gradient_radial_value(float, float) { return 0.0f; }
void edit_gradient_placement_press() {}
void edit_gradient_placement_drag() {}
void edit_gradient_placement_release() {}
void edit_gradient_edit_click() {}
void edit_gradient_edit_drag() {}
