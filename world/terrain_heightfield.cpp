// "terrain.hf": a text header of size exponent, cell size and height range,
// then either the heights inline (":" and n x n little-endian 16-bit values)
// or a pointer to "terrain.png".
#include "world/terrain_heightfield.h"

#include "engine/rmd160.h"
#include "engine/scan.h"
#include "engine/message_log.h"

#include <algorithm>
#include <cmath>
#include <vector>

int terrain_read_header(const ScanSource& src, TerrainHeader* h) {
    int k = 0;
    float cell = 0, lo = 0, hi = 0;
    if (scan_from(src, "%d %f %f %f ", &k, &cell, &lo, &hi) < 4) return 0;
    // Sizes that would overflow the arrays, and cells, world sizes and heights
    // beyond any real track (where the queries' squares would overflow), are refused.
    if (k < kTerrainMinExponent || k > kTerrainMaxExponent) return 0;
    if (!(cell >= kTerrainMinCell && cell <= kTerrainMaxCell)) return 0;
    if (!(float(int64_t(2) << k) * cell <= kTerrainMaxWorld)) return 0;
    if (!(std::fabs(lo) <= kTerrainMaxHeight && std::fabs(hi) <= kTerrainMaxHeight)) return 0;
    h->k = k;
    h->cell_size = cell;
    h->min_height = lo;
    h->max_height = hi;
    h->inline_heights = src.peekc(src.ctx) == ':';
    if (h->inline_heights) src.getc(src.ctx);
    return 1;
}

void terrain_set_sample16(TerrainRecord* t, int64_t index, uint16_t v) {
    t->heights[index] = t->min_height + float(v) * (t->max_height - t->min_height) / 65535.0f;
}

int terrain_read_inline_samples(const ScanSource& src, int k, std::vector<uint16_t>* samples, Rmd160Ctx* digest) {
    int64_t n = (int64_t(2) << k) + 1;
    size_t total = size_t(n * n);
    // The buffer grows with the bytes that actually arrive, so a header alone
    // cannot make the loader allocate the size it claims.
    samples->clear();
    std::vector<uint8_t> chunk(size_t(1) << 16);
    while (samples->size() < total) {
        size_t want = std::min(chunk.size() / 2, total - samples->size()) * 2;
        size_t got = src.read(src.ctx, chunk.data(), want);
        if (digest) rmd160_update(digest, chunk.data(), got - (got & 1));
        for (size_t i = 0; i + 1 < got; i += 2) samples->push_back(uint16_t(chunk[i] | (chunk[i + 1] << 8)));
        if (got < want) return 0;  // the block ends early
    }
    return 1;
}

int terrain_parse_heightfield(const ScanSource& src, TerrainHeader* h, std::vector<uint16_t>* samples,
                              Rmd160Ctx* digest) {
    if (!terrain_read_header(src, h)) {
        util_printf_message("Bad height field parameters");
        util_printf_message("Error reading heights");
        return 0;
    }
    samples->clear();
    if (h->inline_heights && !terrain_read_inline_samples(src, h->k, samples, digest)) {
        util_printf_message("Error reading heights");
        return 0;
    }
    return 1;
}
