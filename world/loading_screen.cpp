// The loading screen: black, the title image over the view, the text of what
// is loading, a progress bar and the build label.
#include "engine/font.h"
#include "engine/race_state.h"
#include "engine/widget.h"
#include "world/track.h"
#include "platform/vorn_log.h"

#include <GL/gl.h>

uint32_t g_track_title_texture = 0;
const char kTrackBuildLabel[] = "2013-01-14-1152 snapshot";

// The texture's first row goes to y0, so callers pass the top edge as y0 to get an upright
// picture. GL_TEXTURE_2D must already be enabled.
void track_loading_quad(uint32_t texture, float x0, float y0, float x1, float y1) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, -1);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y1, -1);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y1, -1);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y0, -1);
    glEnd();
}

// Everything is drawn at distance 1, where the view spans -hx to hx and -hy to hy, so
// scene_set_projection must have run before. The near plane's limit of 0.875 keeps it in front of
// these quads.
void track_loading_screen(const char* text, float progress) {
    float hx = g_race.frustum_hx, hy = g_race.frustum_hy;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-hx, hy, -1);
    glVertex3f(-hx, -hy, -1);
    glVertex3f(hx, -hy, -1);
    glVertex3f(hx, hy, -1);
    glEnd();
    if (uint32_t title = g_track_title_texture) {
        // The title is twice as wide as high and covers the view.
        glEnable(GL_TEXTURE_2D);
        // The title fills the view and the excess is cropped. With hx 1 and hy 0.75 it spans 1.5
        // to each side and loses its left and right edges; with hx 2.4 and hy 1 it spans 1.2 up
        // and down and loses top and bottom.
        if (hx > 2 * hy)
            track_loading_quad(title, -hx, hx / 2, hx, -hx / 2);
        else
            track_loading_quad(title, -2 * hy, hy, 2 * hy, -hy);
        glDisable(GL_TEXTURE_2D);
    }
    if (text && *text) {
        vorn_log("%s\n", text);
        widget_begin_screen(25);
        font_draw_text_rgba(1, 1, 1, 1, text);
        widget_end();
    }
    // A negative progress means no bar, and values above 1 are capped at a full one.
    if (progress >= 0.0f) {
        float p = progress > 1.0f ? 1.0f : progress;
        // The full bar runs from -0.8 hx to 0.8 hx; at progress 0.5 it ends at the centre.
        float x0 = -0.8f * hx, x1 = x0 + 1.6f * hx * p, y0 = -0.85f * hy, y1 = -0.8f * hy;
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glColor4f(0.75f, 0.75f, 0.75f, 1);
        glBegin(GL_QUADS);
        glVertex3f(x0, y1, -1);
        glVertex3f(x0, y0, -1);
        glVertex3f(x1, y0, -1);
        glVertex3f(x1, y1, -1);
        glEnd();
    }
    // Puts the origin in the lower right corner, with one text unit being a 32nd of the view's
    // height.
    glPushMatrix();
    glTranslatef(hx, -hy, -1);
    glScalef(hy / 16, hy / 16, hy / 16);
    font_draw_text_right_shadow(0.75f, 0.75f, 0.75f, 1, 0, kTrackBuildLabel);
    glPopMatrix();
}
