#pragma once
// ".zm" model files for the data set: parts (one per material) with their
// meshes, written as "ZM1", or "ZM2 B word" when the model is skinned.
#include "tools/mesh.h"

#include <string>
#include <vector>

// A part's material: exponent >= 0 lit (with the specular colour),
// kModelEnvMapped (reflection colour = alpha * colour) or kModelSelfLit.
struct ZmPart {
    float material;
    float alpha;  // the file's second value: unused by lit parts
    float colour[3];
    Mesh mesh;
};

struct ZmModel {
    std::vector<ZmPart> parts;  // environment-mapped parts go last
    int32_t bones = 0;          // 0: "ZM1"
    std::string rig;            // the word after the bone count
};

// The file text. Numbers are written with at most three decimals; empty parts
// are left out.
std::string zm_encode(const ZmModel& model);
// Vertices and triangles of all parts.
int64_t zm_vertex_count(const ZmModel& model);
int64_t zm_triangle_count(const ZmModel& model);
