// Plain versions of the pixel spans; they define the arithmetic that any
// processor-specific version must match.
#include "world/pixel_spans.h"

namespace {

inline int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The division rounds down: texel 200 over page 100 at alpha 128 gives 38300 / 255 = 150. The two
// special cases match what the formula would give and save the arithmetic.
inline void blend(uint8_t* p, const uint8_t* texel, int alpha) {
    if (alpha == 255) {
        p[0] = texel[0], p[1] = texel[1], p[2] = texel[2];
    } else if (alpha != 0) {
        for (int c = 0; c < 3; c++) p[c] = uint8_t((texel[c] * alpha + p[c] * (255 - alpha)) / 255);
    }
}

// Position and 8-bit fraction of a texel pair along one axis: the first texel
// and the weight of the second, with both texels inside the image.
inline void pair(int32_t coord, int size, int* first, int* fraction) {
    // 64 bits, because the limit would overflow 32 bits for sizes above 32768.
    int64_t c = coord;
    int64_t top = int64_t(size - 1) << 16;
    if (c < 0) c = 0;
    if (c > top) c = top;
    int i = int(c >> 16);
    int f = int((c >> 8) & 0xff);
    // On the last texel the pair moves back by one and the second texel gets the full weight: size
    // 4 and coordinate 3.0 give first 2 and fraction 256. An image one texel wide gives 0 and 0.
    if (i >= size - 1) {
        i = size > 1 ? size - 2 : 0;
        f = size > 1 ? 256 : 0;
    }
    *first = i;
    *fraction = f;
}

}  // namespace

void span_blend_rgba_nearest(uint8_t* page, int count, const uint8_t* rgba, int width, int height, int32_t u,
                             int32_t v, int32_t du, int32_t dv) {
    for (int i = 0; i < count; i++, page += 3) {
        int x = clamp_int(u >> 16, 0, width - 1), y = clamp_int(v >> 16, 0, height - 1);
        const uint8_t* t = rgba + (int64_t(y) * width + x) * 4;
        blend(page, t, t[3]);
        u += du;
        v += dv;
    }
}

void span_blend_rgba_bilinear(uint8_t* page, int count, const uint8_t* rgba, int width, int height, int32_t u,
                              int32_t v, int32_t du, int32_t dv) {
    // Texel centres lie half a texel in.
    u -= 0x8000;
    v -= 0x8000;
    // With a single column or row the step is 0, so the neighbour is the same texel and nothing
    // outside the image is read.
    int x1step = width > 1 ? 4 : 0;
    int64_t row = int64_t(width) * 4;
    int64_t y1step = height > 1 ? row : 0;
    for (int i = 0; i < count; i++, page += 3) {
        int x, y, fu, fv;
        pair(u, width, &x, &fu);
        pair(v, height, &y, &fv);
        const uint8_t* t00 = rgba + int64_t(y) * row + int64_t(x) * 4;
        const uint8_t* t10 = t00 + x1step;
        const uint8_t* t01 = t00 + y1step;
        const uint8_t* t11 = t01 + x1step;
        // The four weights add up to 65536, so the shift by 16 below brings the sum back to
        // 0..255. Halfway on both axes each weight is 16384.
        int w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
        uint8_t texel[4];
        for (int c = 0; c < 4; c++) texel[c] = uint8_t((t00[c] * w00 + t10[c] * w10 + t01[c] * w01 + t11[c] * w11) >> 16);
        blend(page, texel, texel[3]);
        u += du;
        v += dv;
    }
}

void span_modulate_rgb_bilinear(uint8_t* page, int count, const uint8_t* rgb, int width, int32_t u, int32_t v,
                                int32_t du) {
    // Row y + 1 is read even when fv is 0, so it must exist for every v.
    int y = v >> 8, fv = v & 0xff;
    const uint8_t* row0 = rgb + int64_t(y) * width * 3;
    const uint8_t* row1 = row0 + int64_t(width) * 3;
    int32_t top = (width - 1) << 8;
    for (int i = 0; i < count; i++, page += 3) {
        int32_t c = u < 0 ? 0 : (u > top ? top : u);
        int x = c >> 8, fu = c & 0xff;
        // The last column is reached as the full-weight right neighbour of the one before it, so
        // the image must be at least two texels wide.
        if (x >= width - 1) x = width - 2, fu = 256;
        int w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
        const uint8_t* a = row0 + x * 3;
        const uint8_t* b = row1 + x * 3;
        for (int ch = 0; ch < 3; ch++) {
            uint32_t shade = uint32_t(a[ch] * w00 + a[ch + 3] * w10 + b[ch] * w01 + b[ch + 3] * w11);
            // The shift removes 16 bits of weights and 7 bits for the half intensity: page 200
            // with shading 128 stays 200, with 255 it gives 398 and is capped. The largest
            // product, 255 * 255 * 65536, still fits in 32 unsigned bits.
            uint32_t out = (page[ch] * shade) >> 23;
            page[ch] = uint8_t(out > 255 ? 255 : out);
        }
        u += du;
    }
}
