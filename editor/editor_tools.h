#pragma once
// The gradient and object tools as the key handler, the update and the panel
// run them. p below is the pointer's map point (edit_pointer_map_point).
#include <cstdint>

struct TerrainRecord;

// --- Shared measures ---------------------------------------------------------

// One hundredth of the map view's height, at least 1 ft: the size of the
// map's symbols. Picks reach half of it (edit_pick_radius); statue and decal
// turning handles lie four of it from their centres (edit_handle_distance).
float edit_symbol_unit();
float edit_pick_radius();
float edit_handle_distance();
// A timing gate's turning handle: on its rim in its passing direction (its
// centre when it has none).
struct Gate;
void edit_gate_handle(const Gate& g, float* x, float* z);

// --- Gradients ---------------------------------------------------------------

// Appends a gradient from the middle of the view 50 ft along +x with a flat
// profile and selects it. 1, or 0 when the array could not grow.
int edit_gradient_new();
// The selected gradient's profile becomes (0, 0) and (its length, 0), both Line.
void edit_gradient_flatten();
// "Copy Gradient": a copy of the selected gradient 10 ft to its side
// (to its right looking from start to end), selected.
void edit_gradient_copy();
// "Set From Terrain": the selected gradient's profile sampled from the ground
// once a cell, then pruned of the points that a line or the curve through
// their neighbours already gives.
void edit_gradient_set_from_terrain();
// The selected gradient's profile height at distance s from its start; 0 with
// no selected gradient or no points.
float edit_gradient_profile_eval(float s);
// The tangent slope of the selected gradient's profile at point i (0 with
// fewer than two points).
float edit_gradient_point_slope(int i);
// The cubic value between points i and i + 1 at t in [0, 1].
float edit_gradient_hermite(int i, float t);
// Painting values at a map point for the gradient painting tools: the profile
// at the distance along the gradient (linear), or from its start in front of
// it and from its line behind it (radial).
float edit_gradient_linear_value(float x, float z);
float edit_gradient_radial_value(float x, float z);
// Gradient Placement: the press, the drag each tick while held, the release.
void edit_gradient_placement_press();
void edit_gradient_placement_drag();
void edit_gradient_placement_release();
// Gradient Edit: the press and the drag each tick while held. The profile is
// shown to the +x side of the gradient's start, point (d, h) at map point
// (start x + d, start z - h).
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

// The four corner materials of tile type `type` (bit 3 low x low z, 2 high x
// low z, 1 low x high z, 0 high x high z; out[3 - bit]); false for a type
// beyond the table.
bool edit_tile_corners(const TerrainRecord* t, int type, int out[4]);
// Refits tile (c, r) so that the corners in `mask` show material b and the
// others keep theirs: the first tile type with exactly those corners is
// stored, when there is one and (c, r) lies on the map.
void edit_tilemap_set_corner(TerrainRecord* t, int c, int r, int b, int mask);

// Two decals are of one kind when their textures and CPU images are equal.
// With "Hide different" at "Yes" the decal tools see only the selected
// decal's kind (nothing with no decal selected); 1 when decal i is seen.
struct Decal;
bool edit_decal_considered(const Decal* d);
