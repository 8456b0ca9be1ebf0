// The editor view's frame: a top-down map of the track with the current
// tool's symbols, then the tool panel over its left side. The symbols lie
// where the tools' picks test, so what the user sees is what the pointer hits.
#include "editor/editor_view.h"

#include "editor/editor_brush.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "engine/font.h"
#include "engine/gl_entry_points.h"
#include "engine/gl_setup.h"
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "world/lighting.h"
#include "world/statue_draw.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_draw.h"
#include "world/terrain_pages.h"
#include "world/timing_gates.h"
#include "world/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.14159265358979f;

struct Tone {
    float outer, inner;  // grey levels of the two passes
};
constexpr Tone kSelected = {0, 1}, kPlain = {0.5f, 0};

float map_point_x, map_point_z;  // the pointer's map point this frame

void vertex(float x, float z) { glVertex3f(x, 0, z); }

void circle(float x, float z, float radius) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 64; i++) {
        float a = float(i) * 2 * kPi / 64;
        vertex(x + std::sin(a) * radius, z + std::cos(a) * radius);
    }
    glEnd();
}

void two_tone_ring(float x, float z, float radius, float unit, Tone tone) {
    glColor3f(tone.outer, tone.outer, tone.outer);
    edit_draw_ring(x, z, radius, 0.375f * unit);
    glColor3f(tone.inner, tone.inner, tone.inner);
    edit_draw_ring(x, z, radius, 0.25f * unit);
}

// The direction symbol in its local units (forward -z), one pass of width w.
void direction_pass(float w) {
    edit_draw_ring(0, 0, 0.5f, w);
    edit_draw_ring(0, -4, 0.5f, w);
    float f = w * std::sqrt(2.0f) / 2;
    glBegin(GL_QUADS);
    vertex(w / 2, -0.5f), vertex(w / 2, -3.5f), vertex(-w / 2, -3.5f), vertex(-w / 2, -0.5f);
    vertex(0, -3.5f + f), vertex(0, -3.5f - f), vertex(-1 - f, -2.5f), vertex(-1, -2.5f + f);
    vertex(0, -3.5f - f), vertex(0, -3.5f + f), vertex(1, -2.5f + f), vertex(1 + f, -2.5f);
    glEnd();
}

// At (x, z), turned by angle (radians) and scaled by the symbol unit, so its
// rings fall on the object's pick circle and turning handle.
void direction_symbol(float x, float z, float angle, float unit, Tone tone) {
    glPushMatrix();
    glTranslatef(x, 0, z);
    glRotatef(angle * 180 / kPi, 0, 1, 0);
    glScalef(unit, unit, unit);
    glColor3f(tone.outer, tone.outer, tone.outer);
    direction_pass(0.375f);
    glColor3f(tone.inner, tone.inner, tone.inner);
    direction_pass(0.25f);
    glPopMatrix();
}

void brush_cursor() {
    float s = edit_map_scale(), radius = edit_radius_pixels() * s;
    glColor3f(1, 1, 1);
    if (edit_focus() > 0) circle(map_point_x, map_point_z, radius * edit_focus());
    circle(map_point_x, map_point_z, radius);
}

void snap_block() {
    float c = g_editor.terrain->cell_size, want = std::exp2(edit_strength());
    for (int i = 0; i < 64 && c < want; i++) c *= 2;
    float x0 = std::floor(map_point_x / c) * c, z0 = std::floor(map_point_z / c) * c;
    glColor3f(1, 1, 1);
    glBegin(GL_LINE_LOOP);
    vertex(x0, z0), vertex(x0, z0 + c), vertex(x0 + c, z0 + c), vertex(x0 + c, z0);
    glEnd();
}

void gradients(float unit) {
    for (int32_t i = 0; i < g_editor.gradients.count; i++) edit_draw_gradient(i);
    (void)unit;
}

void gate_symbols(float unit) {
    const RaceState& r = g_race;
    for (int32_t i = 0; i < r.gate_count; i++) {
        const Gate& g = r.gates[i];
        float grey = i == g_editor.gate ? 1.0f : 0.0f;
        glColor3f(grey, grey, grey);
        float a = std::atan2(g.nx, g.nz);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k <= 32; k++) {
            float t = a - kPi / 2 + float(k) * kPi / 32;
            vertex(g.x + std::sin(t) * g.radius, g.z + std::cos(t) * g.radius);
        }
        vertex(g.x, g.z);
        glEnd();
        Tone tone = i == g_editor.gate ? kSelected : kPlain;
        two_tone_ring(g.x, g.z, unit / 2, unit, tone);
        float len = std::hypot(g.nx, g.nz);
        if (len > 0) two_tone_ring(g.x + g.radius * g.nx / len, g.z + g.radius * g.nz / len, unit / 2, unit, tone);
    }
    // The numbers lie flat on the map, 25 ft high at every zoom.
    for (int32_t i = 0; i < r.gate_count; i++) {
        const Gate& g = r.gates[i];
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(i));
        glPushMatrix();
        glTranslatef(g.x, g.y, g.z);
        glRotatef(-90, 1, 0, 0);
        glScalef(25, 25, 25);
        font_draw_text_white(text);
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void billboard_symbol(const Billboard& b, float unit, float main, float second) {
    glColor3f(main, main, main);
    circle(b.x, b.z, b.aspect * b.height / 2);
    glColor3f(second, second, second);
    edit_draw_ring(b.x, b.z, unit / 2, 0.375f * unit);
    glColor3f(main, main, main);
    edit_draw_ring(b.x, b.z, unit / 2, 0.25f * unit);
}

void billboard_symbols(float unit) {
    const int32_t count = g_objects.billboards.count;
    for (int32_t i = std::max(0, g_race.first_editable_billboard); i < count; i++)
        billboard_symbol(*track_billboard(i), unit, 0, 0.5f);
    if (g_editor.billboard >= 0 && g_editor.billboard < count)
        billboard_symbol(*track_billboard(g_editor.billboard), unit, 1, 0);
}

void statue_symbols(float unit) {
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        const Statue& s = *track_statue(i);
        direction_symbol(s.x, s.z, s.angle, unit, i == g_editor.statue ? kSelected : kPlain);
    }
}

bool same_kind(const Decal& a, const Decal& b) { return a.texture == b.texture && a.image == b.image; }

void decal_symbols(float unit) {
    TerrainRecord* t = g_editor.terrain;
    if (!t->decals.data) return;
    const Decal* decals = vorn_array_items<Decal>(&t->decals);
    const int32_t count = t->decals.count;
    const bool hide = g_edit_panel.hide_different.index == 1;
    const int32_t selected = g_editor.decal;
    if (hide && (selected < 0 || selected >= count)) return;
    const DynArray* found = terrain_decal_grid_query(t, map_point_x - 100, map_point_z - 100, map_point_x + 100,
                                                     map_point_z + 100);
    if (!found) return;
    for (int32_t k = 0; k < found->count; k++) {
        int32_t i = vorn_array_items<int32_t>(found)[k];
        if (i < 0 || i >= count) continue;
        const Decal& d = decals[i];
        if (std::hypot(d.x - map_point_x, d.z - map_point_z) > 100) continue;
        if (hide && !same_kind(d, decals[selected])) continue;
        direction_symbol(d.x, d.z, d.angle, unit, i == selected ? kSelected : kPlain);
    }
}

void statues_wire_and_models() {
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.75f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(0, 0, 0);
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        const Statue& s = *track_statue(i);
        if (!s.model) continue;
        const float(*o)[3] = s.orientation;
        const float m[16] = {o[0][0], o[1][0], o[2][0], 0, o[0][1], o[1][1], o[2][1], 0,
                             o[0][2], o[1][2], o[2][2], 0, s.x,     s.y,     s.z,     1};
        glPushMatrix();
        glMultMatrixf(m);
        model_draw_wire(s.model);
        glPopMatrix();
    }
    const float eye[3] = {0, 1000, 0};
    statue_draw_all(eye);
    glDisable(GL_ALPHA_TEST);
    glDepthFunc(GL_ALWAYS);
}

void sun_light() {
    const Lighting& l = g_lighting;
    const float position[4] = {l.sun_vector[0], l.sun_vector[1], l.sun_vector[2], 0};
    const float ambient[4] = {l.ambient[0], l.ambient[1], l.ambient[2], 1};
    const float sun[4] = {l.sun_colour[0], l.sun_colour[1], l.sun_colour[2], 1};
    const float global[4] = {l.global_ambient[0], l.global_ambient[1], l.global_ambient[2], 1};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
    glLightfv(GL_LIGHT0, GL_SPECULAR, sun);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
}

}  // namespace

float edit_symbol_unit() {
    const TerrainRecord* t = g_editor.terrain;
    if (!t) return 1;
    return std::max(1.0f, 0.01f * t->world_size / std::exp2(edit_zoom()));
}

void edit_draw_ring(float x, float z, float radius, float width) {
    float r0 = radius - width / 2, r1 = radius + width / 2;
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 64; i++) {
        float a = float(i) * kPi / 32, s = std::sin(a), c = std::cos(a);
        vertex(x + s * r0, z + c * r0);
        vertex(x + s * r1, z + c * r1);
    }
    glEnd();
}

void edit_draw_gradient(int32_t index) {
    const EditorState& e = g_editor;
    if (index < 0 || index >= e.gradients.count) return;
    const Gradient& g = *edit_gradient_at(index);
    const float unit = edit_symbol_unit();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool selected = index == e.gradient;
    const float a = selected && e.tool == kToolGradientPlacement ? 1.0f : 0.25f;
    glColor4f(1, 1, 1, a);
    glBegin(GL_LINES);
    vertex(g.sx, g.sz), vertex(g.ex, g.ez);
    vertex(g.sx - 2 * unit, g.sz), vertex(g.sx + 2 * unit, g.sz);
    vertex(g.sx, g.sz - 2 * unit), vertex(g.sx, g.sz + 2 * unit);
    glEnd();
    for (int end = 0; end < 2; end++) {
        float x = end ? g.ex : g.sx, z = end ? g.ez : g.sz;
        glColor4f(0, 0, 0, a);
        edit_draw_ring(x, z, unit / 2, 0.375f * unit);
        glColor4f(1, 1, 1, a);
        edit_draw_ring(x, z, unit / 2, 0.25f * unit);
    }
    if (selected) {
        float radius = std::hypot(g.ex - g.sx, g.ez - g.sz);
        if (e.tool == kToolGradientEdit && e.point >= 0 && e.point < g.points.count)
            radius = static_cast<const ProfilePoint*>(vorn_array_at(&g.points, e.point))->d;
        glColor4f(1, 1, 1, 0.25f);
        circle(g.sx, g.sz, radius);
    }
    glPopAttrib();
}

void edit_draw_map() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    const RaceState& r = g_race;
    if (!t || r.frame_width <= 0 || r.frame_height <= 0) return;
    edit_pointer_map_point(&map_point_x, &map_point_z);
    const float unit = edit_symbol_unit();

    // Nothing is culled and the mesh is finest around the pointer.
    t->camera_pos[0] = map_point_x, t->camera_pos[1] = 0, t->camera_pos[2] = map_point_z;
    t->view_dir[0] = t->view_dir[1] = t->view_dir[2] = 0;
    for (int i = 0; i < 8; i++) terrain_update_pages(t);

    glViewport(0, 0, r.frame_width, r.frame_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-r.frustum_hx, r.frustum_hx, -r.frustum_hy, r.frustum_hy, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    if (g_gl_caps.fragment_shader) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        shader_set_envmat(identity);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, -1, 0);
    const float scale = std::exp2(edit_zoom()) * 2 * r.frustum_hy / t->world_size;
    glScalef(scale, scale, scale);
    glTranslatef(-e.view_x, 0, -e.view_z);

    // Only the far pages, except where decals are worked on in detail; the
    // configured level comes back whatever the drawing did.
    const int detail = g_render.ground_texture_detail_level;
    if (e.tool != kToolDecals) g_render.ground_texture_detail_level = 6;
    terrain_draw(t);
    g_render.ground_texture_detail_level = detail;

    sun_light();
    statues_wire_and_models();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);

    switch (e.tool) {
    case kToolRaise:
    case kToolLower:
    case kToolSmooth:
    case kToolSmudge:
    case kToolTilemap: brush_cursor(); break;
    case kToolSnap: snap_block(); break;
    case kToolLinearPaint:
    case kToolLinearAdd:
    case kToolRadialPaint:
    case kToolRadialAdd:
        gradients(unit);
        brush_cursor();
        break;
    case kToolGradientPlacement: gradients(unit); break;
    case kToolGradientEdit:
        if (edit_selected_gradient()) gradients(unit);
        break;
    case kToolTimingGate: gate_symbols(unit); break;
    case kToolBillboards: billboard_symbols(unit); break;
    case kToolStatues: statue_symbols(unit); break;
    case kToolDecals: decal_symbols(unit); break;
    default: break;
    }
    glDisable(GL_DEPTH_TEST);
}

void edit_draw() {
    if (!edit_started()) return;
    edit_draw_map();
    edit_panel_draw();
}
