// The headless stand-in for the terrain's graphics-card work.
#include "world/terrain_gpu.h"

namespace {

uint32_t g_next_texture = 0;

uint32_t headless_texture_create(int, int, const uint8_t*, TerrainTextureKind) {
    // Ids far from those of the headless texture loader, never 0.
    if (++g_next_texture >= 0x7fffffffu) g_next_texture = 1;
    return 0x40000000u + g_next_texture;
}
void headless_texture_update(uint32_t, int, int, int, const uint8_t*) {}
void headless_texture_delete(uint32_t) {}
uint32_t headless_framebuffer_create() { return 0; }
void headless_framebuffer_delete(uint32_t) {}

}  // namespace

TerrainGpu terrain_gpu_headless() {
    return TerrainGpu{headless_texture_create, headless_texture_update, headless_texture_delete,
                      headless_framebuffer_create, headless_framebuffer_delete, nullptr};
}

TerrainGpu g_terrain_gpu = terrain_gpu_headless();
