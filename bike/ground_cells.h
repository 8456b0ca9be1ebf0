#pragma once
// What the contact code reads of the track's ground: the height samples, the
// tile map and the tile types with their grip and rolling-resistance points.
// A view of the terrain record's arrays (filled once per track load); tests
// build their own grounds.
//
// Geometry: n = 2 * 2^k + 1 samples per side, sample (i, j) at (i * cell, h, j * cell),
// heights row-major (j * n + i); one tile covers 2 x 2 cells.
#include "bike/contact_kernels.h"
#include "world/tileinfo.h"

#include <cstdint>

struct GroundCells {
    const float* heights;
    int32_t samples;        // n
    int32_t size_exponent;  // k
    float cell;             // feet between samples
    const uint8_t* tile_map;  // 2^k x 2^k tile type indices, row-major
    const TileType* tiles;
    int32_t tile_count;
};

// Height sample with both indices clamped to the grid: the ground continues at its edges.
float ground_sample(const GroundCells* g, int32_t i, int32_t j);
// The two triangles of cell (ix, iz), split along the alternating diagonal, faces up.
void ground_cell_triangles(const GroundCells* g, int32_t ix, int32_t iz, GeomTriangle out[2]);

// Cells x0..x1-1 by z0..z1-1 of the walks of the contact code.
struct GroundCellRange {
    int32_t x0, x1, z0, z1;
};
// The cells under a ball of the given reach around c, at most 64 a side; none
// (false) for a centre that is not a number or lies far beyond any ground (a
// blown-up body).
bool ground_cells_near(const GroundCells* g, Vec3f c, float reach, GroundCellRange* r);
// The highest sample at the corners of the cells: no triangle of theirs reaches above it.
float ground_cells_top(const GroundCells* g, const GroundCellRange& r);
// A contact normal that never pushes down: a downward one turns horizontal, or
// straight up when it was nearly vertical. The test is made on the unit normal
// (the wheel's edge search hands its normal over unscaled); the result is unit.
Vec3f ground_contact_normal(Vec3f n);

// The tile type under a world point (clamped to the map); a default one when the map has none.
const TileType* ground_tile_at(const GroundCells* g, float x, float z);

// Friction coefficient of a tile at squared contact speed s2 (ft/s squared),
// interpolated in squared speed.
float ground_friction(const TileType* t, float s2);
// Rolling resistance (lbf) of a tile at ground speed s: a touching the
// surface, b sunk by a tube radius; interpolated in plain speed.
void ground_roll_resistance(const TileType* t, float s, float* a, float* b);
