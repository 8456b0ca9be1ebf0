#pragma once
// The image decoders over any byte source (the stream readers of image.h wrap
// them); tests and fuzz targets feed them bytes in memory.
#include "engine/image.h"
#include "engine/scan.h"

int img_decode_ppm(const char* word, const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h);
int img_decode_pgm(const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h);
int img_decode_z67(const char* word, const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h,
                   int32_t channels);
int img_decode_rgb_any(const ScanSource& src, uint8_t** pixels, int32_t* w, int32_t* h);

// A decoded PNG before mip building: level 0 in a buffer that has room for the
// whole chain, and the text of its text chunks (NULL when none).
struct PngImage {
    uint8_t* pixels;
    int32_t w, h, channels;
    char* text;
};
// Colour PNG: palette, grey and 16-bit samples made 8-bit RGB or RGBA. 1/0.
int img_decode_png(const ScanSource& src, PngImage* out);
// 16-bit grey PNG, little-endian samples. 1/0.
int img_decode_png_grey16(const ScanSource& src, uint16_t** samples, int32_t* w, int32_t* h);
// Mip levels of a decoded PNG by its tag text; may replace the buffer ("[mip_custom]").
// The name is only for the warning.
void img_png_build_mips(PngImage* img, const char* tag, const char* name);
