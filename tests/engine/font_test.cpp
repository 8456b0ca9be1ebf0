// Font sheets, the width rules, the escapes' colours, glyph batches and text
// painted into images, all without GL.
#include "engine/font.h"

#include "font_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Faces : ::testing::Test {
    FontFace face;
    void SetUp() override { font_face_clear(&face); }
    void TearDown() override {
        font_face_free(&face);
        font_face_free(&g_font_digits);
        font_face_free(&g_font_digits_condensed);
    }
};

const uint8_t* pixel(const FontFace& f, int x, int y) { return f.pixels + (size_t(y) * size_t(f.w) + size_t(x)) * 4; }

TEST_F(Faces, SheetGivesRectanglesAdvancesAndWrapsBands) {
    // Two bands of 10 rows on a 16 x 32 sheet: "ab" fill the first band's
    // width, "c-" sit in the second; the rows below are no band.
    SheetFixture sheet{16, 10, 32, {{6, 10}, {4, 5}}};
    font_sheet_parse(&face, sheet.make(), 16, 32, "abc-");
    struct Glyph {
        char c;
        int x0, y0, x1, y1;
    } glyphs[] = {{'a', 0, 0, 6, 10}, {'b', 6, 0, 16, 10}, {'c', 0, 10, 4, 20}, {'-', 4, 10, 9, 20}};
    for (const Glyph& g : glyphs) {
        auto u = uint8_t(g.c);
        EXPECT_FLOAT_EQ(face.rect[u][0], g.x0 / 16.0f) << g.c;
        EXPECT_FLOAT_EQ(face.rect[u][1], g.y0 / 32.0f) << g.c;
        EXPECT_FLOAT_EQ(face.rect[u][2], g.x1 / 16.0f) << g.c;
        EXPECT_FLOAT_EQ(face.rect[u][3], g.y1 / 32.0f) << g.c;
        EXPECT_FLOAT_EQ(face.advance[u], float(g.x1 - g.x0) / float(g.y1 - g.y0)) << g.c;
    }
    EXPECT_FLOAT_EQ(face.advance[uint8_t(' ')], 0.5f);  // the hyphen's
    EXPECT_FLOAT_EQ(face.advance[uint8_t('z')], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(face.advance[200], 2.0f / 3.0f);
    EXPECT_EQ(face.rect[uint8_t('z')][2], 0.0f);
    // The markers are transparent white now; the glyphs are untouched.
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 10}, {4, 10}, {9, 10}, {0, 20}}) {
        const uint8_t* p = pixel(face, x, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << x << "," << y;
        EXPECT_EQ(p[3], 0) << x << "," << y;
    }
    EXPECT_EQ(pixel(face, 3, 5)[3], 255);
}

TEST_F(Faces, BandAfterTheSheetBottomStartsAtRowZeroAgain) {
    // One band as high as the sheet: a third glyph wraps to row 0.
    SheetFixture sheet{8, 8, 8, {{4, 4}}};
    font_sheet_parse(&face, sheet.make(), 8, 8, "xyz");
    EXPECT_FLOAT_EQ(face.rect[uint8_t('z')][0], 0.0f);
    EXPECT_FLOAT_EQ(face.rect[uint8_t('z')][1], 0.0f);
    EXPECT_FLOAT_EQ(face.rect[uint8_t('z')][2], 0.5f);
}

TEST_F(Faces, WidthRules) {
    face_with_glyphs(&face, "ab-", 0.5f);
    face.advance[uint8_t('b')] = 0.25f;
    face.advance[uint8_t(' ')] = 0.5f;
    const float missing = 2.0f / 3.0f;
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"", 0},
        {"ab", 0.75f},
        {"ab\nbb", 0.5f},            // a line feed starts the count again
        {"aaaa\rb", 0.25f},          // so does a carriage return
        {"\t", 4},                   // tab stops every 8 spaces (space = 0.5)
        {"a\t", 4},
        {"aaaaaaaa\t", 8},           // at a stop exactly: the next one
        {"aaaaaaaa\tb", 8.25f},
        {"\x1b[1;31ma", 0.5f},       // escapes add nothing
        {"\x1b[31m", 0},
        {"a\x1b[0", 0.5f},           // cut at the end
        {"\x1b" "Xa", 0.5f},         // no '[': up to the first byte '@'..'~'
        {"\x1b[12;3Hb", 0.25f},
        {"\x1b[ 1 ?m b", 0.75f},     // bytes below '@' belong to the sequence
        {"\x80\xff", 2 * missing},   // bytes without glyphs
        {"A", missing},
        {"a b", 1.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(font_text_width_face(&face, c.text), c.width) << c.text;
}

TEST(FontPlainText, EscapesAndControlsGoAndTheLengthIsBounded) {
    using namespace std::string_literals;
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"Rider 7", 63, "Rider 7"},
        {"\x1b[1;31mRed\x1b[0m rider", 63, "Red rider"},
        {"\x1bXA", 63, "A"},                    // an escape without '[' ends at its final byte
        {"name\x1b[31;", 63, "name"},           // a cut escape runs to the end
        {"a\tb\nc\rd\x7f"s + "e", 63, "abcde"},   // control characters removed
        {"up to\0after"s, 63, "up to"},         // a NUL ends the text
        {std::string(500, 'x'), 63, std::string(63, 'x')},
        {"\x1b[31m" + std::string(10, 'y'), 4, "yyyy"},  // escapes do not count against the bound
        {"", 63, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(font_plain_text(c.in, c.max), c.out) << c.in;
}

TEST(FontPalette, SixteenColoursDarkThenBright) {
    for (int i = 0; i < 16; i++) {
        const float level = i == 8 ? 0.0f : (i & 8) ? 1.0f : 0.75f;
        EXPECT_FLOAT_EQ(kFontPalette[i].r, i & 1 ? level : 0) << i;
        EXPECT_FLOAT_EQ(kFontPalette[i].g, i & 2 ? level : 0) << i;
        EXPECT_FLOAT_EQ(kFontPalette[i].b, i & 4 ? level : 0) << i;
        EXPECT_FLOAT_EQ(kFontPalette[i].a, 1) << i;
    }
}

struct Recorded {
    std::vector<int> batches;
    std::vector<float> positions;  // 8 per quad
    std::vector<float> colours;    // 4 per quad (the first vertex's)
    std::vector<uint16_t> indices;
};

void record(void* ctx, const FontQuads& q) {
    auto* r = static_cast<Recorded*>(ctx);
    r->batches.push_back(q.count);
    r->positions.insert(r->positions.end(), q.positions, q.positions + q.count * 8);
    r->indices.insert(r->indices.end(), q.indices, q.indices + q.count * 6);
    for (int i = 0; i < q.count; i++) r->colours.insert(r->colours.end(), q.colours + i * 16, q.colours + i * 16 + 4);
}

TEST_F(Faces, EscapesPickColoursForTheTextAndTheShadowPass) {
    face_printable(&face);
    const float r = 0.2f, g = 0.4f, b = 0.6f, a = 0.5f;
    const uint32_t text = kFontDefaultColour, shadow = kFontDefaultColour | kFontShadow;
    struct Case {
        const char* text;
        uint32_t word;
        std::vector<FontRgba> colours;  // of each quad
    } cases[] = {
        {"\x1b[1;31mA", text, {{1, 0, 0, a}}},
        {"\x1b[31mA\x1b[0mA", text, {{0.75f, 0, 0, a}, {r, g, b, a}}},
        {"\x1b[mA", text | kFontBold, {{r, g, b, a}}},
        {"\x1b[1mA\x1b[22mA", text, {{0.45f, 0.65f, 0.85f, a}, {r, g, b, a}}},
        {"\x1b[31;1mA", text, {{1, 0, 0, a}}},             // bold after the colour
        {"\x1b[99;32mA", text, {{0, 0.75f, 0, a}}},        // unknown numbers do nothing
        {"\x1b[4294967296;33mA", text, {{0.75f, 0.75f, 0, a}}},
        {"\x1b[31mA", shadow, {{r, g, b, a}}},             // 30..37 leave the shadow black
        {"\x1b[41mA", shadow, {{0.75f, 0, 0, a}}},
        {"\x1b[41mA\x1b[32mA", shadow, {{0.75f, 0, 0, a}, {0.75f, 0, 0, a}}},
        {"\x1b[41mA", text, {{r, g, b, a}}},               // 40..47 only colour the shadow
        {"\x1b[1;44mA", shadow, {{0, 0, 1, a}}},
        {"\x1b[31HA", text, {{r, g, b, a}}},               // only a final 'm' acts
        {"\x1b[31", text, {}},                             // cut: nothing drawn
    };
    for (const Case& c : cases) {
        Recorded rec;
        font_layout_text(&face, r, g, b, a, c.text, c.word, record, &rec);
        ASSERT_EQ(rec.colours.size(), c.colours.size() * 4) << c.text;
        for (size_t i = 0; i < c.colours.size(); i++) {
            EXPECT_FLOAT_EQ(rec.colours[i * 4 + 0], c.colours[i].r) << c.text << " quad " << i;
            EXPECT_FLOAT_EQ(rec.colours[i * 4 + 1], c.colours[i].g) << c.text << " quad " << i;
            EXPECT_FLOAT_EQ(rec.colours[i * 4 + 2], c.colours[i].b) << c.text << " quad " << i;
            EXPECT_FLOAT_EQ(rec.colours[i * 4 + 3], c.colours[i].a) << c.text << " quad " << i;
        }
    }
    // Without escapes the sequence's bytes are text: "[31mA" has glyphs.
    Recorded plain;
    EXPECT_EQ(font_layout_text(&face, r, g, b, a, "\x1b[31mA", text | kFontNoEscapes, record, &plain), 5);
}

TEST_F(Faces, GlyphQuadsFollowThePenAndComeInBatches) {
    face_printable(&face);
    Recorded rec;
    // A byte without a glyph draws nothing but takes its 2/3.
    EXPECT_EQ(font_layout_text(&face, 1, 1, 1, 1, "ab\ncd\t\x80" "e f", kFontDefaultColour, record, &rec), 6);
    // x0 and y0 of each quad (its first vertex), one unit high.
    const float starts[][2] = {{0, 0}, {0.5f, 0}, {0, -1}, {0.5f, -1}, {4 + 2.0f / 3, -1}, {5 + 2.0f / 3, -1}};
    ASSERT_EQ(rec.positions.size(), 6u * 8);
    for (int q = 0; q < 6; q++) {
        EXPECT_FLOAT_EQ(rec.positions[q * 8 + 0], starts[q][0]) << q;
        EXPECT_FLOAT_EQ(rec.positions[q * 8 + 1], starts[q][1]) << q;
        EXPECT_FLOAT_EQ(rec.positions[q * 8 + 4], starts[q][0] + 0.5f) << q;  // the far corner
        EXPECT_FLOAT_EQ(rec.positions[q * 8 + 5], starts[q][1] + 1) << q;
    }

    Recorded many;
    std::string text(600, 'x');
    EXPECT_EQ(font_layout_text(&face, 1, 1, 1, 1, text.c_str(), kFontDefaultColour, record, &many), 600);
    EXPECT_EQ(many.batches, (std::vector<int>{256, 256, 88}));
    // Each batch indexes its own vertices from 0: two triangles per quad.
    EXPECT_EQ(std::vector<uint16_t>(many.indices.begin(), many.indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(many.indices[256 * 6], 0);
    EXPECT_EQ(many.indices.back(), 87 * 4 + 3);

    EXPECT_TRUE(font_text_blank(" \t\r\n"));
    EXPECT_FALSE(font_text_blank(" x "));
}

// Digits 0..9 as 10 x 12 opaque cells; the condensed ones 6 wide.
void digit_faces(bool condensed) {
    SheetFixture wide{100, 12, 12, {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}}};
    font_sheet_parse(&g_font_digits, wide.make(), 100, 12, "0123456789");
    font_face_free(&g_font_digits_condensed);
    if (condensed) {
        SheetFixture narrow{60, 12, 12, {{6, 6, 6, 6, 6, 6, 6, 6, 6, 6}}};
        font_sheet_parse(&g_font_digits_condensed, narrow.make(), 60, 12, "0123456789");
    }
}

// Columns of the image row y whose alpha changed from 0.
std::vector<int> painted_columns(const std::vector<uint8_t>& img, int w, int y) {
    std::vector<int> cols;
    for (int x = 0; x < w; x++)
        if (img[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 0) cols.push_back(x);
    return cols;
}

std::vector<uint8_t> clear_image(int w, int h) {
    std::vector<uint8_t> img(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 3; i < img.size(); i += 4) img[i] = 0;
    return img;
}

TEST_F(Faces, TextIntoImageIsCentredAndCondensedWhenWide) {
    digit_faces(true);
    struct Case {
        int w;
        const char* text;
        int first, last;  // painted columns of a glyph row (glyph columns 1..cell-1 are ink)
    } cases[] = {
        {128, "42", 55, 73},           // 20 wide: cells 54..73 from 64 - 10
        {16, "42", 3, 13},             // 9/8 of 16 is below 20: condensed, 12 wide from 2
        {128, "\x1b[31m4x2", 55, 73},  // escapes and bytes without glyphs take no room
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> img = clear_image(c.w, 32);
        font_draw_text_into_image(img.data(), c.w, 32, 0, 0, 0, 1, c.text);
        // Glyph rows 1..11 of the 12-row cells land on rows 10 + 1 .. 10 + 11.
        EXPECT_TRUE(painted_columns(img, c.w, 10).empty()) << c.text;
        std::vector<int> cols = painted_columns(img, c.w, 15);
        ASSERT_FALSE(cols.empty()) << c.text;
        EXPECT_EQ(cols.front(), c.first) << c.text;
        EXPECT_EQ(cols.back(), c.last) << c.text;
        EXPECT_TRUE(painted_columns(img, c.w, 22).empty()) << c.text;
        const uint8_t* ink = &img[(size_t(15) * size_t(c.w) + size_t(c.first)) * 4];
        EXPECT_EQ(ink[0], 0);
        EXPECT_EQ(ink[3], 255);
    }
}

TEST_F(Faces, TextIntoImageBlendsClipsAndNeedsTheDigits) {
    std::vector<uint8_t> img = clear_image(8, 8);
    font_draw_text_into_image(img.data(), 8, 8, 0, 0, 0, 1, "42");
    EXPECT_EQ(img, clear_image(8, 8));  // no digit face yet

    digit_faces(false);
    // Too wide and no condensed face: drawn at full width, clipped to the image.
    font_draw_text_into_image(img.data(), 8, 8, 1, 0, 0, 0.5f, "4242");
    // Half opacity red over transparent white: (255, 128, 128) and alpha 0.25.
    const uint8_t* p = &img[(size_t(4) * 8 + 3) * 4];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 128);
    EXPECT_EQ(p[3], 64);
}

}  // namespace
