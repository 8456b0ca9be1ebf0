#pragma once
// What the contact code reads of the track's ground: the height samples, the
// tile map and, per tile type, its grip and rolling-resistance points. The
// terrain record fills one of these once per track load; tests build their own.
//
// Geometry: n = 2 * 2^k + 1 samples per side, sample (i, j) at (i * cell, h, j * cell),
// heights row-major (j * n + i); one tile covers 2 x 2 cells.
#include "bike/contact_kernels.h"

#include <cstdint>

constexpr int kGroundPoints = 8;

struct GroundTile {
    // Friction coefficients by contact speed (ft/s) keys; used keys ascend, unused are 0.
    float friction_value[kGroundPoints];
    float friction_key[kGroundPoints];
    // Rolling resistance (lbf): a touching the surface, b sunk by a tube radius, by speed keys.
    float roll_a[kGroundPoints];
    float roll_b[kGroundPoints];
    float roll_key[kGroundPoints];
};

struct GroundCells {
    const float* heights;
    int32_t samples;        // n
    int32_t size_exponent;  // k
    float cell;             // feet between samples
    const uint8_t* tile_map;  // 2^k x 2^k tile type indices, row-major
    const GroundTile* tiles;
    int32_t tile_count;
};

// The tile type of a fresh tileinfo entry: grip 1, resistance 5 touching and 15 sunk.
GroundTile ground_tile_default();

// Height sample with both indices clamped to the grid: the ground continues at its edges.
float ground_sample(const GroundCells* g, int32_t i, int32_t j);
// The two triangles of cell (ix, iz), split along the alternating diagonal, faces up.
void ground_cell_triangles(const GroundCells* g, int32_t ix, int32_t iz, GeomTriangle out[2]);
// The tile type under a world point (clamped to the map); the default one when the map has none.
const GroundTile* ground_tile_at(const GroundCells* g, float x, float z);

// Friction coefficient at squared contact speed s2, interpolated in squared speed.
float ground_friction(const GroundTile* t, float s2);
// Rolling-resistance pair (a, b) at ground speed s.
void ground_roll_resistance(const GroundTile* t, float s, float* a, float* b);
