// Reading glyph rectangles and advances off a font sheet image.
#include "engine/font.h"

#include "engine/image.h"
#include "engine/message_log.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

FontFace empty_face() {
    FontFace f;
    font_face_clear(&f);
    return f;
}

struct Sheet {
    uint8_t* px;
    int32_t w, h;
    uint8_t sep[4];

    uint8_t* at(int32_t x, int32_t y) const { return px + (size_t(y) * size_t(w) + size_t(x)) * 4; }
    bool is_sep(int32_t x, int32_t y) const { return std::memcmp(at(x, y), sep, 4) == 0; }
    // The next separator row in column 0 below top, else the sheet's height.
    int32_t band_bottom(int32_t top) const {
        for (int32_t y = top + 1; y < h; y++)
            if (is_sep(0, y)) return y;
        return h;
    }
    // The next separator pixel in row y right of x, else the sheet's width.
    int32_t glyph_end(int32_t x, int32_t y) const {
        for (int32_t e = x + 1; e < w; e++)
            if (is_sep(e, y)) return e;
        return w;
    }
    void clear(int32_t x, int32_t y) const {
        static const uint8_t kClear[4] = {255, 255, 255, 0};
        std::memcpy(at(x, y), kClear, 4);
    }
};

}  // namespace

// Before any sheet is read every byte measures 2/3 and nothing draws.
FontFace g_font_main = empty_face(), g_font_digits = empty_face(), g_font_digits_condensed = empty_face();

void font_face_clear(FontFace* face) {
    std::memset(face, 0, sizeof *face);
    for (float& a : face->advance) a = kFontMissingAdvance;
}

void font_face_free(FontFace* face) {
    std::free(face->pixels);
    font_face_clear(face);
}

void font_sheet_parse(FontFace* face, uint8_t* pixels, int32_t w, int32_t h, std::string_view chars) {
    font_face_free(face);
    face->pixels = pixels;
    face->w = w;
    face->h = h;
    if (!pixels || w < 1 || h < 1) return;
    Sheet s{pixels, w, h, {}};
    std::memcpy(s.sep, s.at(0, 0), 4);

    std::vector<int32_t> band_tops{0};
    int32_t top = 0, bottom = s.band_bottom(0), x = 0;
    for (char ch : chars) {
        if (x >= w) {
            top = bottom >= h ? 0 : bottom;
            bottom = s.band_bottom(top);
            x = 0;
            band_tops.push_back(top);
        }
        const int32_t x1 = s.glyph_end(x, top);
        const auto c = uint8_t(ch);
        face->rect[c][0] = float(x) / float(w);
        face->rect[c][1] = float(top) / float(h);
        face->rect[c][2] = float(x1) / float(w);
        face->rect[c][3] = float(bottom) / float(h);
        face->cell[c][0] = x;
        face->cell[c][1] = top;
        face->cell[c][2] = x1;
        face->cell[c][3] = bottom;
        face->advance[c] = float(x1 - x) / float(bottom - top);
        x = x1;
    }
    face->advance[uint8_t(' ')] = face->advance[uint8_t('-')];

    // The markers must not show: transparent white, before the mip levels mix them in.
    for (int32_t y = 1; y < h; y++)
        if (s.is_sep(0, y)) s.clear(0, y);
    for (int32_t t : band_tops)
        for (int32_t e = 1; e < w; e++)
            if (s.is_sep(e, t)) s.clear(e, t);
    s.clear(0, 0);
    img_mips_rgba(pixels, w, h);
}

int font_load(FontFace* face, const char* name, std::string_view chars) {
    uint8_t* px = nullptr;
    int32_t w = 0, h = 0;
    if (!img_load_rgba(name, &px, &w, &h)) {
        font_face_free(face);
        util_printf_message("Can't load font \"%.900s\"", name);
        return 0;
    }
    font_sheet_parse(face, px, w, h, chars);
    return 1;
}
