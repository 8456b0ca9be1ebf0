// The widget kit's GL back end: fixed-function quads and the main font.
#include "engine/font.h"
#include "engine/widget.h"

#include <GL/gl.h>

namespace {

void gl_push() { glPushMatrix(); }
void gl_pop() { glPopMatrix(); }
void gl_translate(float x, float y, float z) { glTranslatef(x, y, z); }
void gl_scale(float s) { glScalef(s, s, s); }

void gl_rect(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    // The corners go counterclockwise for x0 < x1 and y0 < y1, which GL by default takes as the
    // front face.
    glVertex3f(x0, y0, 0);
    glVertex3f(x1, y0, 0);
    glVertex3f(x1, y1, 0);
    glVertex3f(x0, y1, 0);
    glEnd();
}

void gl_quad(float r, float g, float b, float a, float x0, float y0, float x1, float y1) {
    // Texturing stays off afterwards, so code that draws with textures next must switch it on
    // again.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, a);
    gl_rect(x0, y0, x1, y1);
    glDisable(GL_BLEND);
}

void gl_solid_quad(float r, float g, float b, float x0, float y0, float x1, float y1) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(r, g, b, 1);
    gl_rect(x0, y0, x1, y1);
}

void gl_text(float r, float g, float b, float a, const char* text) { font_draw_text_rgba(r, g, b, a, text); }

}  // namespace

// extern gives the const record external linkage, which the declaration in widget_draw.cpp needs;
// the functions stand in the order of WidgetPainter's fields.
extern const WidgetPainter kWidgetGlPainter = {gl_push, gl_pop, gl_translate, gl_scale, gl_quad, gl_solid_quad, gl_text};
