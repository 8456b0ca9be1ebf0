#pragma once
// The gradient and object tools as the key handler, the update and the panel
// run them. p below is the pointer's map point (edit_pointer_map_point).
//
// What exists today: new gradients and flattening. Every other entry here
// does nothing yet (the values answer 0, as for a gradient without points),
// so the tools that call them change nothing.

// --- Gradients ---------------------------------------------------------------

// Appends a gradient from the middle of the view 50 ft along +x with a flat
// profile and selects it. 1, or 0 when the array could not grow.
int edit_gradient_new();
// The selected gradient's profile becomes (0, 0) and (its length, 0), both Line.
void edit_gradient_flatten();
// "Copy Gradient": a copy of the selected gradient 10 ft to its side.
void edit_gradient_copy();
// "Set From Terrain": the selected gradient's profile sampled from the ground.
void edit_gradient_set_from_terrain();
// The tangent slope of the selected gradient's profile at point i.
float edit_gradient_point_slope(int i);
// Painting values at a map point for the gradient painting tools.
float edit_gradient_linear_value(float x, float z);
float edit_gradient_radial_value(float x, float z);
// Gradient Placement: the press, the drag each tick while held, the release.
void edit_gradient_placement_press();
void edit_gradient_placement_drag();
void edit_gradient_placement_release();
// Gradient Edit: the press and the drag each tick while held.
void edit_gradient_edit_click();
void edit_gradient_edit_drag();

// --- Objects -----------------------------------------------------------------
// Presses on the map, drags each tick while the button is held, typed keys.

void edit_gate_press();
void edit_gate_drag();
void edit_billboard_press();
void edit_billboard_drag();
void edit_billboard_delete();            // DEL or x
void edit_statue_pick();
void edit_statue_drag();
void edit_statue_delete();               // DEL or x
void edit_statue_duplicate();            // d
void edit_statue_interpolate();          // i
void edit_tile_paint();                  // every 32nd tick while held
void edit_decal_pick();
void edit_decal_drag();
void edit_decal_add(int chained);        // d: chained 1
void edit_decal_delete(float radius);    // DEL or x: 0 (the pick radius); X: 50
