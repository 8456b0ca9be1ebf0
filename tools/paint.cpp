/*
 * Draws into an RGB byte buffer and encodes it as PNG or PPM. Fills pass from region through rect
 * to set, while grain shifts bytes already stored, so a later fill over the same pixels erases it.
 * The noise depends only on position, seed and amount.
 */
#include "tools/paint.h"

#include "tools/png_writer.h"

#include <algorithm>
#include <cstdio>

uint32_t paint_hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Canvas::Canvas(int width, int height, Rgb8 fill) : w(width), h(height), px(size_t(width) * size_t(height) * 3) {
    rect(0, 0, w, h, fill);
}

void Canvas::set(int x, int y, Rgb8 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

Rgb8 Canvas::get(int x, int y) const {
    // Outside reads return the nearest edge pixel, whereas set drops outside writes.
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

void Canvas::rect(int x0, int y0, int x1, int y1, Rgb8 c) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); y++)
        for (int x = std::max(x0, 0); x < std::min(x1, w); x++) set(x, y, c);
}

void Canvas::region(float u0, float v0, float u1, float v1, Rgb8 c) {
    // Rounds to the nearest pixel: u 0.3 on width 256 gives 76.8, so column 77. Regions sharing an
    // edge value meet without gap or overlap.
    rect(int(u0 * float(w) + 0.5f), int(v0 * float(h) + 0.5f), int(u1 * float(w) + 0.5f), int(v1 * float(h) + 0.5f), c);
}

void Canvas::grain(int x0, int y0, int x1, int y1, int amount, uint32_t seed) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); y++)
        for (int x = std::max(x0, 0); x < std::min(x1, w); x++) {
            // For amount 3, the hash modulo 7 gives 0 to 6, so d is -3 to 3; all three channels
            // share it.
            int d = int(paint_hash(uint32_t(x), uint32_t(y), seed) % uint32_t(2 * amount + 1)) - amount;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            for (int k = 0; k < 3; k++) p[k] = uint8_t(std::clamp(int(p[k]) + d, 0, 255));
        }
}

std::string Canvas::png() const { return png_encode(px.data(), w, h, 3); }

std::string Canvas::ppm() const {
    char head[32];
    int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", w, h);
    return std::string(head, size_t(n)) + std::string(px.begin(), px.end());
}
