#pragma once
// The editor's map geometry and its height-field tools: the Raise, Lower,
// Smooth and Smudge brushes, the four gradient painting tools and Snap.
//
// The map view shows world size / 2^Zoom feet over the window's height,
// centred on the editor's view centre; s = world size / (2^Zoom x window
// height) feet per window pixel. A window without area (minimised) has no
// map: s is 0 there and no tool runs.
#include <cstdint>

struct TerrainRecord;

// Feet per window pixel of the map view; 0 when the window has no area.
float edit_map_scale();
// The map point under window pixel (px, py); false (and the view centre) when
// the window has no area.
bool edit_window_map_point(int32_t px, int32_t py, float* x, float* z);
// The map point under the pointer.
bool edit_pointer_map_point(float* x, float* z);

// The one way the tools change a height: a vertex outside the grid, a
// non-finite value or a read-only terrain is left alone; otherwise the
// terrain's modified flag is set, its maximum and minimum are widened to
// include the value (never narrowed) and the height is stored.
void edit_write_height(TerrainRecord* t, int32_t x, int32_t z, float v);

// The stroke-start surface (the heights at the last undo push) at map point
// (x, z), between the samples by the terrain's own triangles; 0 when the
// editor is not started.
float edit_start_surface(float x, float z);

// Work units a tick may spend on a pass (about 2.5 ms on a current desktop,
// a third of the tick); a pass that needs more goes on in the next ticks.
constexpr int64_t kPassWorkPerTick = 2500000;

// Starts a pass of the current tool at the pointer (the brush tools and the
// gradient painting tools; Snap), to be run by edit_pass_run. false when
// nothing is to be done (no map, a smudge that has not moved a foot).
bool edit_brush_begin();
bool edit_snap_begin();
// Runs the pending pass for up to budget work units (at least one row).
void edit_pass_run(int64_t budget);
// Runs the pending pass to its end.
void edit_pass_finish();
inline constexpr int64_t kPassUnbounded = INT64_MAX;
