#pragma once
// The bitmap fonts that draw every text on screen, and the digit faces that
// paint rider numbers into number-plate images.
//
// Units are line heights: a glyph quad is one unit high and as wide as its
// advance. Text may carry colour escapes (ESC '[' numbers ';'... final byte);
// every measurement skips them, and drawing acts on those ending in 'm'.
// Text is any byte string, NUL-terminated (NULL counts as empty): bytes the sheets have no glyph for
// advance by 2/3 of a line and draw nothing; a cut escape ends the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kFontChars = 256;
constexpr float kFontMissingAdvance = 2.0f / 3.0f;  // advance of a byte the sheet lacks

struct FontFace {
    uint32_t texture;            // GL texture name (main face only); 0 = none
    uint8_t* pixels;             // RGBA MipImage of the sheet (util_xmalloc), kept for the digit faces; NULL when none
    int32_t w, h;                // sheet size in pixels
    float rect[kFontChars][4];   // glyph x0, y0, x1, y1 as texture coordinates 0..1 (y0 the glyph's top); all 0 = none
    float advance[kFontChars];   // line heights
    int32_t cell[kFontChars][4]; // the same rectangles in sheet pixels (x1, y1 exclusive)
};

// The main face, the digit face and the condensed digit face.
extern FontFace g_font_main, g_font_digits, g_font_digits_condensed;

// Colour word of a string being drawn.
constexpr uint32_t kFontIndexMask = 0x0f;     // palette index; bit 3 = bold
constexpr uint32_t kFontBold = 0x08;
constexpr uint32_t kFontDefaultColour = 0x10; // use the caller's colour
constexpr uint32_t kFontShadow = 0x20;        // the shadow pass: only 40..47 codes act
constexpr uint32_t kFontNoEscapes = 0x40;     // escapes are drawn as plain bytes

struct FontRgba {
    float r, g, b, a;
};
// The 16 colours of the escapes (30..37 and 40..47 pick 0..7, bold adds 8).
extern const FontRgba kFontPalette[16];

// The shadow pass is drawn this far right and down (line heights).
constexpr float kFontShadowOffset = 1.0f / 16.0f;

// --- Sheets --------------------------------------------------------------

// An empty face: no texture, no pixels, every advance 2/3.
void font_face_clear(FontFace* face);
// Frees the face's pixels and empties it.
void font_face_free(FontFace* face);
// Reads the glyphs of chars (in order) off an RGBA sheet w x h whose buffer
// holds a whole mip chain: rectangles and advances; then the separator pixels
// become transparent white and the mip levels are built. The face takes the
// pixels. The sheet layout: pixel (0, 0) is the separator colour; separator
// pixels in column 0 end bands of glyphs, those in a band's top row start
// glyphs; the next band begins where a glyph would start at the right edge.
void font_sheet_parse(FontFace* face, uint8_t* pixels, int32_t w, int32_t h, std::string_view chars);
// Reads a sheet by stream name (PNG, else Z6/Z7). 1, or 0 with the face empty.
int font_load(FontFace* face, const char* name, std::string_view chars);
// Makes the face's pixels its texture (all mip levels) and frees them; 1, or
// 0 when no texture could be made. Needs the GL context.
int font_face_upload(FontFace* face);
// Loads "@font.png" (the printable ASCII characters '!' to '~'), uploads it
// and frees its pixels; loads "@numbers.png" and "@numbers-condensed.png"
// (the digits), keeping their pixels. Needs the GL context.
void font_init();
// Frees all three faces (the texture stays with the context).
void font_shutdown();

// --- Measuring -----------------------------------------------------------

// Bytes of the escape sequence at text[0] (ESC): ESC, an optional '[', then
// up to and including the first byte '@'..'~'; a cut sequence runs to the NUL.
size_t font_escape_length(const char* text);
// Text from a peer (a name, a bike, a chat line) made safe to draw and to
// show among the message lines: it ends at the first NUL; colour escapes (as
// the rule above, a cut one running to the end) and control characters
// (line breaks and tabs too) are removed; at most max_bytes bytes are kept.
std::string font_plain_text(std::string_view text, size_t max_bytes);
// Width of the last line of text in line heights: escapes add nothing, a tab
// moves to the next multiple of 8 space advances, CR and LF start again at 0.
float font_text_width_face(const FontFace* face, const char* text);
float font_text_width(const char* text);  // with the main face

// --- Drawing -------------------------------------------------------------

constexpr int kFontBatchQuads = 256;

// One batch of glyph quads: per quad 4 vertices (x, y) in line heights, 4
// texture coordinates (u, v), 6 indices (two triangles) and 4 colours (r, g,
// b, a); count is 1..256.
struct FontQuads {
    int count;
    const float* positions;    // 8 per quad
    const float* coordinates;  // 8 per quad
    const uint16_t* indices;   // 6 per quad
    const float* colours;      // 16 per quad
};
using FontQuadSink = void (*)(void* ctx, const FontQuads& quads);

// Lays out text as glyph quads from (0, 0) (the first line's baseline quad
// spans y 0..1; a line feed moves down one unit) in batches of 256; acts on the
// escapes as the colour word says. Returns the number of quads.
int font_layout_text(const FontFace* face, float r, float g, float b, float a, const char* text, uint32_t word,
                     FontQuadSink sink, void* ctx);
// True when text holds nothing but white space (then nothing is drawn).
bool font_text_blank(const char* text);

// Drawing at the current GL matrix with the main face; nothing without its texture.
void font_draw_text(float r, float g, float b, float a, const char* text, uint32_t word);
void font_draw_text_rgba(float r, float g, float b, float a, const char* text);
void font_draw_text_white(const char* text);
// The shadow first (black, alpha a/2, moved by (+1/16, -1/16)), then the text.
void font_draw_text_shadow(float r, float g, float b, float a, const char* text);
void font_draw_text_shadow_grey(const char* text);
// Centred between x0 and x1, and right-aligned at x (both with the shadow but
// the first).
void font_draw_text_centred(float r, float g, float b, float a, float x0, float x1, const char* text);
void font_draw_text_centred_shadow(float r, float g, float b, float a, float x0, float x1, const char* text);
void font_draw_text_right_shadow(float r, float g, float b, float a, float x, const char* text);
// Draws one batch with the bound texture (vertex, coordinate and colour arrays).
void font_flush_quads(int count, const float* positions, const float* coordinates, const uint16_t* indices,
                      const float* colours);

// --- Text into images ----------------------------------------------------

// Paints text centred into level 0 of an RGBA image w x h with the digit face,
// or the condensed one when the text is wider than 9/8 of the image; glyph
// pixels are blended in colour (r, g, b) at opacity a (0..1) and clipped to
// the image. Nothing happens while the digit face has no pixels.
void font_draw_text_into_image(uint8_t* pixels, int32_t w, int32_t h, float r, float g, float b, float a,
                               const char* text);
