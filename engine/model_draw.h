#pragma once
// Drawing models with OpenGL, inside a frame with the context current.
//
// The caller puts the model's placement on the GL matrix stack and binds its
// textures; position and rotation (nine values, row by row) are used only to
// choose the level of detail by the distance from the eye and for reflection
// coordinates. A model is drawn in two passes: model_draw draws the lit and
// self-lit parts; when model_has_envmap says so, the caller binds the sky's
// reflection texture, sets additive blending and calls model_draw_envmap for
// the environment-mapped parts.
//
// Skinned models (the rider) pass their bones: with the shader programs in use
// the current program skins them ("bone_c", "bone_t", "bone_r"), otherwise the
// parts are skinned here when bones->count equals the part's bone count. A
// skinned model is drawn with the identity placement, its bones in world
// coordinates.
#include "engine/model_math.h"

#include <cstdint>

struct ModelPart;
struct VfsFile;

// Vertices and triangles drawn since the scene renderer last cleared them.
struct ModelStats {
    int32_t vertices;
    int32_t triangles;
};
extern ModelStats g_model_stats;

// The track's ambient light that self-lit parts borrow and give back: the
// global ambient colour and light 0's ambient colour (defaults until a track
// sets them).
void model_set_ambient(const float global_ambient[3], const float light_ambient[3]);

// First pass: every part that is not environment-mapped. bones may be NULL.
void model_draw(ModelPart* model, const float eye[3], const float position[3], const float rotation[9],
                const ModelBones* bones);
void model_draw_simple(ModelPart* model, const float eye[3], const float position[3], const float rotation[9]);
// Second pass: the environment-mapped parts, colour s * (r, g, b).
void model_draw_envmap(ModelPart* model, const float eye[3], const float position[3], const float rotation[9],
                       const ModelBones* bones);
void model_draw_envmap_simple(ModelPart* model, const float eye[3], const float position[3],
                              const float rotation[9]);
// 1 when reflections are switched on and the model has an environment-mapped part.
int model_has_envmap(const ModelPart* model);

// One part's triangles from vertex arrays, in immediate mode, or as
// model_draw would (display list, immediate or arrays), counting it.
void model_draw_arrays(const ModelPart* part);
void model_draw_immediate(const ModelPart* part);
void model_draw_part(ModelPart* part);
// Each triangle as a closed line loop of its drawn positions (statue outlines).
void model_draw_wire(const ModelPart* part);

// The part as a POV-Ray "mesh2" block; 1 when every write succeeded.
int model_export_pov(const ModelPart* part, VfsFile* f);

// Deletes the part's display list, if it has one (called when parts are freed).
void model_release_gl(ModelPart* part);
