#pragma once
// Test grounds built from a height function of the sample position.
#include "bike/ground_cells.h"

#include <cmath>
#include <functional>
#include <vector>

struct TestGround {
    std::vector<float> heights;
    std::vector<uint8_t> tile_map;
    std::vector<TileType> tiles;
    GroundCells cells{};

    // k = 6: 129 x 129 samples; every tile of type 0 with the default surface.
    TestGround(float cell, const std::function<float(float x, float z)>& height, int k = 6) {
        int n = 2 * (1 << k) + 1;
        heights.resize(size_t(n) * n);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) heights[size_t(j) * n + i] = height(float(i) * cell, float(j) * cell);
        tile_map.assign(size_t(1) << (2 * k), 0);
        tiles.resize(1);
        tile_type_defaults(&tiles[0]);
        cells = {heights.data(), n, k, cell, tile_map.data(), tiles.data(), 1};
    }
    TestGround(const TestGround&) = delete;
    TestGround& operator=(const TestGround&) = delete;

    const GroundCells* get() {
        cells.tiles = tiles.data();
        cells.tile_count = int32_t(tiles.size());
        return &cells;
    }
    float extent() const { return float(cells.samples - 1) * cells.cell; }
};

inline std::function<float(float, float)> flat_ground(float height) {
    return [height](float, float) { return height; };
}
// Rising along +z by the given angle.
inline std::function<float(float, float)> slope_ground(float degrees) {
    float t = std::tan(degrees * float(M_PI) / 180);
    return [t](float, float z) { return z * t; };
}
// Flat at 0, then a step of the given rise from z_step on.
inline std::function<float(float, float)> step_ground(float z_step, float rise) {
    return [=](float, float z) { return z >= z_step ? rise : 0.0f; };
}
// Round bumps of the given amplitude and wavelength in both directions.
inline std::function<float(float, float)> bumpy_ground(float amplitude, float wavelength) {
    float k = 2 * float(M_PI) / wavelength;
    return [=](float x, float z) { return amplitude * std::sin(k * x) * std::cos(k * z * 0.7f); };
}
