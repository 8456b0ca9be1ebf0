#include "world/terrain_height_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The rule as it stood with branches and std::floor: the reference the
// branch-free one must match bit for bit.
template <class Sample>
float reference_rule(float x, float z, float cell, Sample sample) {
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

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// A 17 x 17 grid of uneven heights (one of them infinite), clamped at its edges.
struct Grid {
    static constexpr int kN = 17;
    std::vector<float> h;
    Grid() : h(kN * kN) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-300.0f, 300.0f);
        for (float& v : h) v = d(rng);
        h[5 * kN + 9] = std::numeric_limits<float>::infinity();
    }
    float operator()(int i, int j) const {
        i = i < 0 ? 0 : (i >= kN ? kN - 1 : i);
        j = j < 0 ? 0 : (j >= kN ? kN - 1 : j);
        return h[size_t(j) * kN + size_t(i)];
    }
};

const float kCells[] = {1.0f, 2.0f, 4.0f, 0.25f, 3.0f, 0.7f, 1.5f, 6.1f};

// Compares both rules (and the reciprocal form) at one point; 1 for a mismatch.
int mismatch(const Grid& g, float x, float z, float cell) {
    auto at = [&g](int i, int j) { return g(i, j); };
    float want = reference_rule(x, z, cell, at);
    float got = terrain_height_rule(x, z, cell, at);
    float got_inv = terrain_height_rule_inv(x, z, 1.0f / cell, at);
    if (bits(want) == bits(got) && bits(want) == bits(got_inv)) return 0;
    ADD_FAILURE() << "x=" << x << " z=" << z << " cell=" << cell << ": " << want << " vs " << got << ", " << got_inv;
    return 1;
}

TEST(TerrainHeightRule, BranchFreePickMatchesTheReferenceBitForBit) {
    const Grid g;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = kTerrainGridLimit;
    // Edges, corners, both diagonals, the far outside and what is not a number.
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, 3.0f, 7.0f, 8.0f, 15.0f, 16.0f, 17.0f,
                           std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), std::nextafter(0.0f, 1.0f),
                           std::nextafter(0.0f, -1.0f), std::nextafter(-1.0f, 0.0f), 1e-30f, -1e-30f, 0.3f, 0.7f,
                           big, -big, std::nextafter(big, inf), std::nextafter(-big, -inf), 2.5e9f, -2.5e9f,
                           3.0e38f, -3.0e38f, inf, -inf, nan, -nan, 16777216.0f, -16777217.0f};
    int bad = 0;
    for (float x : edges)
        for (float z : edges)
            for (float cell : kCells) bad += mismatch(g, x, z, cell);

    std::mt19937 rng(12);
    // Points in and around the grid, with the fraction pushed onto cell edges and
    // diagonals (fu = fv, fu + fv = 1) and one float either side of them.
    std::uniform_int_distribution<int> cell_index(-3, Grid::kN + 2);
    std::uniform_real_distribution<float> frac(0.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 5), nudge(-2, 2);
    for (int n = 0; n < 2000000 && bad < 5; n++) {
        float fu = frac(rng), fv = frac(rng);
        switch (kind(rng)) {
            case 0: fv = fu; break;
            case 1: fv = 1.0f - fu; break;
            case 2: fu = 0.0f; break;
            case 3: fv = 0.0f; break;
            default: break;
        }
        float cell = kCells[n % 8];
        float x = (float(cell_index(rng)) + fu) * cell, z = (float(cell_index(rng)) + fv) * cell;
        for (int s = nudge(rng); s != 0; s += s > 0 ? -1 : 1) x = std::nextafter(x, s > 0 ? inf : -inf);
        for (int s = nudge(rng); s != 0; s += s > 0 ? -1 : 1) z = std::nextafter(z, s > 0 ? inf : -inf);
        bad += mismatch(g, x, z, cell);
    }
    // Any float at all, then points spread far over both signs.
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_real_distribution<float> wide(-1.0e4f, 1.0e4f);
    for (int n = 0; n < 500000 && bad < 5; n++) {
        bad += mismatch(g, from_bits(any(rng)), from_bits(any(rng)), kCells[n % 8]);
        bad += mismatch(g, wide(rng), wide(rng), kCells[(n + 3) % 8]);
    }
    EXPECT_EQ(bad, 0);
}

}  // namespace
