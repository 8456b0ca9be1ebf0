// What the default track's files name besides its own folder and its ground
// materials: the sky faces (the starting gate comes with the statues).
#include "tools/track_rabbithill.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A deterministic hash of a texel, 0..255.
uint32_t texel_noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 0xff;
}

uint8_t clamp_byte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A binary PPM of side x side texels around a colour; vertical = a sky's
// gradient from top to bottom instead of noise.
std::string ppm(int side, const uint8_t colour[3], int variation, uint32_t seed, const uint8_t* bottom = nullptr) {
    char header[32];
    int n = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", side, side);
    std::string s(header, size_t(n));
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            int noise = int(texel_noise(uint32_t(x), uint32_t(y), seed)) - 128;
            for (int c = 0; c < 3; c++) {
                int v = colour[c];
                if (bottom) v = colour[c] + (bottom[c] - colour[c]) * y / (side - 1);
                s += char(clamp_byte(v + noise * variation / 128));
            }
        }
    return s;
}

}  // namespace

void track_rabbithill_assets_write(DataSet* set) {
    uint32_t seed = 1;

    // Sky: pale blue above, hazier towards the horizon.
    const uint8_t zenith[3] = {92, 140, 210}, horizon[3] = {196, 210, 228};
    for (const char* face : {"sky-n.ppm", "sky-e.ppm", "sky-s.ppm", "sky-w.ppm"})
        data_add_member(set, face, ppm(64, zenith, 2, seed++, horizon));
    data_add_member(set, "sky-u.ppm", ppm(64, zenith, 2, seed++));
    data_add_member(set, "sky-env.ppm", ppm(64, horizon, 4, seed++, zenith));
}
