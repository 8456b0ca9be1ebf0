#pragma once
// The arithmetic of the lens flares, apart from GL: where a source falls in
// the view and the window, how far its glow fades at the view's edge, and
// whether the read-back depth lets it through.

// v: the source's vector in view coordinates (x right, y up, z backwards).
// True when it lies inside the view of half extents hx, hy at distance 1, with
// its place sx, sy on the plane z = -1 and its pixel px, py in a window of
// width x height (GL rows: 0 at the bottom).
bool scene_flare_project(const float v[3], float hx, float hy, int width, int height, float* sx, float* sy, int* px,
                         int* py);
// Intensity at (sx, sy): 1 inside, down to 0 over the last 1/32 of the
// smaller half extent towards each edge.
float scene_flare_edge_fade(float sx, float sy, float hx, float hy);
// Whether a pixel of sky colour with linear depth lets the flare through: a
// direction (the sun) behind 0.4 of the depth range, a point behind its own
// depth -z for planes 0.25 and 5000.
bool scene_flare_depth_clear(bool is_direction, float linear_depth, float view_z);
// The colour read back counts as sky when every channel is above 223.
bool scene_flare_sky_colour(const unsigned char rgb[3]);
