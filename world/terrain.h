#pragma once
// TerrainRecord: the one terrain of the loaded track. A single static block so
// that no terrain field costs an indirection beyond the array pointers.
//
// Geometry: k is the size exponent (6..kTerrainMaxExponent), n = 2*2^k + 1
// samples per side, sample (i, j) at world (i*cell, j*cell), tiles of 2 x 2
// cells (2^k x 2^k tiles), far pages of 128 x 128 samples (2^(k-6) per side),
// low-detail blocks of 384 x 384 samples (V = (2^(k+1)/128 + 2)/3 per side).
#include "platform/vorn_array.h"
#include "world/tileinfo.h"

#include <cstdint>

struct VfsFile;

constexpr int kTerrainMinExponent = 6;
// At k = 12 (8193 samples per side) the terrain arrays
// already take about a gigabyte; a larger header is refused as bad input.
constexpr int kTerrainMaxExponent = 12;
// Bounds of the "terrain.hf" header, far beyond any real track (a few thousand
// feet across, a few hundred high): within them every squared distance and
// every cross product of the terrain queries stays finite in single precision.
constexpr float kTerrainMinCell = 1.0f / 64;     // feet between samples
constexpr float kTerrainMaxCell = 256.0f;
constexpr float kTerrainMaxWorld = 65536.0f;     // feet across, 2 * 2^k * cell
constexpr float kTerrainMaxHeight = 1000000.0f;  // |minimum| and |maximum height|, feet
constexpr int kNearLevels = 6;
constexpr int kNearWindow = 4;
constexpr int kDecalGridCells = 8;
constexpr int kPagePixelBytes = 4 << 20;
constexpr int32_t kNearCellRebuild = -1000000;

// A textured patch painted onto the ground pages.
struct Decal {
    uint8_t* image;            // CPU image (software method), else none
    int32_t image_width, image_height;
    uint32_t texture;          // copy and framebuffer methods
    uint32_t normal_texture, specular_texture;
    float x, z;                // centre in world feet
    float angle;               // radians
    float size1;               // length along the texture's v axis, feet
    float size2;               // width along u, as a multiple of size1
    float sine, cosine;        // of the angle
    const char* name;          // texture name as read (interned), written back on save
};

// State of the resumable level-of-detail error pass.
struct TerrainErrorPass {
    float max_error;
    int32_t finished_version;  // negative while a pass runs
    int32_t budget;
    int32_t depth, column, row, half, tri_row;
};

struct TerrainRecord {
    float* heights;                 // n x n, index = z*n + x
    float* node_thresholds;         // one per quadtree node
    float* node_thresholds_next;    // filled by the error pass, then swapped in
    uint32_t* lowdetail_textures;   // V x V
    uint8_t* shading;               // n x n x 3, half intensity
    uint8_t* normal_image;          // n x n x 3 or none
    uint8_t* shadows;               // n x n, 0 lit .. 255 full shadow
    uint8_t* tile_map;              // 2^k x 2^k tile type indices
    uint32_t* node_bits;            // one bit per quadtree node
    uint32_t* lowdetail_dirty;      // V x V bits
    int32_t* far_page_stamps;       // 0 up to date, >0 draw counter, -1 never built

    DynArray decals;                // of Decal; data == nullptr: no "decals" file
    DynArray decal_grid[kDecalGridCells][kDecalGridCells];  // of int32_t decal indices
    DynArray decal_query, decal_scratch;                    // of int32_t

    uint32_t near_pages[kNearLevels][kNearWindow][kNearWindow];
    uint32_t near_normal_pages[kNearLevels][kNearWindow][kNearWindow];
    uint32_t near_spec_pages[kNearLevels][kNearWindow][kNearWindow];
    uint32_t* far_pages;            // 2^(k-6) squared each
    uint32_t* far_normal_pages;
    uint32_t* far_spec_pages;
    int32_t near_valid[kNearLevels][kNearWindow][kNearWindow];
    int32_t near_stamps[kNearLevels][kNearWindow][kNearWindow];
    int32_t page_size;              // texels per page side
    int32_t texture_method;         // 1 software, 2 copy, 3 framebuffer; 0 unloaded
    uint32_t framebuffer;
    int32_t ground_normal_maps;

    float world_size;               // 2*2^k * cell_size
    float cell_size;
    float tile_size;                // 2 * cell_size
    float camera_pos[3];
    float view_dir[3];
    float detail_factor;
    float max_height, min_height;
    // min_height as the terrain was loaded: ruts and the editor lower
    // min_height, and what is measured from the loaded terrain must not move with it.
    float loaded_min_height;

    float lowdetail_texel_scale;
    int32_t k;                      // size exponent
    int32_t n;                      // samples per side
    int32_t near_cell_x, near_cell_z;

    // Tile types: textures or CPU images, descriptors, friction, roll resistance,
    // roost and erosion per type, and their count.
    TileTable tiles;

    int32_t rim_vertices;           // statistic of the frame's terrain draw
    int32_t page_work;              // statistic of the frame's page building
    int32_t view_octant;
    int32_t lowdetail_per_side;     // V
    int32_t version;                // 1 after load; bumped by every height change
    TerrainErrorPass error_pass;
    uint8_t page_pixels[kPagePixelBytes];
    int32_t dirty_position;         // low-detail round-robin position
    int32_t draw_counter;           // 1..2147483647; 0 means "up to date" in stamps
    int32_t modified;
    int32_t read_only;
};

extern TerrainRecord g_terrain;

// Index of sample (ix, iz) with each index clamped to 0..n-1.
inline int64_t terrain_sample_index(const TerrainRecord* t, int ix, int iz) {
    int hi = t->n - 1;
    ix = ix < 0 ? 0 : (ix > hi ? hi : ix);
    iz = iz < 0 ? 0 : (iz > hi ? hi : iz);
    return int64_t(iz) * t->n + ix;
}
inline float terrain_sample(const TerrainRecord* t, int ix, int iz) {
    return t->heights[terrain_sample_index(t, ix, iz)];
}
inline bool terrain_loaded(const TerrainRecord* t) { return t->heights != nullptr; }

// Empties the record and allocates the arrays of a flat terrain at height 0
// (heights, shading, shadows, tile map, node arrays, page bookkeeping) with
// geometry for exponent k and the cell size. 1, or 0 for a k or cell size
// outside the supported range (the record stays unloaded).
int terrain_create(TerrainRecord* t, int k, float cell_size);

// Loads the terrain files of a track folder ("@" + folder name) with the
// requested texture method (1 software, 2 copy, 3 framebuffer). 1, or 0 with
// the record emptied.
int terrain_load(TerrainRecord* t, const char* folder, int requested_method);
// Releases everything terrain_load made and returns the record to its unloaded state.
void terrain_free(TerrainRecord* t);
// Writes the terrain files into the home copy of the loaded track's folder. 1 or 0.
int terrain_save(TerrainRecord* t);
// The same files staged into a save set that the caller commits with its own
// (the editor saves the whole track at once). 1, or 0 with set->failed named.
struct TrackSaveSet;
int terrain_save_stage(TerrainRecord* t, TrackSaveSet* set);
// Opens folder + "/" + name; with report set, a failed open shows "Can't open '...'".
VfsFile* terrain_open(const char* folder, const char* name, const char* mode, int report);
