#pragma once
// The default track "rabbithill": a motocross lap on rolling ground.
#include "tools/data_set.h"

// Tile types of the track's "tileinfo".
constexpr unsigned char kRabbithillGrassTile = 0;
constexpr unsigned char kRabbithillDirtTile = 1;

// The track folder: "desc", "terrain.hf" (inline heights), "shadingx2.ppm",
// "tilemap", "lighting" and "timing_gates".
void track_rabbithill_write(DataSet* set);
// The track's "tileinfo" and the pictures and shapes that its files name:
// tile textures, sky faces and the starting gate.
void track_rabbithill_assets_write(DataSet* set);
