#pragma once
// The font sheets of the default data: "font.png" (the 94 printable ASCII
// characters '!' to '~'), "numbers.png" and "numbers-condensed.png" (the digits
// for number plates), rendered through FreeType from a free font.
//
// Sheet layout, as the game's sheet reader expects it: the pixel (0, 0) holds
// the separator colour; in column 0 a separator pixel ends a band of glyphs
// (rows), and in a band's top row a separator pixel starts each glyph after the
// first. A glyph's cell is as wide as its advance, so a band is filled to the
// sheet's right edge exactly (the reader starts the next band only there); the
// cells' rounding to whole pixels absorbs the difference. Glyphs are white with
// the coverage as alpha, on transparent white.
#include "tools/data_set.h"

#include <cstdint>
#include <string>
#include <vector>

struct FontSheetSpec {
    const char* file;      // member name in the archive
    std::string font;      // font file (TrueType)
    const char* chars;     // the characters, in sheet order
    int pixel_size;        // em in pixels
    double condense;       // horizontal scale of the outlines (1 = as designed)
    int width;             // sheet width; 0 = one band as wide as its glyphs
    int pad;               // blank rows above and below the ink of the band
};

struct FontSheet {
    std::vector<uint8_t> rgba;  // top row first
    int w = 0, h = 0;
    int band_height = 0;        // the line height, separator row included
    int bands = 0;
    std::string error;          // empty on success
};

// Renders one sheet; error says why when the font cannot be read.
FontSheet font_sheet_render(const FontSheetSpec& spec);
// The three sheets of the game, from the font files in font_dir ('/' at the end).
std::vector<FontSheetSpec> font_sheet_specs(const std::string& font_dir);
void font_sheets_write(DataSet* set);
