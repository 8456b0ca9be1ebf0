#pragma once
// The terrain's own textures: the placeholder pages made at load, the
// low-detail shading textures of the copy and framebuffer methods, and their
// release when the terrain is freed.
#include "world/terrain.h"

// An S x S page texture (S the page size) of squares of the given size in
// texels, white where x / size + z / size is odd and black elsewhere, every
// byte scaled by brightness / 255, with the page's filtering and mip levels.
uint32_t terrain_make_checker(TerrainRecord* t, int square, int brightness);

// Texels per side of the low-detail texture of block column (or row) b.
int terrain_lowdetail_side(const TerrainRecord* t, int b);
// The texels of block (bx, bz) into out (side x side RGB, sides from
// terrain_lowdetail_side): the shading, or the ground normal image when ground
// normal maps are on, of the block's 384 samples with a 64-sample border,
// clamped to the terrain.
void terrain_lowdetail_fill(const TerrainRecord* t, int bx, int bz, uint8_t* out);
// Uploads block (bx, bz) again from the current shading or normal image.
void terrain_lowdetail_rebuild(TerrainRecord* t, int bx, int bz);

// The textures made at load, after the tile map: the low-detail textures
// (copy and framebuffer methods), then every near page as a checker
// placeholder and every far page black and never built.
void terrain_create_textures(TerrainRecord* t);
// Deletes every page, low-detail texture and the framebuffer object.
void terrain_release_textures(TerrainRecord* t);
