// Ground tiles are value noise in a grass or dirt palette; a transition tile
// blends them by its corners with a noisy edge, so neighbouring tiles meet.
// Plain integer and float arithmetic only: every run writes the same bytes.
#include "tools/ground_textures.h"

#include "tools/png_writer.h"

#include <cstdint>

namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Noise in 0..1 that tiles with the given period (texels).
float value_noise(int x, int y, int period, uint32_t seed) {
    const int cells = kGroundTileSize / period;
    const int cx = x / period, cy = y / period;
    const float fx = float(x % period) / float(period), fy = float(y % period) / float(period);
    auto corner = [&](int i, int j) { return float(hash(uint32_t((cx + i) % cells), uint32_t((cy + j) % cells), seed) & 0xffff) / 65535.0f; };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * sx;
    const float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

float octaves(int x, int y, uint32_t seed) {
    return 0.5f * value_noise(x, y, 16, seed) + 0.3f * value_noise(x, y, 8, seed + 1) +
           0.2f * value_noise(x, y, 2, seed + 2);
}

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The two materials' palettes: dark to light.
Rgb grass(int x, int y) { return mix({52, 92, 30}, {110, 150, 62}, octaves(x, y, 11)); }
Rgb dirt(int x, int y) { return mix({92, 62, 38}, {158, 118, 80}, octaves(x, y, 23)); }

uint8_t byte(float v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f); }

void add_png(DataSet* set, const std::string& name, const std::vector<uint8_t>& px, int w, int h, int ch,
             const std::string& tags = "") {
    data_add_member(set, name, png_encode(px.data(), w, h, ch, tags));
}

}  // namespace

std::string ground_transition_name(int mask) {
    std::string bits;
    for (int b = 3; b >= 0; b--) bits += (mask >> b) & 1 ? '1' : '0';
    return "grass-dirt-" + bits;
}

std::vector<uint8_t> ground_tile_pixels(int mask) {
    const int n = kGroundTileSize;
    std::vector<uint8_t> px(size_t(n) * n * 3);
    // Corner weights of dirt: low x low z, high x low z, low x high z, high x high z.
    const float c00 = (mask >> 3) & 1, c10 = (mask >> 2) & 1, c01 = (mask >> 1) & 1, c11 = mask & 1;
    for (int y = 0; y < n; y++) {
        for (int x = 0; x < n; x++) {
            const float u = float(x) / float(n - 1), v = float(y) / float(n - 1);
            float w = (c00 * (1 - u) + c10 * u) * (1 - v) + (c01 * (1 - u) + c11 * u) * v;
            if (mask != 0 && mask != 15) {
                // A ragged edge: noise moves the border, a short ramp softens it.
                w += (octaves(x, y, 37) - 0.5f) * 0.5f;
                w = (w - 0.5f) * 4.0f + 0.5f;
                w = w < 0 ? 0 : w > 1 ? 1 : w;
            }
            Rgb c = mix(grass(x, y), dirt(x, y), w);
            uint8_t* p = &px[(size_t(y) * n + x) * 3];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
        }
    }
    return px;
}

void ground_textures_write(DataSet* set) {
    const int n = kGroundTileSize;
    add_png(set, "dirt.png", ground_tile_pixels(15), n, n, 3);
    add_png(set, "grass.png", ground_tile_pixels(0), n, n, 3);
    for (int mask = 1; mask < 15; mask++)
        add_png(set, ground_transition_name(mask) + ".png", ground_tile_pixels(mask), n, n, 3);

    // The roost particle: a soft round puff, white so each spray's colour shows.
    const int r = 32;
    std::vector<uint8_t> puff(size_t(r) * r * 4);
    for (int y = 0; y < r; y++) {
        for (int x = 0; x < r; x++) {
            float dx = (float(x) + 0.5f) / r * 2 - 1, dy = (float(y) + 0.5f) / r * 2 - 1;
            float d2 = dx * dx + dy * dy, a = d2 >= 1 ? 0 : (1 - d2) * (1 - d2);
            float grain = 0.85f + 0.15f * float(hash(uint32_t(x), uint32_t(y), 5) & 0xff) / 255.0f;
            uint8_t* p = &puff[(size_t(y) * r + x) * 4];
            p[0] = p[1] = p[2] = byte(255 * grain);
            p[3] = byte(255 * a);
        }
    }
    add_png(set, "roost.png", puff, r, r, 4, "[mip_max_alpha]");

    std::vector<uint8_t> white(8 * 8 * 3, 255);
    add_png(set, "colors/white.png", white, 8, 8, 3);
}
