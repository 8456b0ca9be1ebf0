#pragma once
// Small font sheets built in memory, and faces with chosen advances.
#include "engine/font.h"
#include "engine/image.h"
#include "engine/util_alloc.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A sheet of bands: each band lists its glyph cell widths (a band's cells
// must add up to the width, except the last band's). Glyph pixels are opaque
// white, the rest transparent, the markers magenta. The buffer holds room for
// the whole mip chain, from util_xmalloc (the face takes it).
struct SheetFixture {
    int w, band_h, h;
    std::vector<std::vector<int>> bands;

    uint8_t* make() const {
        auto* px = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(w, h) * 4));
        auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            uint8_t* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        };
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) set(x, y, 255, 255, 255, 0);
        int top = 0;
        for (const auto& band : bands) {
            int x = 0;
            set(0, top, 255, 0, 255, 255);
            for (int cw : band) {
                if (x > 0) set(x, top, 255, 0, 255, 255);
                for (int y = top + 1; y < top + band_h; y++)
                    for (int gx = x + 1; gx < x + cw; gx++) set(gx, y, 255, 255, 255, 255);
                x += cw;
            }
            if (x < w) set(x, top, 255, 0, 255, 255);
            top += band_h;
        }
        if (top < h) set(0, top, 255, 0, 255, 255);
        return px;
    }
};

// A face in which each of chars has a glyph of the given advance.
inline void face_with_glyphs(FontFace* f, const std::string& chars, float advance) {
    font_face_free(f);
    for (char c : chars) {
        auto u = uint8_t(c);
        f->rect[u][0] = 0.25f, f->rect[u][1] = 0.5f, f->rect[u][2] = 0.75f, f->rect[u][3] = 1.0f;
        f->advance[u] = advance;
    }
}

// Every printable ASCII byte drawn with advance 0.5; the space too.
inline void face_printable(FontFace* f) {
    std::string all;
    for (int c = 33; c < 127; c++) all += char(c);
    face_with_glyphs(f, all, 0.5f);
    f->advance[uint8_t(' ')] = 0.5f;
}
