#pragma once
// The default track "rabbithill": a motocross lap on rolling ground.
#include "tools/data_set.h"

#include <cstdint>

// Where the track's light comes from (towards the sun) and the haze at its
// horizon, which is also its fog's colour.
constexpr float kRabbitHillSun[3] = {0.45f, 0.8f, 0.4f};
constexpr uint8_t kRabbitHillHaze[3] = {184, 196, 214};

// The track folder: "desc", "terrain.hf" (inline heights), "shadingx2.ppm",
// "tilemap", "lighting" (with the track's own sky faces and the sun's lens
// flare), "timing_gates", "statues", "billboards" and "flaggers".
void track_rabbithill_write(DataSet* set);
// The pictures and shapes that the track's files name besides its ground
// materials: the sky faces.
void track_rabbithill_assets_write(DataSet* set);
