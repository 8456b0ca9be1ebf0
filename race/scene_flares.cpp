// Lens flares: each source is looked up in the frame already drawn (its pixel
// must show bright sky that lies far enough away), then drawn as additive
// quads along the line from the view's centre through the source.
#include "race/scene_flares.h"

#include "engine/race_state.h"
#include "engine/settings.h"
#include "race/scene.h"
#include "world/lighting.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// The negated comparisons turn away a NaN too, and d > 0 keeps the divisions below off zero. A
// source exactly on an edge counts as inside.
bool scene_flare_project(const float v[3], float hx, float hy, int width, int height, float* sx, float* sy, int* px,
                         int* py) {
    const float d = -v[2];
    if (!(d > 0) || !(std::fabs(v[0]) <= d * hx) || !(std::fabs(v[1]) <= d * hy)) return false;
    *sx = v[0] / d;
    *sy = v[1] / d;
    // From -hx..hx to 0..1 and then to pixels: hx 0.5, width 800 and sx 0.25 give 0.75 and px 600.
    // On the right edge px is 800, one past the last column, so callers must check it before
    // reading.
    const float fx = std::clamp((*sx + hx) / (2 * hx), 0.0f, 1.0f), fy = std::clamp((*sy + hy) / (2 * hy), 0.0f, 1.0f);
    *px = int(std::floor(fx * float(width)));
    *py = int(std::floor(fy * float(height)));
    return true;
}

float scene_flare_edge_fade(float sx, float sy, float hx, float hy) {
    // One margin for both axes, so the fading band is equally wide on all sides: half extents 0.8
    // and 0.64 give 0.02, and a place 0.01 from an edge gets 0.5.
    const float m = std::min(hx, hy) / 32;
    if (!(m > 0)) return 0;
    const float ex = std::clamp((hx - std::fabs(sx)) / m, 0.0f, 1.0f);
    const float ey = std::clamp((hy - std::fabs(sy)) / m, 0.0f, 1.0f);
    return std::min(ex, ey);
}

bool scene_flare_depth_clear(bool is_direction, float linear_depth, float view_z) {
    if (is_direction) return linear_depth >= 0.4f;
    // Puts view_z on the scale of linear depth, the factor being about 1 / (5000 - 0.25): a point
    // 1000 ahead needs a depth of about 0.2.
    return linear_depth >= std::clamp((-view_z - 0.25f) * 0.00020001f, 0.0f, 1.0f);
}

bool scene_flare_sky_colour(const unsigned char rgb[3]) { return rgb[0] > 223 && rgb[1] > 223 && rgb[2] > 223; }

// Runs after the scene is drawn, while its colour and depth can still be read. All reading comes
// before any drawing, since a flare already added could brighten the pixel tested for the next
// one.
void scene_draw_flares(const float eye[3], const float m[9]) {
    if (g_settings.lens_flare.index == 0 || g_flares.count <= 0) return;
    const float hx = g_race.frustum_hx, hy = g_race.frustum_hy;
    const int width = g_race.frame_width, height = g_race.frame_height;
    bool any = false;
    for (int32_t i = 0; i < g_flares.count; i++) {
        Flare* f = static_cast<Flare*>(vorn_array_at(&g_flares, i));
        // Cleared first, so that each early continue below leaves this flare dark for the drawing
        // pass.
        f->intensity = 0;
        float w[3];
        for (int k = 0; k < 3; k++) w[k] = f->is_direction ? f->position[k] : f->position[k] - eye[k];
        // In view coordinates: along the camera's axes, M's columns.
        const float v[3] = {w[0] * m[0] + w[1] * m[3] + w[2] * m[6], w[0] * m[1] + w[1] * m[4] + w[2] * m[7],
                            w[0] * m[2] + w[1] * m[5] + w[2] * m[8]};
        float sx, sy;
        int px, py;
        if (!scene_flare_project(v, hx, hy, width, height, &sx, &sy, &px, &py)) continue;
        f->screen[0] = sx;
        f->screen[1] = sy;
        // The source on the window's far edge has no pixel to read.
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        unsigned char rgb[3] = {};
        glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        if (!scene_flare_sky_colour(rgb)) continue;
        float depth = 1;
        glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (!scene_flare_depth_clear(f->is_direction != 0, scene_depth_to_linear(depth), v[2])) continue;
        f->intensity = scene_flare_edge_fade(sx, sy, hx, hy);
        any = any || f->intensity != 0;
    }
    if (!any) return;

    // With an identity modelview the vertices are view coordinates; at z = -1 they lie on the
    // plane where sx and sy were measured.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDepthMask(GL_FALSE);
    for (int32_t i = 0; i < g_flares.count; i++) {
        const Flare* f = static_cast<const Flare*>(vorn_array_at(&g_flares, i));
        if (f->intensity == 0) continue;
        const float sx = f->screen[0], sy = f->screen[1];
        for (int e = 0; e < f->element_count && e < kFlareElements; e++) {
            const float g = f->placement[e][0], p = f->placement[e][1], h = f->half_size[e];
            // p moves the element along the source's line and g at right angles to it: source
            // (0.4, 0.2) with p -0.5 and g 0 puts the centre at (-0.2, -0.1), on the far side of
            // the view's centre.
            const float cx = p * sx + g * sy, cy = p * sy - g * sx;
            glBindTexture(GL_TEXTURE_2D, f->texture[e]);
            glColor4f(f->intensity * f->colour[e][0], f->intensity * f->colour[e][1], f->intensity * f->colour[e][2], 1);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex3f(cx - h, cy + h, -1);
            glTexCoord2f(0, 0);
            glVertex3f(cx - h, cy - h, -1);
            glTexCoord2f(1, 0);
            glVertex3f(cx + h, cy - h, -1);
            glTexCoord2f(1, 1);
            glVertex3f(cx + h, cy + h, -1);
            glEnd();
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
