#pragma once
// The default track "rabbithill": a motocross lap on rolling ground.
#include "tools/data_set.h"

// The track folder: "desc", "terrain.hf" (inline heights), "shadingx2.ppm",
// "tilemap", "lighting", "timing_gates" and "statues".
void track_rabbithill_write(DataSet* set);
// The pictures and shapes that the track's files name besides its ground
// materials: the sky faces.
void track_rabbithill_assets_write(DataSet* set);
