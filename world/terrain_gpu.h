#pragma once
// What the terrain asks of the graphics card: its ground page and low-detail
// textures, the framebuffer object, and drawing a page on the card. Start-up
// installs the OpenGL functions (terrain_gpu_install_gl) once the window's
// context exists; until then, and in tests, a headless stand-in hands out
// texture ids, keeps no pixels and offers no framebuffer objects.
#include <cstdint>

struct TerrainRecord;

// How a texture is sampled and where its smaller levels come from.
enum TerrainTextureKind {
    kTexNearest,        // one level, nearest filtering (pages without ground mipmaps)
    kTexMipmapsGiven,   // all levels given, back to back, linear-mipmap-nearest
    kTexMipmapsDrawn,   // levels made on the card after each drawing, linear-mipmap-nearest
    kTexLinearSingle,   // one level, linear filtering (low-detail textures)
};

// One page to build: its region of tiles and its textures.
struct TerrainPageJob {
    int tile_x, tile_z;  // first tile
    int tiles;           // tiles per side (2^level for near pages, 64 for far pages)
    uint32_t texture, normal_texture, specular_texture;  // the last two 0 without ground normal maps
};

struct TerrainGpu {
    // A new RGB texture of width x height texels (powers of two); rgb holds
    // level 0 and, for kTexMipmapsGiven, every smaller level down to 1 x 1, or
    // is null (contents undefined). 0 when none can be made.
    uint32_t (*texture_create)(int width, int height, const uint8_t* rgb, TerrainTextureKind kind);
    // Replaces one level of a texture with width x height RGB texels.
    void (*texture_update)(uint32_t texture, int level, int width, int height, const uint8_t* rgb);
    void (*texture_delete)(uint32_t texture);
    // A framebuffer object for drawing pages, 0 when the driver has none.
    uint32_t (*framebuffer_create)();
    void (*framebuffer_delete)(uint32_t framebuffer);
    // Draws one page with the copy or framebuffer method (null headless).
    void (*page_draw)(TerrainRecord* t, const TerrainPageJob& job);
};

extern TerrainGpu g_terrain_gpu;

// The headless stand-in (also for tests that replace some of its functions).
TerrainGpu terrain_gpu_headless();
// The OpenGL functions; the window's context must be current.
TerrainGpu terrain_gpu_gl();
