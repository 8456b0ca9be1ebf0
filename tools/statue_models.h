#pragma once
// Track statues of the data set: the starting gate ("startgate.zm" with its
// picture and collision shape) and the trackside objects placed on the
// default track: straw bales, banners and a canopy tent. Each comes with its
// model (with levels of detail), texture and collision shape.
#include "tools/data_set.h"
#include "tools/zm_writer.h"

#include <string>
#include <vector>

enum StatueKind { kStatueHayBale, kStatueBanner, kStatueTent, kStatueKinds };

// The gate plate, hinged at the model's origin and lying flat toward +z (open);
// the race tips it up toward the riders about x to close it.
ZmModel startgate_model(int level);
ZmModel trackside_model(StatueKind kind, int level);

// One statue placed on a track: world x and z, height above the ground, yaw
// in radians (the object's front, -z, faces (-sin a, 0, -cos a)); upright
// statues stand straight on slopes.
struct StatuePlace {
    StatueKind kind;
    float x, y_offset, z, yaw;
};
// The track's "statues" file for the places.
std::string statues_file_text(const std::vector<StatuePlace>& places);

// The models, textures and shapes of the gate and the trackside objects.
void statue_models_write(DataSet* set);
