#pragma once
// The inner loops of the software ground pages: runs of RGB page pixels that
// take a decal texel blended by its alpha, or are multiplied by the shading.
// Texture coordinates are fixed point; every routine clamps them to its image.
#include <cstdint>

// count RGB pixels from page; texel (clamp(u >> 16), clamp(v >> 16)) of the
// width x height RGBA image is blended over each by its alpha (255 copies, 0
// leaves the pixel, else (texel * a + page * (255 - a)) / 255); u and v
// advance by du and dv (16.16 texels).
void span_blend_rgba_nearest(uint8_t* page, int count, const uint8_t* rgba, int width, int height, int32_t u,
                             int32_t v, int32_t du, int32_t dv);
// The same with bilinear filtering: texel centres at half a texel, 8-bit
// weights, colour and alpha the weighted sums / 65536.
void span_blend_rgba_bilinear(uint8_t* page, int count, const uint8_t* rgba, int width, int height, int32_t u,
                              int32_t v, int32_t du, int32_t dv);
// Multiplies count RGB pixels by twice the bilinearly sampled shading (stored
// at half intensity, so 128 leaves a pixel as it is), saturating at 255. u and
// v are 8.8 sample coordinates into the width-wide RGB image, v fixed along the
// run; u is clamped so that the right neighbour exists, and the caller keeps v
// within the image's rows with one below it.
void span_modulate_rgb_bilinear(uint8_t* page, int count, const uint8_t* rgb, int width, int32_t u, int32_t v,
                                int32_t du);
