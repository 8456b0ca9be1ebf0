#pragma once
// The shader programs, selected by slot. Slot 0 is the fixed-function
// pipeline; every renderer switches programs only through shader_use.
// Main thread only, with the GL context current.
#include "engine/gl_setup.h"

enum ShaderSlot {
    kShaderFixed = 0,
    kShaderLit = 1,             // "lit": per-pixel light 0, skinned or plain (tex on unit 0)
    kShaderEnv = 2,             // "env": reflection of an angular sky map
    kShaderNormLit = 3,         // "norm_lit": lit with a tangent-space normal map (nmap, unit 1)
    kShaderNormEnv = 4,         // "norm_env": env with a normal map (nmap, unit 1)
    kShaderNormSpecLit = 5,     // "norm_spec_lit": norm_lit with a specular map (smap, unit 2)
    kShaderTerrainNormals = 6,  // "terrain_normals": ground normal images (base, unit 1)
    kShaderTerrain = 7,         // "terrain": terrain lit from its normal image (nmap 1, smap 2)
};

// Vertex inputs of the skinned programs: tangents in texture coordinate set 1,
// four bone weights in set 2 and four bone indices in set 3.
constexpr int kShaderMaxBones = 10;

// Builds slots 1 to 7 when both shader extensions (and the program calls) are
// there, then sets their sampler units and selects slot 0. 1 when all built;
// on any failure every program is deleted and the result is 0.
int shader_init();
// Compiles and links one program into a slot (1..7), logging each stage's
// information log; a failure deletes all programs. 1/0.
int shader_build_program(int slot, const char* vertex_source, const char* fragment_source, const char* name);
// Makes a slot current unless it already is (counting the switch); slots
// outside 0..7 are ignored.
void shader_use(int slot);
// The program of slots 1..7, else 0.
uint32_t shader_get_program(int slot);
// Detaches and deletes every slot's shaders and program.
void shader_delete_all();
// Loads m (3 x 3, row-major) transposed into "envmat" of slots 2 and 4, then selects slot 0.
void shader_set_envmat(const float m[9]);
// For the current slot (nothing for slot 0): "nbones" := n (held to 0..10) and,
// when n > 0, n centres and n translations (3 floats each) into "bone_c" and
// "bone_t" and n rotations (9 floats each, not transposed) into "bone_r".
void shader_set_bones(int n, const float* centres, const float* translations, const float* rotations);

// The GLSL of a slot's stages (1..7), each beginning "#define MAX_BONE 10"; NULL otherwise.
const char* shader_vertex_source(int slot);
const char* shader_fragment_source(int slot);
const char* shader_slot_name(int slot);
