// Painting text into an image with the digit faces (number plates).
#include "engine/font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kEsc = 27;

// A cleared face holds zeros in its cells, so a byte that the sheet never listed has no width and
// fails here.
bool has_glyph(const FontFace* f, uint8_t c) { return f->cell[c][2] > f->cell[c][0]; }

// Calls fn(cell) for each glyph of text in order; escapes and bytes without
// a glyph take no room.
template <typename F>
void each_glyph(const FontFace* f, const char* text, F fn) {
    for (size_t i = 0; text[i];) {
        if (text[i] == kEsc) {
            // An escape is at least one byte long and ends at or before the terminating zero, so
            // the walk moves on and can't run past the text.
            i += font_escape_length(text + i);
            continue;
        }
        const auto c = uint8_t(text[i++]);
        if (has_glyph(f, c)) fn(f->cell[c]);
    }
}

// Pixel width (sum of the glyphs') and height (the tallest glyph) of text.
void measure(const FontFace* f, const char* text, int64_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    each_glyph(f, text, [&](const int32_t* cell) {
        *width += cell[2] - cell[0];
        *height = std::max(*height, cell[3] - cell[1]);
    });
}

uint8_t to_byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Alpha is weighted by itself just as the colours are, as blending with GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA does: 0.5 over an opaque pixel gives 0.25 + 0.5 = 0.75, byte 191.
void blend(uint8_t* dst, const uint8_t* src, const double colour[3], double a) {
    const double alpha = src[3] / 255.0 * a;
    for (int k = 0; k < 3; k++) dst[k] = to_byte(dst[k] / 255.0 * (1 - alpha) + src[k] / 255.0 * colour[k] * alpha);
    dst[3] = to_byte(alpha * alpha + dst[3] / 255.0 * (1 - alpha));
}

}  // namespace

void font_draw_text_into_image(uint8_t* pixels, int32_t w, int32_t h, float r, float g, float b, float a,
                               const char* text) {
    const FontFace* face = &g_font_digits;
    if (!face->pixels || !pixels || !text || w < 1 || h < 1) return;
    int64_t width;
    int32_t height;
    measure(face, text, &width, &height);
    // The condensed face takes over once the text is wider than 9/8 of the image: at w = 64 a
    // width of 72 stays (576 against 576), 73 switches. The new face has other cells, so the text
    // must be measured again.
    if (9 * int64_t(w) < 8 * width && g_font_digits_condensed.pixels) {
        face = &g_font_digits_condensed;
        measure(face, text, &width, &height);
    }
    const double colour[3] = {r, g, b};
    // Text wider than the image starts at a negative x, for instance 32 - 36 = -4, and the bounds
    // tests below cut both ends evenly.
    int64_t x = w / 2 - width / 2;
    const int64_t y = h / 2 - height / 2;
    each_glyph(face, text, [&](const int32_t* cell) {
        for (int32_t gy = cell[1]; gy < cell[3]; gy++) {
            const int64_t py = y + (gy - cell[1]);
            if (py < 0 || py >= h) continue;
            for (int32_t gx = cell[0]; gx < cell[2]; gx++) {
                const int64_t px = x + (gx - cell[0]);
                if (px < 0 || px >= w) continue;
                const uint8_t* src = face->pixels + (size_t(gy) * size_t(face->w) + size_t(gx)) * 4;
                blend(pixels + (size_t(py) * size_t(w) + size_t(px)) * 4, src, colour, a);
            }
        }
        x += cell[2] - cell[0];
    });
}
