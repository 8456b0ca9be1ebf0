// The default track. For now its ground only: a flat field with one rounded
// hill, enough for the game to discover and name the track.
#include "tools/track_rabbithill.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kSizeExponent = 7;                     // 2 * 2^7 cells per side
constexpr int kSamples = 2 * (1 << kSizeExponent) + 1;
constexpr float kCellSize = 2.0f;                    // feet: the world is 512 ft across
constexpr float kMaxHeight = 24.0f;                  // the height range stored, in feet
constexpr float kHillHeight = 18.0f;                 // the rabbit hill itself
constexpr float kHillRadius = 90.0f;                 // feet from its top to its foot
constexpr float kHillX = 300.0f, kHillZ = 220.0f;    // its top

// A smooth bump of plain arithmetic (no library functions), so every machine
// computes the same bytes.
float hill_height(float x, float z) {
    float dx = (x - kHillX) / kHillRadius, dz = (z - kHillZ) / kHillRadius;
    float r2 = dx * dx + dz * dz;
    if (r2 >= 1.0f) return 0.0f;
    float t = 1.0f - r2;
    return kHillHeight * t * t * (3.0f - 2.0f * t);
}

std::string terrain_hf() {
    char header[96];
    std::snprintf(header, sizeof header, "%d %f %f %f\n:", kSizeExponent, double(kCellSize), 0.0, double(kMaxHeight));
    std::string out = header;
    out.reserve(out.size() + size_t(kSamples) * kSamples * 2);
    for (int j = 0; j < kSamples; j++) {
        for (int i = 0; i < kSamples; i++) {
            float h = hill_height(float(i) * kCellSize, float(j) * kCellSize);
            uint32_t v = uint32_t(h / kMaxHeight * 65535.0f + 0.5f);
            if (v > 65535) v = 65535;
            out += char(v & 0xff);
            out += char(v >> 8);
        }
    }
    return out;
}

}  // namespace

void track_rabbithill_write(DataSet* set) {
    data_add_loose(set, "rabbithill/desc", "Rabbit Hill\n");
    data_add_loose(set, "rabbithill/terrain.hf", terrain_hf());
}
