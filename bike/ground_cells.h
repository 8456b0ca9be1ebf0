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

#include <bit>
#include <cmath>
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

// Height sample with both indices clamped to the grid: the ground continues at
// its edges. Inline: every ground height and roost particle reads three.
inline float ground_sample(const GroundCells* g, int32_t i, int32_t j) {
    int32_t n = g->samples;
    i = i < 0 ? 0 : (i >= n ? n - 1 : i);
    j = j < 0 ? 0 : (j >= n ? n - 1 : j);
    return g->heights[j * n + i];
}
// The heights at the corners of a cell (ix, iz): (ix, iz), (ix + 1, iz),
// (ix, iz + 1), (ix + 1, iz + 1); each triangle of the cell has three of them.
struct CellCorners {
    float h[4];
};
inline CellCorners ground_cell_corners(const GroundCells* g, int32_t ix, int32_t iz) {
    return {{ground_sample(g, ix, iz), ground_sample(g, ix + 1, iz), ground_sample(g, ix, iz + 1),
             ground_sample(g, ix + 1, iz + 1)}};
}
// The highest corner (a corner that is not a number is passed over).
inline float ground_corners_top(const CellCorners& k) {
    float top = -INFINITY;
    for (float h : k.h) top = h > top ? h : top;
    return top;
}
// The two triangles of cell (ix, iz), split along the alternating diagonal, faces up.
inline void ground_cell_triangles_of(const GroundCells* g, int32_t ix, int32_t iz, const CellCorners& k,
                                     GeomTriangle out[2]) {
    float x0 = float(ix) * g->cell, x1 = float(ix + 1) * g->cell;
    float z0 = float(iz) * g->cell, z1 = float(iz + 1) * g->cell;
    Vec3f v00 = {x0, k.h[0], z0}, v10 = {x1, k.h[1], z0}, v01 = {x0, k.h[2], z1}, v11 = {x1, k.h[3], z1};
    if (((ix + iz) & 1) == 0) {
        out[0] = {{v00, v01, v11}};
        out[1] = {{v11, v10, v00}};
    } else {
        out[0] = {{v00, v01, v10}};
        out[1] = {{v11, v10, v01}};
    }
}
void ground_cell_triangles(const GroundCells* g, int32_t ix, int32_t iz, GeomTriangle out[2]);

// 1 / cell when the cell is a power of two whose reciprocal is a normal
// float too (the default tracks' 2 ft), else 0. Then x / cell and
// x * (1 / cell) are both the one rounding of x * 2^-k, the same bits for
// every x: the walks multiply instead of dividing.
inline float ground_exact_reciprocal(float cell) {
    uint32_t bits = std::bit_cast<uint32_t>(cell);
    uint32_t e = bits >> 23;  // with the sign: a cell below zero is over 255
    if ((bits & 0x7fffffu) != 0 || e < 1 || e > 253) return 0;
    return std::bit_cast<float>((254 - e) << 23);
}
// x / cell, by the exact reciprocal inv (from ground_exact_reciprocal) when there is one.
inline float ground_per_cell(float x, float cell, float inv) { return inv != 0 ? x * inv : x / cell; }

// Cells x0..x1-1 by z0..z1-1 of the walks of the contact code.
struct GroundCellRange {
    int32_t x0, x1, z0, z1;
};
// Most cells a side of the walks' ranges.
constexpr int32_t kGroundCellsMax = 64;
// The cells under a ball of the given reach around c, at most kGroundCellsMax a side; none
// (false) for a centre that is not a number or lies far beyond any ground (a
// blown-up body).
bool ground_cells_near(const GroundCells* g, Vec3f c, float reach, GroundCellRange* r);
// The highest sample at the corners of the cells: no triangle of theirs reaches above it.
float ground_cells_top(const GroundCells* g, const GroundCellRange& r);
// A contact normal that never pushes down: a downward one turns horizontal, or
// straight up when it was nearly vertical. The test is made on the unit normal
// (the wheel's edge search hands its normal over unscaled); the result is unit.
Vec3f ground_contact_normal(Vec3f n);

// The deepest contact among the triangles of the cells: rows ascending, then
// columns, first then second triangle of a cell; only a strictly deeper one
// replaces the best. skip_cell(ix, iz, corners, best) passes over a cell that
// cannot give a depth above the best so far; depth_of(triangle, &point, &normal, best, index) is the kernel,
// which need be exact only where it finds more than the best so far; index
// counts the triangles in walk order, ((iz - z0) * columns + ix - x0) * 2 +
// triangle. 1 with point, corrected normal and depth; 0 (outputs untouched)
// when nothing penetrates.
template <class SkipCell, class DepthOf>
int ground_deepest(const GroundCells* g, const GroundCellRange& r, SkipCell skip_cell, DepthOf depth_of, Vec3f* point,
                   Vec3f* normal, float* depth) {
    float best = 0;
    Vec3f best_point = {0, 0, 0}, best_normal = {0, 1, 0};
    const int32_t cols = r.x1 - r.x0;
    for (int32_t iz = r.z0; iz < r.z1; iz++) {
        for (int32_t ix = r.x0; ix < r.x1; ix++) {
            const CellCorners corners = ground_cell_corners(g, ix, iz);
            if (skip_cell(ix, iz, corners, best)) continue;
            GeomTriangle tris[2];
            ground_cell_triangles_of(g, ix, iz, corners, tris);
            const int32_t at = ((iz - r.z0) * cols + (ix - r.x0)) * 2;
            for (int32_t k = 0; k < 2; k++) {
                Vec3f p, n;
                float d = depth_of(tris[k], &p, &n, best, at + k);
                if (d > best) {
                    best = d;
                    best_point = p;
                    best_normal = n;
                }
            }
        }
    }
    if (!(best > 0)) return 0;
    *point = best_point;
    *normal = ground_contact_normal(best_normal);
    *depth = best;
    return 1;
}

// The tile type under a world point (clamped to the map); a default one when the map has none.
const TileType* ground_tile_at(const GroundCells* g, float x, float z);

// Friction coefficient of a tile at squared contact speed s2 (ft/s squared),
// interpolated in squared speed.
float ground_friction(const TileType* t, float s2);
// Rolling resistance (lbf) of a tile at ground speed s: a touching the
// surface, b sunk by a tube radius; interpolated in plain speed.
void ground_roll_resistance(const TileType* t, float s, float* a, float* b);
