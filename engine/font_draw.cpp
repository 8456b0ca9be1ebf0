// Drawing text with the main face through GL vertex arrays.
#include "engine/font.h"

#include "engine/texture.h"

#include <GL/gl.h>

#include <cstdlib>

namespace {

void flush_sink(void*, const FontQuads& q) {
    font_flush_quads(q.count, q.positions, q.coordinates, q.indices, q.colours);
}

}  // namespace

void font_init() {
    static const char kPrintable[] =
        "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    // The string must list the glyphs in sheet order. If loading fails the face stays empty with
    // texture 0, and font_draw_text then draws nothing.
    if (font_load(&g_font_main, "@font.png", kPrintable)) font_face_upload(&g_font_main);
    // The digit faces are not uploaded, because number plates are painted from their pixels in
    // memory.
    font_load(&g_font_digits, "@numbers.png", "0123456789");
    font_load(&g_font_digits_condensed, "@numbers-condensed.png", "0123456789");
}

int font_face_upload(FontFace* face) {
    if (!face->pixels) return 0;
    // Glyph rectangles are fractions of the sheet, so a sheet of other sides
    // may be resampled to powers of two.
    const auto pow2 = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
    // A power of two shares no bit with its predecessor: 512 & 511 is 0, while 640 & 639 is 512,
    // so a sheet 640 wide takes the second path.
    face->texture = pow2(face->w) && pow2(face->h) ? tex_upload_mipmapped(face->pixels, face->w, face->h, 4)
                                                   : tex_upload_any(face->pixels, face->w, face->h, 4, 0, 0);
    // The pixels go even when no texture was made, so a second call returns 0 at the check above
    // and a retry needs a new font_load.
    std::free(face->pixels);
    face->pixels = nullptr;
    return face->texture != 0;
}

void font_shutdown() {
    font_face_free(&g_font_main);
    font_face_free(&g_font_digits);
    font_face_free(&g_font_digits_condensed);
}

void font_flush_quads(int count, const float* positions, const float* coordinates, const uint16_t* indices,
                      const float* colours) {
    if (count <= 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glColorPointer(4, GL_FLOAT, 0, colours);
    // GL reads the caller's arrays during this call, so they need to live only until it returns. A
    // full batch of 256 quads has 1024 vertices, well within 16-bit indices.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, indices);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Blending, the texture environment and the bound texture are left as set here; callers that need
// other state must set it again.
void font_draw_text(float r, float g, float b, float a, const char* text, uint32_t word) {
    if (!g_font_main.texture || font_text_blank(text)) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    // Modulate multiplies the sheet by the vertex colours, which is how the text colour and the
    // escapes reach the glyphs.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, g_font_main.texture);
    font_layout_text(&g_font_main, r, g, b, a, text, word, flush_sink, nullptr);
}

void font_draw_text_rgba(float r, float g, float b, float a, const char* text) {
    font_draw_text(r, g, b, a, text, kFontDefaultColour);
}

void font_draw_text_white(const char* text) { font_draw_text_rgba(1, 1, 1, 1, text); }

void font_draw_text_shadow(float r, float g, float b, float a, const char* text) {
    glPushMatrix();
    // The y axis points up, so the negative offset moves the shadow down. The matrix is restored
    // before the second pass, which puts the text at its own place and over the shadow.
    glTranslatef(kFontShadowOffset, -kFontShadowOffset, 0);
    font_draw_text(0, 0, 0, a / 2, text, kFontDefaultColour | kFontShadow);
    glPopMatrix();
    font_draw_text_rgba(r, g, b, a, text);
}

void font_draw_text_shadow_grey(const char* text) { font_draw_text_shadow(0.75f, 0.75f, 0.75f, 1, text); }

void font_draw_text_centred(float r, float g, float b, float a, float x0, float x1, const char* text) {
    glPushMatrix();
    // With x0 2, x1 10 and a width of 3 the text starts at 4.5; a width of 10 starts at 1 and
    // overhangs both sides equally. The width is that of the last line, so several lines shift
    // together by it.
    glTranslatef(x0 + ((x1 - x0) - font_text_width(text)) / 2, 0, 0);
    font_draw_text_rgba(r, g, b, a, text);
    glPopMatrix();
}

void font_draw_text_centred_shadow(float r, float g, float b, float a, float x0, float x1, const char* text) {
    glPushMatrix();
    glTranslatef(x0 + ((x1 - x0) - font_text_width(text)) / 2, 0, 0);
    font_draw_text_shadow(r, g, b, a, text);
    glPopMatrix();
}

void font_draw_text_right_shadow(float r, float g, float b, float a, float x, const char* text) {
    glPushMatrix();
    // The text ends at x: with x 10 and a width of 3 it starts at 7. The shadow is not counted and
    // reaches 1/16 further right.
    glTranslatef(x - font_text_width(text), 0, 0);
    font_draw_text_shadow(r, g, b, a, text);
    glPopMatrix();
}
