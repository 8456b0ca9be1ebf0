#pragma once
// The default track "rabbithill": a motocross lap on rolling ground.
#include "tools/data_set.h"

// Tile types of the track's "tileinfo": dirt, grass, then the grass-to-dirt
// transitions by corner mask 1..14 (bit 3 low x low z, 2 high x low z, 1 low x
// high z, 0 high x high z; a set bit shows dirt).
constexpr unsigned char kRabbithillDirtTile = 0;
constexpr unsigned char kRabbithillGrassTile = 1;
constexpr unsigned char kRabbithillFirstTransition = 2;

// The track folder: "desc", "terrain.hf" (inline heights), "shadingx2.ppm",
// "tilemap", "lighting" and "timing_gates".
void track_rabbithill_write(DataSet* set);
// The pictures and shapes that the track's files name besides its ground
// materials: sky faces and the starting gate.
void track_rabbithill_assets_write(DataSet* set);
