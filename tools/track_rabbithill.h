#pragma once
// Writer of the default track "rabbithill".
#include <string>

// Tile types of the track's "tileinfo".
constexpr unsigned char kRabbithillGrassTile = 0;
constexpr unsigned char kRabbithillDirtTile = 1;

// Writes the track's terrain, shading, tile map, lighting and timing gates into
// the folder (which must exist). 1, or 0 when a file cannot be written.
int track_rabbithill_write(const std::string& folder);
