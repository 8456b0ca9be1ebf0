#pragma once
// The default track's tile types ("rabbithill/tileinfo"): dirt as tile 0, grass
// as tile 1, then the fourteen grass-to-dirt transitions, tile 1 + mask for
// masks 1..14 (so a tile map of zeros is all dirt).
#include "tools/data_set.h"

#include <string>

constexpr int kTileDirt = 0;
constexpr int kTileGrass = 1;
inline int tile_transition_index(int mask) { return 1 + mask; }

std::string tileinfo_rabbithill();
void tileinfo_rabbithill_write(DataSet* set);
