// The font sheets the builder renders, read back by the game's sheet reader.
#include "tools/font_sheets.h"

#include "engine/font.h"
#include "engine/image.h"
#include "engine/util_alloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Renders sheets by their place in specs. TearDown runs after every test, also after those that
// never loaded the global faces.
struct Sheets : ::testing::Test {
    std::vector<FontSheetSpec> specs = font_sheet_specs(SKARVO_FONT_DIR);
    void TearDown() override {
        font_face_free(&g_font_main);
        font_face_free(&g_font_digits);
        font_face_free(&g_font_digits_condensed);
    }
    // Renders a sheet and reads it into face as the game does.
    FontSheet load(size_t which, FontFace* face) {
        FontSheet s = font_sheet_render(specs[which]);
        EXPECT_EQ(s.error, "");
        // The buffer has room for a whole mip chain, while the copy fills only its start with the
        // rendered sheet.
        auto* px = static_cast<uint8_t*>(util_xmalloc(img_mip_chain_pixels(s.w, s.h) * 4));
        std::memcpy(px, s.rgba.data(), s.rgba.size());
        font_sheet_parse(face, px, s.w, s.h, specs[which].chars);
        return s;
    }
};

// Counts the pixels of c's cell with alpha above 128. A cell is left, top, right, bottom, the last
// two exclusive; the + 3 picks alpha out of four bytes a pixel.
int ink(const FontFace& f, uint8_t c) {
    int n = 0;
    for (int y = f.cell[c][1]; y < f.cell[c][3]; y++)
        for (int x = f.cell[c][0]; x < f.cell[c][2]; x++) n += f.pixels[(size_t(y) * size_t(f.w) + size_t(x)) * 4 + 3] > 128;
    return n;
}

TEST_F(Sheets, MainSheetHoldsEveryPrintableCharacterInWholeBands) {
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_STREQ(specs[0].file, "font.png");
    FontFace face;
    font_face_clear(&face);
    FontSheet s = load(0, &face);
    EXPECT_GE(s.bands, 2);
    for (int c = '!'; c <= '~'; c++) {
        const auto u = uint8_t(c);
        EXPECT_GT(face.cell[u][2], face.cell[u][0]) << char(c);
        EXPECT_EQ(face.cell[u][3] - face.cell[u][1], s.band_height) << char(c);
        EXPECT_GT(face.advance[u], 0.15f) << char(c);
        EXPECT_LT(face.advance[u], 1.2f) << char(c);
        // A cell of the right size could still be blank, which the checks above would let through.
        EXPECT_GT(ink(face, u), 8) << char(c);
    }
    // The cast keeps the index from going negative where char is signed.
    const auto adv = [&](char c) { return face.advance[uint8_t(c)]; };
    EXPECT_LT(adv('i'), adv('m'));
    EXPECT_LT(adv('l'), adv('W'));
    EXPECT_FLOAT_EQ(adv(' '), adv('-'));
    // This is character 127, just past the sheet's last glyph, so it shows the advance given to a
    // character without one.
    EXPECT_FLOAT_EQ(adv('~' + 1), 2.0f / 3.0f);
    // The last glyph of the sheet is '~'; no glyph took a band's leftover room.
    EXPECT_LT(face.advance[uint8_t('S')], 1.0f);
    // No marker is left to show.
    for (int i = 0; i < face.w * face.h; i++) {
        // The marker is magenta at full alpha. The assertion stops at the first one found instead
        // of reporting each pixel.
        const uint8_t* p = face.pixels + size_t(i) * 4;
        ASSERT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255) << i;
    }
    // TearDown frees only the global faces, so this local one is freed here.
    font_face_free(&face);
}

TEST_F(Sheets, RenderingIsRepeatable) {
    for (const FontSheetSpec& spec : specs) {
        FontSheet a = font_sheet_render(spec), b = font_sheet_render(spec);
        EXPECT_EQ(a.rgba, b.rgba) << spec.file;
        // Without this, two empty renderings would pass as equal.
        EXPECT_GT(a.w, 0) << spec.file;
    }
    FontSheetSpec missing = specs[1];
    missing.font = "/nonexistent/font.ttf";
    EXPECT_NE(font_sheet_render(missing).error, "");
}

// The first and last ink column of a 128 x 128 plate.
std::pair<int, int> ink_columns(const std::vector<uint8_t>& img) {
    // Both start outside the plate, so one without ink returns {128, -1} and fails the caller's
    // first <= last check.
    int first = 128, last = -1;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (img[(size_t(y) * 128 + size_t(x)) * 4 + 3] > 128) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST_F(Sheets, NumberPlatesFitTwoDigitsWideAndThreeCondensed) {
    // The drawing call below is given no face and works from the global ones, so both are loaded
    // before any case runs.
    load(1, &g_font_digits);
    load(2, &g_font_digits_condensed);
    struct Case {
        const char* text;
        bool condensed;
    } cases[] = {{"7", false}, {"42", false}, {"88", false}, {"123", true}, {"888", true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> img(128 * 128 * 4, 255);
        // Only alpha is cleared, as ink_columns looks at nothing else.
        for (size_t i = 3; i < img.size(); i += 4) img[i] = 0;
        font_draw_text_into_image(img.data(), 128, 128, 0, 0, 0, 1, c.text);
        auto [first, last] = ink_columns(img);
        ASSERT_LE(first, last) << c.text;
        // Inside the plate with room to spare, and centred to a few pixels.
        EXPECT_GT(first, 2) << c.text;
        EXPECT_LT(last, 125) << c.text;
        // 127 - last is the number of empty columns on the right, first the number on the left.
        // Ink from 20 to 105 leaves 20 and 22, well within 6.
        EXPECT_NEAR(first, 127 - last, 6) << c.text;
        int64_t width = 0;
        for (const char* p = c.text; *p; p++)
            width += g_font_digits.cell[uint8_t(*p)][2] - g_font_digits.cell[uint8_t(*p)][0];
        // Condensed digits are expected once the wide cells total more than 144 pixels: 9 * 128 =
        // 1152 = 8 * 144, so exactly 144 still counts as fitting.
        EXPECT_EQ(9 * 128 < 8 * width, c.condensed) << c.text;
    }
}

}  // namespace
