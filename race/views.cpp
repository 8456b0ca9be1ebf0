#include "race/views.h"

#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "world/lighting.h"
#include "world/terrain_draw.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"

#include <GL/gl.h>

#include <cmath>

int view_choose(int mode, const ViewFacts& f) {
    if (f.track_loaded && mode == kViewTitle) mode = kViewRider;
    if (f.viewed_local_human && mode != kViewEditor && mode != kViewRider && mode != kViewChase) mode = kViewRider;
    if (!f.viewed_has_bike) mode = kViewFree;
    if (!f.track_loaded) mode = kViewTitle;
    return mode;
}

int view_tab_next(int mode, bool editor_enabled) {
    switch (mode) {
    case kViewRider: return editor_enabled ? kViewEditor : kViewChase;
    case kViewEditor: return kViewChase;
    case kViewChase: return kViewFree;
    case kViewFree: return kViewRider;
    default: return mode;
    }
}

// Nothing of the scene is drawn yet: the riding views draw only the HUD over
// the cleared frame.
void view_draw(int mode, bool hud_shown) {
    switch (mode) {
    case kViewRider:
    case kViewChase:
        if (hud_shown) g_app_hooks.hud_draw_race();
        break;
    case kViewEditor: g_app_hooks.edit_draw(); break;
    default: break;
    }
}

void view_draw_ground_from_start() {
    TerrainRecord* t = g_race.terrain;
    if (!t) return;
    // Riders at a gate of angle a face (-sin a, -cos a); the eye stands
    // behind the middle of the grid, or without gates over the terrain's middle.
    float dx = 1, dz = 0, eye[3] = {t->world_size / 2, 0, t->world_size / 2};
    if (g_race.start_gate_count > 0) {
        int g = g_race.start_gate_count / 2;
        float a = g_race.start_gate_angle[g];
        dx = -std::sin(a), dz = -std::cos(a);
        eye[0] = g_race.start_gate_pos[g][0] - 12 * dx;
        eye[2] = g_race.start_gate_pos[g][2] - 12 * dz;
    }
    eye[1] = terrain_height_of(t, eye[0], eye[2]) + 8;
    float f[3] = {dx * 0.995f, -0.0998f, dz * 0.995f};
    terrain_set_view(t, eye, f);
    terrain_update_pages(t);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The camera's axes (right, up, back) as the rows of the view rotation.
    float r[3] = {-f[2], 0, f[0]};
    float len = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= len, r[2] /= len;
    float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    const float m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m);
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    const Lighting& l = g_lighting;
    const float sun[4] = {l.sun_vector[0], l.sun_vector[1], l.sun_vector[2], 0};
    const float colour[4] = {l.sun_colour[0], l.sun_colour[1], l.sun_colour[2], 1};
    const float ambient[4] = {l.ambient[0], l.ambient[1], l.ambient[2], 1};
    const float fog[4] = {g_race.fog_colour[0], g_race.fog_colour[1], g_race.fog_colour[2], 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, g_race.fog_density);
    glFogfv(GL_FOG_COLOR, fog);
    terrain_draw(t);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void view_camera_control(int mode, const float* controls) {
    (void)mode;
    (void)controls;
}

void view_leave_editor() {}

// The free camera is not flown yet: it has no position to move.
void view_free_camera_to(float x, float y, float z) {
    (void)x;
    (void)y;
    (void)z;
}
