#pragma once
// Bookkeeping of the ground texture pages: which pages are out of date.
#include "world/terrain.h"

// Origin, in pages, of the near window of level lv around the near window cell c.
int terrain_near_origin(const TerrainRecord* t, int lv, int c);
// Puts out of date every page over the sample rectangle (bounds inclusive):
// page stamps with the software method, low-detail dirty bits otherwise.
void terrain_invalidate_pages(TerrainRecord* t, int x0, int z0, int x1, int z1);
