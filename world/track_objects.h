#pragma once
// The placed objects of a track: billboards (camera-facing quads), statues
// (models with an optional collision shape) and flaggers, with the statue grid.
#include "platform/vorn_array.h"

#include <cstdint>
#include <string>

struct ModelPart;
struct CollisionShape;

constexpr int kParticleSprites = 2000;
constexpr int kStatueGridCells = 8;

struct Billboard {
    float x, y, z;        // y: ground height + y offset, set when added
    float height;
    float y_offset;
    float aspect;         // width / height
    uint32_t depth_key;   // scene renderer's sort key
    uint32_t texture;
    uint8_t tint[4];      // r, g, b, a
    const char* name;     // texture name as given (interned), written back on save
};

struct Statue {
    ModelPart* model;
    CollisionShape* shape;
    uint32_t texture;
    uint32_t normal_map, specular_map;
    float x, y, z;        // y: ground height + y offset
    float y_offset;
    float angle;          // >= 3.25 faces the eye; <= -2 pi stays upright
    float orientation[3][3];
    float facing_distance;
    int32_t last_contact_tick;
    // Names as read (interned; nullptr for "null"), written back on save.
    const char* model_name;
    const char* texture_name;
    const char* shape_name;
};

struct StartFlagger {
    int32_t billboard;    // -1 when none
    float a[3], b[3];     // x, y offset, z of the walk's ends
    float walk_time;      // seconds
    uint32_t textures[5];
};

struct LapFlagger {
    int32_t billboard;
    uint32_t textures[4];
};

struct ExtraFlagger {
    int32_t billboard;
    uint32_t texture_a, texture_b;
    int32_t gates[4];     // -1 .. gate count - 1
};

struct TrackObjects {
    DynArray billboards;        // Billboard: particle sprites, flaggers', then the track's own
    DynArray billboard_scratch; // two int32_t per billboard, for the scene renderer
    DynArray statues;           // Statue: starting gates, then the track's own
    DynArray flaggers;          // ExtraFlagger
    DynArray statue_grid[kStatueGridCells][kStatueGridCells];  // int32_t statue indices
    StartFlagger start_flagger;
    LapFlagger lap_flagger;
};

extern TrackObjects g_objects;

// Creates the empty lists (and flaggers without billboards).
void track_objects_init();
// Frees every list and statue shape instance.
void track_objects_free();

inline Billboard* track_billboard(int32_t i) { return static_cast<Billboard*>(vorn_array_at(&g_objects.billboards, i)); }
inline Statue* track_statue(int32_t i) { return static_cast<Statue*>(vorn_array_at(&g_objects.statues, i)); }

// Adds a billboard; the name may carry a "#rrggbb#" tint prefix. Returns its
// index (the last billboard's when the list cannot grow).
int32_t track_billboard_add(float x, float y_offset, float z, float height, float aspect, const char* name);
int32_t track_statue_add(float x, float y_offset, float z, float angle, const char* model, const char* texture,
                         const char* shape);
void track_statue_update_pose(Statue* s);
// The texture named as name with its ending old_end replaced by new_end; 0 when
// name does not end so or that texture does not load.
uint32_t track_load_texture_suffixed(const char* name, const char* old_end, const char* new_end);

// Readers of the track files (reading stops at the first entry that does not parse).
struct ScanSource;
void track_billboards_load(const char* path);
void track_statues_load(const char* path);
void track_flaggers_load(const char* path);
void track_billboards_read(const ScanSource& src);
void track_statues_read(const ScanSource& src);
void track_flaggers_read(const ScanSource& src);
// Writers of the editable objects into "@" + track folder. 1, or 0 after a message.
int track_billboards_save();
int track_statues_save();
// The text that the writers store.
std::string track_billboards_text();
std::string track_statues_text();

// The program-lifetime copy of a name (equal names share one copy); nullptr stays nullptr.
const char* track_intern(const char* name);

// Statue grid: cells over the middle three quarters of the terrain.
int statue_grid_cell(float v);
void statue_grid_insert(int32_t statue);
void statue_grid_rebuild();
