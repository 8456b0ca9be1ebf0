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

// Height at world (x, z) over a grid of the given cell size; sample(i, j) gives
// the height of grid point (i, j), clamped to the grid by the caller.
template <class Sample>
inline float terrain_height_rule(float x, float z, float cell, Sample sample) {
    float inv = 1.0f / cell;
    float u = terrain_grid_guard(x * inv);
    float v = terrain_grid_guard(z * inv);
    int ix = int(std::floor(u));
    int iz = int(std::floor(v));
    float fu = u - float(ix);
    float fv = v - float(iz);
    if ((ix + iz) & 1) {
        if (fu + fv <= 1.0f) {
            float h00 = sample(ix, iz);
            return h00 + fu * (sample(ix + 1, iz) - h00) + fv * (sample(ix, iz + 1) - h00);
        }
        float h11 = sample(ix + 1, iz + 1);
        return h11 + (1.0f - fu) * (sample(ix, iz + 1) - h11) + (1.0f - fv) * (sample(ix + 1, iz) - h11);
    }
    if (fv <= fu) {
        float h10 = sample(ix + 1, iz);
        return h10 + (1.0f - fu) * (sample(ix, iz) - h10) + fv * (sample(ix + 1, iz + 1) - h10);
    }
    float h01 = sample(ix, iz + 1);
    return h01 + fu * (sample(ix + 1, iz + 1) - h01) + (1.0f - fv) * (sample(ix, iz) - h01);
}
