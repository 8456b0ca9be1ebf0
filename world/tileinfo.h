#pragma once
// Tile types: what each byte of a terrain's tile map stands for. The look of the
// ground (a texture, or two materials blended in some corners) and how it rides:
// grip, rolling resistance, the dirt it sprays and how it wears into ruts.
// Read once per terrain load from the track's "tileinfo" (or the older "texturelist").
#include <cstdint>

struct VfsFile;
struct ScanSource;

constexpr int kMaxTileTypes = 256;
constexpr int kTilePoints = 8;      // friction and rolling-resistance points per tile
constexpr int kTileRoostTypes = 4;  // dirt sprays per tile

// Indices of TileType::erosion, in file order.
enum TileErosion {
    kErodeDepth,         // "erode_depth", default 1.0
    kErodeLower,         // "erode_lower", 50
    kErodeUpper,         // "erode_upper", 150
    kErodeDisplacement,  // "erode_displacement", 2
    kErodeRadius,        // "erode_radius", 4
    kErodeMaxSlope,      // "erode_max_slope", 0.25
    kErodeOffSpeed,      // "erode_off_speed", 10
    kErodeOnSpeed,       // "erode_on_speed", 15
    kTileErosionValues
};

// One dirt spray of a tile: sixteen words.
struct RoostType {
    int32_t mode;      // 0 unused (ends the tile's list), 1 spray, 2 splash
    uint32_t texture;  // texture id; "@roost.png" unless the line names one
    float count;       // particles per emission
    float dig;
    float slip_threshold;  // ft/s
    float slow_angle, fast_angle;
    float slow_speed, fast_speed;
    float size, grow, drag, vscale, randomize;
    uint8_t colour[4];  // r, g, b, a
    int8_t fade[4];     // r, g, b, a change per tick
};

struct TileType {
    uint32_t texture;            // texture id (copy and framebuffer methods), 0 when none
    const uint8_t* image;        // CPU image (software method), owned by the image cache
    int32_t image_width, image_height;
    float friction[kTilePoints];      // values, each >= 0
    float friction_key[kTilePoints];  // used points ascending by key, then unused ones with key 0
    float roll_a[kTilePoints], roll_b[kTilePoints];  // rolling resistance, each >= 0
    float roll_key[kTilePoints];
    RoostType roost[kTileRoostTypes];
    float erosion[kTileErosionValues];
    uint32_t descriptor;  // bits 0-3 corner mask, 8-15 material B, 16-23 material A
};

// The tile types of one terrain.
struct TileTable {
    TileType types[kMaxTileTypes];
    int32_t count;
};

// Descriptor fields.
inline int tile_material_a(uint32_t descriptor) { return int((descriptor >> 16) & 0xff); }
inline int tile_material_b(uint32_t descriptor) { return int((descriptor >> 8) & 0xff); }
inline int tile_corner_mask(uint32_t descriptor) { return int(descriptor & 0xf); }

// How tile textures are loaded: the texture manager's texture and CPU-image
// loaders. Either may be NULL (nothing is loaded then).
struct TileLoaders {
    uint32_t (*texture)(const char* name);  // texture id, 0 on failure
    int (*image)(const char* name, const uint8_t** pixels, int32_t* width, int32_t* height);  // 1/0
};

// Terrain texture methods (the terrain record's): 1 builds ground pages in memory
// from CPU images; 2 and 3 draw them from textures.
constexpr int kTileMethodSoftware = 1;

// Every default of a fresh tile type (no texture, all roost types unused).
void tile_type_defaults(TileType* t);

// Reads "tileinfo": fills the table (count 0..256) and derives every descriptor;
// warnings go to the message lines. Always 1; a file without "addtile" gives no
// tile types, which the terrain loader must refuse.
int tile_parse_tileinfo(TileTable* tiles, VfsFile* f, int texture_method, const TileLoaders* loaders);
int tile_parse_tileinfo_from(TileTable* tiles, const ScanSource& src, int texture_method,
                             const TileLoaders* loaders);

// Reads the older "texturelist": one tile type per non-empty line. Always 1.
int tile_parse_texturelist(TileTable* tiles, VfsFile* f, int texture_method, const TileLoaders* loaders);
int tile_parse_texturelist_from(TileTable* tiles, const ScanSource& src, int texture_method,
                                const TileLoaders* loaders);

// The descriptor of the tile named name among the names of all tile types, or
// -1 when the name makes no transition or variant (the tile is then plain:
// A = B = its own index). Names are the kept texture names (tile_kept_name).
int32_t tile_parse_transition(const char* name, const char* const* names, int count);

// The part of a texture name kept for the transition rule: from its last '/'
// (included), or the whole name without a leading '@'.
const char* tile_kept_name(const char* texture_name);
