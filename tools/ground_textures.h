#pragma once
// The images the default data needs so far: the ground tiles (dirt, grass and
// every grass-to-dirt transition), the roost particle and the plain white
// texture that texture links fall back on.
#include "tools/data_set.h"

#include <string>
#include <vector>

constexpr int kGroundTileSize = 64;  // texels per tile side

// The transition tile between grass (material A) and dirt (B) with the corner
// mask (bit 3 low x low z, 2 high x low z, 1 low x high z, 0 high x high z;
// a set bit shows dirt): "grass-dirt-" and the four bits.
std::string ground_transition_name(int mask);
// RGB pixels of a ground tile, top row (low z) first.
std::vector<uint8_t> ground_tile_pixels(int mask);  // 0: all grass, 15: all dirt
void ground_textures_write(DataSet* set);
