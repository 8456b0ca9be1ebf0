#pragma once
// Shared by the data set's model builders: materials, levels of detail and
// the archive members they become.
#include "tools/data_set.h"
#include "tools/skin_layout.h"
#include "tools/zm_writer.h"

#include <functional>
#include <string>

// A region of a picture layout as texture coordinates, whole or either half.
constexpr UvRect uv_of(const SkinRect& r) { return {r.u0, r.v0, r.u1, r.v1}; }
constexpr UvRect left_half(const SkinRect& r) { return {r.u0, r.v0, (r.u0 + r.u1) / 2, r.v1}; }
constexpr UvRect right_half(const SkinRect& r) { return {(r.u0 + r.u1) / 2, r.v0, r.u1, r.v1}; }

// A number plate's texture is the plate's face: the whole picture, upright;
// the plate's back and edges take a texel of its background.
constexpr UvRect kPlateFace{0, 0, 1, 1};
constexpr UvRect kPlateEdge{0.02f, 0.02f, 0.03f, 0.03f};

// Levels of detail: the model itself, then "_lod5" (drawn from 32 ft) and
// "_lod6" (from 64 ft) at the default detail setting.
constexpr int kModelLevels = 3;

// Segment counts shrink with the level: n, about n/2, about n/4 (at least lo).
int level_segments(int n, int level, int lo = 3);

// The surfaces of a model by material; every one shares the model's texture.
enum ModelMaterial {
    kMatPlastic,  // glossy plastic, with a faint reflection
    kMatPaint,    // painted and anodised metal
    kMatMatte,    // rubber, seat cover, cloth
    kMatChrome,   // polished metal, with a strong reflection
    kMatCloth,    // riding gear: soft sheen, no reflection
    kMatCount
};

struct ModelBuild {
    Mesh mesh[kMatCount];
    Mesh& operator[](ModelMaterial m) { return mesh[m]; }
};

// The parts of a build (lit ones first, then the reflections of the shiny
// ones), moved by -origin into the body's coordinates.
ZmModel model_from_build(const ModelBuild& b, Vec3f origin, int bones = 0, const char* rig = nullptr);

// The member name of a model at a level: "@x.zm" gives "x.zm", then
// "x_lod5.zm" and "x_lod6.zm".
std::string model_level_member(const std::string& name, int level);

// The archive bytes of a model: its file text, compressed (the game reads
// "x.zm" from the member "x.zm.gz").
std::string model_member_bytes(const ZmModel& model);
// Writes every level of a model: make(level) builds each.
void model_add_levels(DataSet* set, const std::string& name, const std::function<ZmModel(int level)>& make);
// The same from bytes already made (models that several names share).
void model_add_level_bytes(DataSet* set, const std::string& name, int level, const std::string& bytes);
