#pragma once
// Ground decals: the "decals" file and the 8 x 8 bucket grid that finds the
// decals over a page and puts the pages under a decal out of date.
#include "world/terrain.h"

#include <string>

struct ScanSource;

// Reads "decals" of the folder when present (creating the decal storage and
// the grid); decals whose textures do not load are dropped.
void terrain_read_decals(TerrainRecord* t, const char* folder);
void terrain_parse_decals(TerrainRecord* t, const ScanSource& src);
// The file text of the terrain's decals.
std::string terrain_decals_text(const TerrainRecord* t);

int terrain_decal_cell(const TerrainRecord* t, float v);
void terrain_decal_half_extents(const Decal* d, float* hx, float* hz);
void terrain_decal_bounds(TerrainRecord* t, int32_t decal);
void terrain_decal_grid_insert(TerrainRecord* t, int32_t decal);
void terrain_decal_grid_remove(TerrainRecord* t, int32_t decal);
void terrain_decal_rebuild_grid(TerrainRecord* t);
// Ascending decal indices over the world rectangle; valid until the next query.
const DynArray* terrain_decal_grid_query(TerrainRecord* t, float x0, float z0, float x1, float z1);
