// Font sheets rendered through FreeType. Outlines are rendered unhinted, each
// at the fractional position that centres its advance in its whole-pixel cell,
// so the sheets depend only on the font file and these parameters.
#include "tools/font_sheets.h"

#include "tools/png_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

#ifndef SKARVO_FONT_DIR
#define SKARVO_FONT_DIR "/usr/share/fonts/truetype/dejavu/"
#endif

namespace {

constexpr uint8_t kSeparator[4] = {255, 0, 255, 255};

struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

struct Glyph {
    double advance;  // pixels
    int cell;        // cell width in pixels
};

// Renders c with its pen origin at the fractional pixel shift (0..1).
FT_GlyphSlot render(FT_Face face, char c, double condense, double shift) {
    FT_Matrix m{FT_Fixed(std::lround(condense * 65536.0)), 0, 0, 0x10000};
    FT_Vector delta{FT_Pos(std::lround(shift * 64.0)), 0};
    FT_Set_Transform(face, &m, &delta);
    if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) return nullptr;
    if (face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
    return face->glyph;
}

int round_px(double v) { return int(std::lround(v)); }

// Cell widths: rounded advances, except that every band but the last must end
// exactly at the sheet's edge. Each full band takes the glyph count whose
// rounding error per glyph is smallest and spreads it over the glyphs whose
// advances lie nearest the other way. Returns the band count, 0 when a glyph is
// wider than the sheet.
int break_bands(std::vector<Glyph>& g, int width) {
    const size_t n = g.size();
    for (Glyph& x : g) x.cell = std::max(1, round_px(x.advance));
    if (width <= 0) return 1;
    int bands = 0;
    size_t s = 0;
    while (s < n) {
        bands++;
        size_t e = s;
        int sum = 0;
        while (e < n && sum + g[e].cell <= width) sum += g[e++].cell;
        if (e == s) return 0;
        if (e == n) break;
        int k1 = int(e - s), d1 = width - sum;
        int k2 = k1 + 1, d2 = d1 - g[e].cell;
        bool take_more = std::abs(d2) * k1 < d1 * k2;
        int k = take_more ? k2 : k1, d = take_more ? d2 : d1;
        std::vector<size_t> order(static_cast<size_t>(k));
        std::iota(order.begin(), order.end(), s);
        // Widen the glyphs rounded down the most first, narrow those rounded up the most.
        auto error = [&](size_t i) { return g[i].advance - g[i].cell; };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return d > 0 ? error(a) > error(b) : error(a) < error(b);
        });
        for (size_t i = 0; d != 0; i = (i + 1) % order.size()) {
            int step = d > 0 ? 1 : -1;
            if (g[order[i]].cell + step < 1) continue;
            g[order[i]].cell += step;
            d -= step;
        }
        s += size_t(k);
    }
    return bands;
}

void put(FontSheet* s, int x, int y, const uint8_t px[4]) {
    std::memcpy(&s->rgba[(size_t(y) * size_t(s->w) + size_t(x)) * 4], px, 4);
}

int next_pow2(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

FontSheet font_sheet_render(const FontSheetSpec& spec) {
    FontSheet out;
    Library ft;
    if (FT_Init_FreeType(&ft.lib)) {
        out.error = "FreeType does not start";
        return out;
    }
    if (FT_New_Face(ft.lib, spec.font.c_str(), 0, &ft.face)) {
        out.error = "can't read the font '" + spec.font + "'";
        return out;
    }
    FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(spec.pixel_size));

    // Advances and the band's ink extent above and below the baseline.
    const size_t n = std::strlen(spec.chars);
    std::vector<Glyph> glyphs(n);
    int ascent = 0, descent = 0;
    for (size_t i = 0; i < n; i++) {
        FT_GlyphSlot slot = render(ft.face, spec.chars[i], spec.condense, 0.0);
        if (!slot) {
            out.error = std::string("the font has no glyph for '") + spec.chars[i] + "'";
            return out;
        }
        glyphs[i].advance = double(slot->linearHoriAdvance) / 65536.0 * spec.condense;
        ascent = std::max(ascent, slot->bitmap_top);
        descent = std::max(descent, int(slot->bitmap.rows) - slot->bitmap_top);
    }
    out.bands = break_bands(glyphs, spec.width);
    if (out.bands == 0) {
        out.error = "a glyph is wider than the sheet";
        return out;
    }
    out.band_height = 1 + spec.pad + ascent + descent + spec.pad;
    if (spec.width > 0) {
        out.w = spec.width;
        out.h = next_pow2(out.bands * out.band_height);
    } else {
        out.w = std::accumulate(glyphs.begin(), glyphs.end(), 0, [](int a, const Glyph& g) { return a + g.cell; });
        out.h = out.band_height;
    }
    out.rgba.assign(size_t(out.w) * size_t(out.h) * 4, 0);
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;

    int x = 0, top = 0;
    put(&out, 0, 0, kSeparator);
    for (size_t i = 0; i < n; i++) {
        if (x == out.w) {
            x = 0;
            top += out.band_height;
            put(&out, 0, top, kSeparator);
        }
        const int x0 = x, x1 = x + glyphs[i].cell;
        if (x0 > 0) put(&out, x0, top, kSeparator);
        // The pen so that the advance sits centred in the cell.
        double pen = x0 + (glyphs[i].cell - glyphs[i].advance) / 2.0;
        double whole = std::floor(pen);
        FT_GlyphSlot slot = render(ft.face, spec.chars[i], spec.condense, pen - whole);
        if (!slot) {
            out.error = std::string("can't render '") + spec.chars[i] + "'";
            return out;
        }
        const int baseline = top + 1 + spec.pad + ascent;
        const FT_Bitmap& bm = slot->bitmap;
        for (int r = 0; r < int(bm.rows); r++) {
            int y = baseline - slot->bitmap_top + r;
            if (y <= top || y >= top + out.band_height) continue;
            for (int c = 0; c < int(bm.width); c++) {
                int px = int(whole) + slot->bitmap_left + c;
                if (px < x0 || px >= x1) continue;
                uint8_t cover = bm.buffer[r * bm.pitch + c];
                uint8_t v[4] = {255, 255, 255, cover};
                put(&out, px, y, v);
            }
        }
        x = x1;
    }
    // Close the last glyph and the last band where they do not reach the edges.
    if (x < out.w) put(&out, x, top, kSeparator);
    if (top + out.band_height < out.h) put(&out, 0, top + out.band_height, kSeparator);
    return out;
}

std::vector<FontSheetSpec> font_sheet_specs(const std::string& font_dir) {
    static const char kPrintable[] =
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const std::string bold = font_dir + "DejaVuSans-Bold.ttf";
    return {
        // Menus, HUD and console: a line of 37 pixels, two bands.
        {"font.png", bold, kPrintable, 30, 1.0, 1024, 1},
        // Number plates (128 x 128): two digits fit at full width.
        {"numbers.png", bold, "0123456789", 88, 1.0, 0, 6},
        // Three digits fit the plate when the digits are drawn narrower.
        {"numbers-condensed.png", bold, "0123456789", 88, 0.62, 0, 6},
    };
}

void font_sheets_write(DataSet* set) {
    for (const FontSheetSpec& spec : font_sheet_specs(SKARVO_FONT_DIR)) {
        FontSheet sheet = font_sheet_render(spec);
        if (!sheet.error.empty()) {
            set->errors.push_back(std::string("'") + spec.file + "': " + sheet.error);
            continue;
        }
        data_add_member(set, spec.file, png_encode(sheet.rgba.data(), sheet.w, sheet.h, 4));
    }
}
