#pragma once
// Reading the height field of "terrain.hf" (and its 16-bit sample mapping).
#include "world/terrain.h"

#include <vector>

struct ScanSource;
struct Rmd160Ctx;

struct TerrainHeader {
    int k;
    float cell_size;
    float min_height, max_height;
    int inline_heights;  // ':' followed the header
};

// Reads and checks the header ("%d %f %f %f "; k, cell, world size and
// heights within the bounds of world/terrain.h) and takes the ':' of inline
// heights. 1 or 0.
int terrain_read_header(const ScanSource& src, TerrainHeader* h);
// Sample index = min + v * (max - min) / 65535.
void terrain_set_sample16(TerrainRecord* t, int64_t index, uint16_t v);
// Reads the n x n inline samples of exponent k, feeding their bytes to the
// digest when given. 0 when the block ends early.
int terrain_read_inline_samples(const ScanSource& src, int k, std::vector<uint16_t>* samples, Rmd160Ctx* digest);
// Header and inline samples (none when the heights come from "terrain.png").
// 1, or 0 on bad input after its messages.
int terrain_parse_heightfield(const ScanSource& src, TerrainHeader* h, std::vector<uint16_t>* samples,
                              Rmd160Ctx* digest);
