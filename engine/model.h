#pragma once
// Models: triangle meshes read from ".zm" text files into chains of parts (one
// per material), with up to four bone weights per vertex for skinning, lower
// levels of detail found beside a model as "_lod<x>" files, and a cache by name
// with generations. Reading needs no GL context; drawing is in model_draw.h.
//
// ".zm": an optional header "ZM1" (no weights) or "ZM2 B word" (B bones, the
// word unused), or no header at all (the old form: "V T" and one part). Each
// part: "m s r g b V T", V vertices "x y z nx ny nz u v" (v stored as 1 - v)
// each followed by B weights in a ZM2 file, then T triangles of three
// 0-based vertex indices. Material m >= 0 is lit (specular exponent m, specular
// colour r g b), m = -1 environment-mapped (reflection colour s * (r g b)),
// m = -2 self-lit (lit by its colour, alpha s).
#include <cstdint>

struct ScanSource;

constexpr int32_t kModelMaxBones = 10;            // the shader programs' bone arrays
constexpr int32_t kModelMaxVertices = 1 << 20;    // per part
constexpr int32_t kModelMaxTriangles = 1 << 21;   // per part
constexpr float kModelEnvMapped = -1.0f;
constexpr float kModelSelfLit = -2.0f;

struct ModelPart {
    char* name;               // the model's file name; every part holds its own copy, in its block
    ModelPart* next;          // next part of the same model
    int32_t generation;       // cache generation (first part only)
    int32_t envmap;           // 1 when this part is environment-mapped; in the first part, when any part is
    uint32_t display_list;    // compiled drawing, 0 when none (yet)
    int32_t list_allowed;     // 1: a display list may stand for the part's arrays
    int32_t vertex_count;     // V
    int32_t triangle_count;   // T
    int32_t bone_count;       // bones of the file, 0 when the part has no weights
    float colour[4];          // r g b, alpha 1 for lit parts, else the file's second value
    float material;           // >= 0 lit (specular exponent), -1 environment-mapped, -2 self-lit
    // With weights the three vec3 arrays hold 2V entries: the first V are drawn
    // (skinned), the second V keep the file's pose. All arrays live in the block.
    float* positions;
    float* normals;
    float* tangents;
    float* texcoords;         // V pairs (u, v) as drawn: v = 1 - the file's value
    float* weights;           // 4 per vertex, summing to 1; NULL without weights
    int32_t* bones;           // 4 per vertex, each 0 .. bone_count - 1; NULL without weights
    int32_t* triangles;       // 3 per triangle, each 0 .. V - 1
    float lod_distance;       // 0 for the model itself; 2^x for a level from a "_lod<x>" file
    ModelPart* next_lod;      // next lower level of detail, ascending distance
};

// The cached model of a stream name (e.g. "@rider_body.zm"), or NULL. A name
// equal to a cached one ignoring ASCII case gives that model with the warning
// "case mismatch"; a reused model takes the current generation. A new "@" model
// gets the levels of detail that the names list holds beside it.
ModelPart* model_load(const char* name);
// A newly read model (not cached, no levels of detail), or NULL.
ModelPart* model_read_zm(const char* name);
// The same over a byte source; name is stored in the parts.
ModelPart* model_parse_zm(const char* name, const ScanSource& src);
// One part whose header follows in src (bones: 0, or the file's bone count), or
// NULL when the header cannot be read or the part is incomplete or inconsistent.
ModelPart* model_read_part(const ScanSource& src, const char* name, int32_t bones);
const char* model_name(const ModelPart* part);

// Frees a chain of parts (with their display lists), or a chain of levels.
void model_free_parts(ModelPart* part);
void model_free_lods(ModelPart* part);

// The current model generation; the race layer raises it before every track
// load, then purges: every model of an older, non-zero generation is freed.
int32_t model_generation();
void model_next_generation();
void model_purge();

// The distance 2^x of a level-of-detail file name: name must be base + "_lod" +
// a number x + ext (optionally + ".gz"), x finite and 2^x a normal float.
// 1 with the distance, else 0.
int model_lod_distance(const char* name, const char* base, const char* ext, float* distance);

// Cached models, first parts in load order (tests and the debug overlay).
int32_t model_cache_count();
ModelPart* model_cache_at(int32_t i);
// Frees every cached model and resets the generation (tests only).
void model_reset_for_tests();
