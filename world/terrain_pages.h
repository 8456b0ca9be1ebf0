#pragma once
// The ground texture pages: the near windows of six levels around the camera
// and the far pages over the whole terrain, which pages are out of date, and
// the per-frame choice of the one page to rebuild.
//
// Near level lv (0..5): a page covers 2^lv x 2^lv tiles (2^(lv+1) samples per
// side); the level's 4 x 4 window starts at page o (per axis, see
// terrain_near_origin) and its arrays are kept in window order, [row][column]
// from the origin. Far pages cover 64 x 64 tiles each, 2^(k-6) per side.
// Stamps: 0 up to date, > 0 the draw counter when the page first went out of
// date, -1 never built.
#include "world/terrain.h"
#include "world/terrain_gpu.h"

// Origin, in pages, of the near window of level lv around the near window cell c.
int terrain_near_origin(const TerrainRecord* t, int lv, int c);
// Stamps (when up to date) every far page and every near page of the used
// levels that overlaps the sample rectangle (bounds inclusive).
void terrain_stamp_pages(TerrainRecord* t, int x0, int z0, int x1, int z1);
// Puts out of date every page over the sample rectangle (bounds inclusive):
// page stamps with the software method, low-detail dirty bits otherwise.
void terrain_invalidate_pages(TerrainRecord* t, int x0, int z0, int x1, int z1);

// The page jobs of near page [lv][row][column] and of far page (row, column).
TerrainPageJob terrain_near_page_job(const TerrainRecord* t, int lv, int row, int column);
TerrainPageJob terrain_far_page_job(const TerrainRecord* t, int row, int column);
// Builds one page with the terrain's method.
void terrain_build_page(TerrainRecord* t, const TerrainPageJob& job);

// Once per drawn frame, before terrain_draw, with the camera position stored:
// builds the far pages never built, moves the near windows to the camera's
// cell keeping each page's content with its place, then builds at most one
// page: the first near page without content (coarsest level first), else the
// page out of date longest.
void terrain_update_pages(TerrainRecord* t);
// Counts one terrain draw: the draw counter runs 1 .. 2147483647 and then
// starts at 1 again (0 means "up to date" in the stamps).
void terrain_count_draw(TerrainRecord* t);
// Rebuilds up to count dirty low-detail blocks (0: all of them) and puts the
// pages over them out of date (copy and framebuffer methods).
void terrain_propagate_dirty(TerrainRecord* t, int count);
// The per-frame upkeep of the main loop: the threshold pass with the frame
// budget, then one dirty low-detail block.
void terrain_update_step(TerrainRecord* t);
// The threshold pass to its end, one dirty block, and every near page rebuilt.
void terrain_update_all(TerrainRecord* t);
