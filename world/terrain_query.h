#pragma once
// Questions about the ground and its one change (ruts). The ground is not
// bilinear: each cell is cut along one diagonal, alternating like a chessboard
// (ix + iz even: (ix, iz)-(ix+1, iz+1); odd: (ix+1, iz)-(ix, iz+1)), the same
// split that the mesh draws and the wheel contacts use. Grid indices are
// clamped one by one, so every query answers for any point: outside the
// terrain the ground continues with the edge samples. Non-finite points are
// answered as the nearest finite ones (NaN as the origin).
#include "world/terrain.h"

// Height of the ground triangle under (x, z) of the race state's terrain
// (0 when no terrain is loaded).
float terrain_height(float x, float z);
// The same on a given terrain; bit-identical to terrain_height for the same inputs.
float terrain_height_of(const TerrainRecord* t, float x, float z);
// Weighted mean of the samples within r + one cell of (x, z); r is capped at
// one world size.
float terrain_height_averaged(const TerrainRecord* t, float x, float z, float r);
// Upward normal of the ground triangle under (x, z), not normalised
// ((0, cell^2, 0) on flat ground).
void terrain_normal_at(const TerrainRecord* t, float x, float z, float out[3]);
// Unit normal at a sample, averaged over the eight triangles around it.
void terrain_vertex_normal(const TerrainRecord* t, int ix, int iz, float out[3]);
// Orientation (row-major 3 x 3, columns right, up, forward) of an object placed
// at (x, z) with the given yaw on the race state's terrain. angle >= 3.25:
// identity; angle <= -2*pi: upright whatever the slope.
void terrain_orient(float m[3][3], float x, float z, float angle);
void terrain_orient_on(const TerrainRecord* t, float m[3][3], float x, float z, float angle);
// Raises (depth > 0) or lowers the ground smoothly within radius of (x, z),
// then reshades the changed area. Heights stay within +-kTerrainMaxHeight.
void terrain_deform(TerrainRecord* t, float x, float z, float radius, float depth);
// Recomputes the shading (and the ground normal image) of the sample
// rectangle, bounds inclusive and clamped, then invalidates the pages over it.
void terrain_reshade_rect(TerrainRecord* t, int x0, int z0, int x1, int z1);
