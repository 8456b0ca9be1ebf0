#pragma once
// Ground pages drawn by OpenGL: on the screen and copied into the page (copy
// method), or straight into the page through a framebuffer object.
#include "world/terrain_gpu.h"

// Draws one page of the terrain's copy or framebuffer method: the tile
// textures, the decals over the region, then (without ground normal maps) the
// shading from the block's low-detail texture, doubled; with ground normal
// maps also its normal and specular pages.
void terrain_gl_page_draw(TerrainRecord* t, const TerrainPageJob& job);

uint32_t terrain_gl_framebuffer_create();
void terrain_gl_framebuffer_delete(uint32_t framebuffer);

// Around the first upload of a page whose smaller levels the card makes.
void terrain_gl_drawn_mipmaps_begin();
void terrain_gl_drawn_mipmaps_end(uint32_t texture);
