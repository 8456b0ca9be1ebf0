#pragma once
// Image readers and writers: PNG (through libpng), PPM and PGM, and the own
// lossless predictive formats Z6 (RGB) and Z7 (RGBA).
//
// Colour images come back as a MipImage: tightly packed rows (top row first) of
// 3 or 4 bytes per pixel, level 0 first, then every smaller level down to 1 x 1,
// each max(1, w/2) x max(1, h/2) of the one before, stored back to back. Pixel
// buffers come from util_xmalloc; the caller frees them with free().
//
// Every reader fails cleanly (0) on bad input: sides above kImageMaxSide, more
// than kImageMaxPixels, a zero side, or data that ends early. Memory grows only
// with the data actually decoded, so a header cannot ask for a giant allocation.
#include <cstddef>
#include <cstdint>
#include <string>

struct VfsFile;

constexpr int32_t kImageMaxSide = 16384;
constexpr int64_t kImageMaxPixels = int64_t(1) << 27;

// img_mip_next flag: the next level's alpha is the largest of its block, not the mean.
constexpr int kMipMaxAlpha = 1;

// Pixels in a whole mip chain of level 0 w x h (sum of all levels).
size_t img_mip_chain_pixels(int32_t w, int32_t h);
// Writes the level after the w x h level at level right behind it.
void img_mip_next(uint8_t* level, int32_t w, int32_t h, int32_t channels, int flags);
// Builds every level after level 0 in place.
void img_mips(uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int flags);
void img_mips_rgb(uint8_t* pixels, int32_t w, int32_t h);
void img_mips_rgba(uint8_t* pixels, int32_t w, int32_t h);

// The reason of the last PPM or PGM failure (at most 1023 characters).
const char* img_last_error();

// PPM after its first word ("P6" or "P3"): an RGB MipImage. 1/0.
int img_read_ppm(const char* word, VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h);
// PGM from its start ("P5" or "P2"): one byte per pixel, no mip levels. 1/0.
int img_read_pgm(VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h);
// Z6 or Z7 after its first word, as a MipImage of the wanted channels (3 or 4). 1/0.
int img_read_z67(const char* word, VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h, int32_t channels);
// Any of P3, P6, Z6, Z7 from the stream's start, as an RGB MipImage. 1/0.
int img_read_rgb_any(VfsFile* f, uint8_t** pixels, int32_t* w, int32_t* h);

// A PNG by stream name: an RGB or RGBA MipImage and the tag text (every text
// chunk's text, before and after the image, then the side file name + ".info";
// NULL when empty; the caller frees it). The tags "[mip_max_alpha]" and
// "[mip_custom]" steer the mip levels. 1/0.
int img_read_png(const char* name, uint8_t** pixels, int32_t* w, int32_t* h, int32_t* channels, char** tag);
// An RGBA MipImage from a PNG, else from a Z6/Z7 file (font sheets). 1/0.
int img_load_rgba(const char* name, uint8_t** pixels, int32_t* w, int32_t* h);
// A PNG as w x h 16-bit grey samples, little-endian in memory. 1/0.
int img_read_png_grey16(const char* name, uint16_t** samples, int32_t* w, int32_t* h);

// 16-bit grey PNG from samples little-endian in memory. 1/0; the file is only
// replaced when everything was written.
int img_write_png_grey16(const char* name, const uint16_t* samples, int32_t w, int32_t h);
// The same PNG as bytes in memory (for files saved together). 1/0.
int img_encode_png_grey16(const uint16_t* samples, int32_t w, int32_t h, std::string* out);
// 8-bit RGB PNG from rows stored bottom row first (as read from the frame buffer). 1/0.
int img_write_png_rgb(const char* name, const uint8_t* pixels, int32_t w, int32_t h);
