#pragma once
// Ground pages built by the processor (the software texture method): tiles,
// decals and shading drawn into the terrain's page pixel buffer, then uploaded.
#include "world/terrain.h"

// Builds the page of tiles x tiles tiles from tile (tile_x, tile_z) into page
// texture T (S x S RGB, S the page size): tile images, the decals over the
// region, the shading, then upload with the mip levels when ground mipmaps are
// on. Row 0 of the page is the region's lowest z, column 0 its lowest x.
// Tiles outside the terrain stay black. Adds tiles^2 plus the decals drawn to
// the page statistic.
void terrain_page_render_soft(TerrainRecord* t, int tile_x, int tile_z, int tiles, uint32_t texture);

// How a decal's texture lies over the page: texture coordinates in texels of
// the image level used, at the centre of pixel (0, 0), and their change per
// pixel along x (columns) and z (rows). The decal covers the pixels whose
// texture coordinates lie within the image.
struct DecalMapping {
    double u0, v0;
    double du_dx, dv_dx, du_dz, dv_dz;
};

// Fills one decal parallelogram: every page pixel (S x S RGB) whose centre
// lies inside takes the image's texel (width x height RGBA) blended by its
// alpha, nearest when both gradients are at least one texel long, else
// bilinear.
void terrain_raster_decal_span(uint8_t* page, int size, const uint8_t* rgba, int width, int height,
                               const DecalMapping& m);
