#pragma once
// The ground the bikes ride on. The contact code reads the terrain through a
// GroundCells view; race control points the bikes at the loaded track's
// terrain after each track load, tests at grounds of their own.
#include "bike/ground_cells.h"

struct TerrainRecord;

// The ground every bike of the race collides with; none (nothing to touch) until set.
extern const GroundCells* g_bike_ground;
void bike_ground_use(const GroundCells* ground);
// Points the bikes at the terrain's heights, tile map and tile types (call
// again after each terrain load). An unloaded terrain clears the ground.
void bike_ground_from_terrain(const TerrainRecord* terrain);

// Height of the ground triangle under (x, z), by the terrain's own height rule
// (bit-identical to the terrain query for the same samples).
float ground_height(const GroundCells* g, float x, float z);
