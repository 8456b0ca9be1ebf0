/*
 * Turns window size and field of view into the view's half extents at distance 1 and loads
 * viewport and projection from them. The planes come from g_lighting, so new lighting takes effect
 * at the next scene_set_projection, which leaves an identity modelview selected.
 */
#include "world/projection.h"

#include "engine/race_state.h"
#include "world/lighting.h"

#include <GL/gl.h>

#include <cmath>

void scene_frustum_extents(float width, float height, float fov_degrees, float* hx, float* hy) {
    // A minimised window and a field of view of 180 degrees or more have no frustum.
    if (!(width > 0.0f) || !(height > 0.0f)) width = height = 1.0f;
    // Zero, negative and NaN angles become 90 degrees.
    if (!(fov_degrees > 0.0f) || fov_degrees >= 179.0f) fov_degrees = fov_degrees >= 179.0f ? 179.0f : 90.0f;
    float t = std::tan(fov_degrees * float(M_PI) / 360.0f);
    // A window wider than 4:3 keeps the height and gains width: 90 degrees at 1920 x 1080 gives hy
    // 0.75 and hx 1.33. Others keep the width.
    if (width / height > 4.0f / 3.0f) {
        *hy = 0.75f * t;
        *hx = *hy * width / height;
    } else {
        *hx = t;
        *hy = t * height / width;
    }
}

void scene_set_projection(float width, float height, float fov_degrees) {
    float hx, hy;
    scene_frustum_extents(width, height, fov_degrees, &hx, &hy);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double n = g_lighting.near_plane;
    glFrustum(-n * hx, n * hx, -n * hy, n * hy, n, g_lighting.far_plane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    g_race.frustum_hx = hx;
    g_race.frustum_hy = hy;
}
