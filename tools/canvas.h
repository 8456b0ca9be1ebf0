#pragma once
// A small painter for the pictures of the data set: rectangles, polygons and
// discs with anti-aliased edges (four sub-rows a pixel, exact along them), grain, shading and
// seven-segment digits, on an RGB or RGBA picture. Plain integer and float
// arithmetic in a fixed order: every run paints the same bytes.
#include "tools/skin_layout.h"

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a = 255;
};

// A deterministic hash of a texel, 32 bits.
uint32_t texel_hash(uint32_t x, uint32_t y, uint32_t seed);

struct PixRect {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
};

struct Canvas {
    int w, h, channels;  // 3 or 4
    std::vector<uint8_t> px;  // rows top first

    Canvas(int width, int height, int channel_count, Rgba fill);
    Rgba get(int x, int y) const;
    void set(int x, int y, Rgba c);
    // c over the pixel by coverage (0..1) times c's alpha; with 4 channels the alpha adds up too.
    void blend(int x, int y, Rgba c, float coverage);
    // The pixels of a layout rectangle.
    PixRect rect(const SkinRect& r) const;
};

void fill_rect(Canvas& c, PixRect r, Rgba colour);
// Grain: each pixel of r brightened or darkened by up to variation (0..255).
void add_grain(Canvas& c, PixRect r, int variation, uint32_t seed);
// Multiplies r's pixels by a brightness from top to bottom (a rounded tube or panel).
void shade_rows(Canvas& c, PixRect r, float top, float middle, float bottom);
// A convex or concave polygon (even-odd), points in pixels, clipped to clip.
void fill_polygon(Canvas& c, const std::vector<float>& xy, Rgba colour, PixRect clip);
// A straight stroke of half-width t from (x0, y0) to (x1, y1) with square ends.
void fill_stroke(Canvas& c, float x0, float y0, float x1, float y1, float t, Rgba colour, PixRect clip);
// A ring (inner radius 0: a disc) centred at (cx, cy), clipped to clip.
void fill_ring(Canvas& c, float cx, float cy, float inner, float outer, Rgba colour, PixRect clip);
// A cloth hanging from a pole, waving: attached along x = attach from y = top
// down height pixels, reaching width pixels towards dir (+1 right, -1 left);
// it waves more towards its free end, the wave at phase 0..1. Plain in
// colour, or checkered black and white in squares_x by squares_y squares.
struct Cloth {
    float attach, top, width, height;
    float phase;
    int dir;
    bool checkered;
    Rgba colour;
    int squares_x = 8, squares_y = 5;
};
void fill_cloth(Canvas& c, const Cloth& cloth);
// Digits as seven-segment bars, each height high, left top at (x, y); other characters leave a gap.
void draw_digits(Canvas& c, float x, float y, float height, const std::string& digits, Rgba colour, PixRect clip);
// Width of draw_digits' text.
float digits_width(float height, const std::string& digits);

// The picture as PNG, with the tag text in a text chunk when not empty.
std::string canvas_png(const Canvas& c, const std::string& tags = "");
