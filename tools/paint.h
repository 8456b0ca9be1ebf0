#pragma once
// A small RGB canvas for the data set's painted textures: fills, stripes and
// grain, with the same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

struct Rgb8 {
    uint8_t r, g, b;
};

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;  // RGB rows, top row first

    Canvas(int width, int height, Rgb8 fill);
    void set(int x, int y, Rgb8 c);
    Rgb8 get(int x, int y) const;
    // Fills the rectangle [x0, x1) x [y0, y1) (clipped).
    void rect(int x0, int y0, int x1, int y1, Rgb8 c);
    // Fills the region of a texture rectangle in 0..1 coordinates.
    void region(float u0, float v0, float u1, float v1, Rgb8 c);
    // Adds grain of +-amount to every texel in the rectangle.
    void grain(int x0, int y0, int x1, int y1, int amount, uint32_t seed);
    std::string png() const;
    std::string ppm() const;
};

// A deterministic hash of a texel, 32 bits.
uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed);
