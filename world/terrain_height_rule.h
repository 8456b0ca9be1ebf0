#pragma once
// The terrain's height rule: every cell is split into two triangles along
// alternating diagonals (the diagonal from (0,0) to (1,1) in even cells, the other
// one in odd cells). The terrain query and the bikes' ground view both answer
// through this one function, so they agree bit for bit.
#include <cmath>

// Grid coordinates beyond this are far outside any terrain; clamping them keeps
// floor() within int range and leaves every sane input bit-identical.
constexpr float kTerrainGridLimit = 1.0e9f;

inline float terrain_grid_guard(float u) {
    if (std::fabs(u) <= kTerrainGridLimit) return u;
    if (u > 0) return kTerrainGridLimit;
    if (u < 0) return -kTerrainGridLimit;
    return 0.0f;  // NaN
}

// int(floor(u)) for a guarded grid coordinate (|u| <= kTerrainGridLimit, never
// NaN). Without SSE4.1 std::floor is a library call; truncation is exact here
// (every float of that size with its fraction cut off is still a float), and one
// step down mends it for negative non-integers.
inline int terrain_grid_floor(float u) {
    int i = int(u);
    return i - int(float(i) > u);
}

// Height at world (x, z) over a grid whose cell size has the reciprocal inv,
// computed by the caller as 1.0f / cell (once for many points: the same bits as
// terrain_height_rule gives). sample(i, j) gives the height of grid point (i, j),
// clamped to the grid by the caller; it is read three times, in no set order.
template <class Sample>
inline float terrain_height_rule_inv(float x, float z, float inv, Sample sample) {
    float u = terrain_grid_guard(x * inv);
    float v = terrain_grid_guard(z * inv);
    int ix = terrain_grid_floor(u);
    int iz = terrain_grid_floor(v);
    float fu = u - float(ix);
    float fv = v - float(iz);
    // Each of the four triangles is h0 + a * (h1 - h0) + b * (h2 - h0): h0 at the
    // corner (ix + bx, iz + bz), h1 its neighbour across x, h2 across z, and the
    // weights a, b running from that corner (fu or 1 - fu, fv or 1 - fv). The
    // corner is picked by arithmetic: which cell and which half of it follow the
    // ground under a moving point and would mispredict as branches.
    int odd = (ix + iz) & 1;
    int upper = !(fu + fv <= 1.0f);  // odd cells: the half beyond the (1,0)-(0,1) diagonal
    int below = fv <= fu;            // even cells: the half below the (0,0)-(1,1) diagonal
    int above = 1 - below;
    int bx = below ^ ((upper ^ below) & -odd);  // odd ? upper : below
    int bz = above ^ ((upper ^ above) & -odd);  // odd ? upper : above
    float ws[4] = {fu, 1.0f - fu, fv, 1.0f - fv};
    float a = ws[bx], b = ws[2 + bz];
    float h0 = sample(ix + bx, iz + bz);
    return h0 + a * (sample(ix + 1 - bx, iz + bz) - h0) + b * (sample(ix + bx, iz + 1 - bz) - h0);
}

// Height at world (x, z) over a grid of the given cell size.
template <class Sample>
inline float terrain_height_rule(float x, float z, float cell, Sample sample) {
    return terrain_height_rule_inv(x, z, 1.0f / cell, sample);
}
