// Text from files and peers through the font code: escapes (cut, unknown,
// over-long, with huge numbers), tabs, line breaks and bytes above 127 are
// measured, laid out and painted into an image without reading past the
// text; and font sheets of any content read without leaving the sheet.
//
// Input: byte 0 picks the colour word's bits; with bit 7 of byte 0 set, bytes
// 1 and 2 give a sheet's size and the rest its pixels (also the text);
// otherwise the rest is the text (also made plain, bounded by byte 0's low six bits).
#include "engine/font.h"
#include "engine/image.h"
#include "engine/util_alloc.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check_quads(void*, const FontQuads& q) {
    if (q.count < 1 || q.count > kFontBatchQuads) __builtin_trap();
    for (int i = 0; i < q.count * 6; i++)
        if (q.indices[i] >= q.count * 4) __builtin_trap();
    for (int i = 0; i < q.count * 8; i++)
        if (!std::isfinite(q.positions[i]) || q.coordinates[i] < 0 || q.coordinates[i] > 1) __builtin_trap();
}

FontFace g_face;

void printable_face() {
    static bool made = false;
    if (made) return;
    made = true;
    font_face_clear(&g_face);
    for (int c = 33; c < 127; c++) {
        g_face.rect[c][2] = g_face.rect[c][3] = 0.5f;
        g_face.advance[c] = 0.5f;
        g_face.cell[c][0] = 4 * (c % 8), g_face.cell[c][1] = 0, g_face.cell[c][2] = 4 * (c % 8) + 3, g_face.cell[c][3] = 5;
    }
    g_face.advance[uint8_t(' ')] = 0.5f;
    g_face.w = 32, g_face.h = 8;
    g_face.pixels = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(32, 8) * 4));
    std::memset(g_face.pixels, 200, img_mip_chain_pixels(32, 8) * 4);
}

void exercise(const FontFace* face, const std::string& text, uint32_t word) {
    float w = font_text_width_face(face, text.c_str());
    if (!(w >= 0) || std::isinf(w)) __builtin_trap();
    int quads = font_layout_text(face, 0.5f, 0.5f, 0.5f, 1, text.c_str(), word, check_quads, nullptr);
    if (quads < 0 || size_t(quads) > text.size()) __builtin_trap();
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == 27 && font_escape_length(text.c_str() + i) > text.size() - i) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const uint32_t word = data[0] & (kFontIndexMask | kFontDefaultColour | kFontShadow | kFontNoEscapes);
    if (data[0] & 0x80) {
        if (size < 4) return 0;
        const int w = 1 + data[1] % 24, h = 1 + data[2] % 24;
        auto* px = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(w, h) * 4));
        for (int i = 0; i < w * h * 4; i++) px[i] = data[3 + size_t(i) % (size - 3)];
        std::string chars(reinterpret_cast<const char*>(data + 3), size - 3);
        FontFace face;
        font_face_clear(&face);
        font_sheet_parse(&face, px, w, h, chars);
        for (int c = 0; c < kFontChars; c++) {
            const int32_t* r = face.cell[c];
            if (r[0] < 0 || r[2] > w || r[1] < 0 || r[3] > h || r[0] > r[2] || r[1] > r[3]) __builtin_trap();
            if (!(face.advance[c] >= 0) || std::isinf(face.advance[c])) __builtin_trap();
        }
        exercise(&face, std::string(chars.c_str()), word);
        font_face_free(&face);
        return 0;
    }
    printable_face();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cut(text.c_str());  // the text ends at its first NUL
    exercise(&g_face, cut, word);

    // A peer's text made plain: bounded, no escape or control byte, nothing from past a
    // NUL, and plain already when made plain again.
    const size_t most = data[0] & 0x3f;
    const std::string plain = font_plain_text(text, most);
    if (plain.size() > most || plain.size() > cut.size()) __builtin_trap();
    for (char c : plain)
        if (static_cast<unsigned char>(c) < 32 || c == 127) __builtin_trap();
    if (font_plain_text(plain, most) != plain) __builtin_trap();

    // Painting into a small image with the digit faces.
    g_font_digits = g_face;
    g_font_digits_condensed = g_face;
    std::vector<uint8_t> img(16 * 12 * 4, 255);
    font_draw_text_into_image(img.data(), 16, 12, 0, 0, 0, 1, cut.c_str());
    std::memset(&g_font_digits, 0, sizeof g_font_digits);
    std::memset(&g_font_digits_condensed, 0, sizeof g_font_digits_condensed);
    return 0;
}
