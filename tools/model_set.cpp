/*
 * Turns a build's per-material meshes into a model of drawable parts, then names, compresses and
 * archives each level of detail. model_add_levels runs that chain for one name, calling make once
 * per level; bytes that several names share go straight to model_add_level_bytes.
 */
#include "tools/model_set.h"

#include "tools/gzip_writer.h"

#include <algorithm>

namespace {

struct MaterialLook {
    float exponent;
    float specular;        // grey specular colour
    float reflection;      // 0: no reflection part
};

// Indexed by ModelMaterial, so the rows must keep the enum's order.
constexpr MaterialLook kLooks[kMatCount] = {
    {24, 0.35f, 0.14f},  // plastic
    {48, 0.5f, 0},       // paint
    {3, 0.04f, 0},       // matte
    {96, 0.9f, 0.55f},   // chrome
    {6, 0.12f, 0},       // cloth
};

}  // namespace

// Both divisions round up: 10 segments give 10, 5 and 3 before lo applies.
int level_segments(int n, int level, int lo) {
    int s = level == 0 ? n : (level == 1 ? (n + 1) / 2 : (n + 3) / 4);
    return std::max(s, lo);
}

ZmModel model_from_build(const ModelBuild& b, Vec3f origin, int bones, const char* rig) {
    ZmModel model;
    model.bones = bones;
    if (rig) model.rig = rig;
    for (int m = 0; m < kMatCount; m++) {
        if (b.mesh[m].tris.empty()) continue;
        const MaterialLook& look = kLooks[m];
        ZmPart part{look.exponent, 1, {look.specular, look.specular, look.specular}, b.mesh[m]};
        part.mesh.translate(origin * -1.0f);
        model.parts.push_back(std::move(part));
    }
    // Reflections last: the first drawing pass stops at them.
    for (int m = 0; m < kMatCount; m++) {
        if (b.mesh[m].tris.empty() || kLooks[m].reflection <= 0) continue;
        // Only plastic and chrome reach this line. The part repeats the lit part's mesh, is marked
        // by exponent -1 and carries its strength where lit parts hold 1.
        ZmPart part{-1, kLooks[m].reflection, {1, 1, 1}, b.mesh[m]};
        part.mesh.translate(origin * -1.0f);
        model.parts.push_back(std::move(part));
    }
    return model;
}

// A name without a dot takes the level's suffix at its end.
std::string model_level_member(const std::string& name, int level) {
    std::string file = !name.empty() && name[0] == '@' ? name.substr(1) : name;
    if (level == 0) return file;
    size_t dot = file.rfind('.');
    std::string tail = "_lod" + std::to_string(4 + level);
    return dot == std::string::npos ? file + tail : file.substr(0, dot) + tail + file.substr(dot);
}

std::string model_member_bytes(const ZmModel& model) { return gzip_compress(zm_encode(model)); }

void model_add_level_bytes(DataSet* set, const std::string& name, int level, const std::string& bytes) {
    data_add_member(set, model_level_member(name, level) + ".gz", bytes);
}

void model_add_levels(DataSet* set, const std::string& name, const std::function<ZmModel(int level)>& make) {
    for (int level = 0; level < kModelLevels; level++) model_add_level_bytes(set, name, level, model_member_bytes(make(level)));
}
