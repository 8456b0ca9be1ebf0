#pragma once
// The arithmetic of model drawing, apart from GL: level-of-detail choice,
// skinning on the processor, tangents and reflection coordinates.
#include <cstdint>

struct ModelPart;

// Bones of one draw: centre c, translation t and rotation M per bone, 0 to
// kModelMaxBones of them. M is nine floats applied as x' = m0 x + m3 y + m6 z,
// y' = m1 x + m4 y + m7 z, z' = m2 x + m5 y + m8 z (its columns are the world
// directions of the model's x, y and z axes). A vertex of bone k goes to
// M_k (v - c_k) + t_k.
struct ModelBones {
    int32_t count;
    const float* centres;       // 3 per bone
    const float* translations;  // 3 per bone
    const float* rotations;     // 9 per bone
};

// The level of detail to draw at distance |position - eye|: the chain is walked
// from the model itself while the next level's distance D satisfies
// D - bias <= 0 or (scale * d)^2 >= (D - bias)^2.
const ModelPart* model_choose_lod(const ModelPart* model, const float eye[3], const float position[3], float scale,
                                  float bias);

// Skins a weighted part: the drawn half of positions, normals and tangents
// from the pose half. Parts without weights, and bones beyond bones.count, are
// left alone (a slot whose bone is missing adds nothing).
void model_skin_cpu(ModelPart* part, const ModelBones& bones);

// Per-vertex tangents from the triangles' texture coordinates, normalised; for
// weighted parts also copied into the pose half.
void model_compute_tangents(ModelPart* part);

// Reflection coordinates of an environment-mapped part for the eye, written
// over its texture coordinates: an angular sky map, straight up at the centre,
// the horizon at radius 0.25. rotation is the model's, nine values row by row.
void model_envmap_coords(ModelPart* part, const float eye[3], const float position[3], const float rotation[9]);
