// The editor view's frame: a top-down map of the track with the current
// tool's symbols, then the tool panel over its left side. The symbols are
// drawn with the numbers the tools' picks test (editor_tools.h), so what the
// user sees is what the pointer hits.
#include "editor/editor_view.h"

#include "editor/editor_brush.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "engine/font.h"
#include "engine/gl_setup.h"
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "engine/texture.h"
#include "world/lighting_gl.h"
#include "world/statue_draw.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_draw.h"
#include "world/terrain_pages.h"
#include "world/timing_gates.h"
#include "world/track_objects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.14159265358979f;
// Ground pages rebuilt per editor frame: a zoomed-out map shows many pages.
constexpr int kPageUpdatesPerFrame = 8;
// The only ground detail level the map needs away from decal work: far pages.
constexpr int kMapGroundDetail = 6;
// Decals get symbols only this near the pointer (feet), so a map of
// thousands of decals stays readable and quick to draw.
constexpr float kDecalSymbolReach = 100.0f;

// Grey levels of the two passes of a symbol: a wider band in the outer tone
// under a narrower one in the inner tone, so it shows on light and dark ground.
struct Tone {
    float outer, inner;
};
constexpr Tone kSelected = {0, 1}, kPlain = {0.5f, 0};
constexpr float kOuterWidth = 0.375f, kInnerWidth = 0.25f;

// The configured ground detail while the map draws its own, put back however
// the drawing ends.
struct GroundDetail {
    int saved = g_render.ground_texture_detail_level;
    explicit GroundDetail(bool far_only) {
        if (far_only) g_render.ground_texture_detail_level = kMapGroundDetail;
    }
    ~GroundDetail() { g_render.ground_texture_detail_level = saved; }
    GroundDetail(const GroundDetail&) = delete;
    GroundDetail& operator=(const GroundDetail&) = delete;
};

struct MapFrame {
    float px, pz;  // the pointer's map point
    float unit;    // symbol unit, feet
};

void vertex(float x, float z) { glVertex3f(x, 0, z); }
void grey(float g) { glColor3f(g, g, g); }

void circle(float x, float z, float radius) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 64; i++) {
        float a = float(i) * 2 * kPi / 64;
        vertex(x + std::sin(a) * radius, z + std::cos(a) * radius);
    }
    glEnd();
}

void two_tone_ring(float x, float z, float radius, float unit, Tone tone) {
    grey(tone.outer);
    edit_draw_ring(x, z, radius, kOuterWidth * unit);
    grey(tone.inner);
    edit_draw_ring(x, z, radius, kInnerWidth * unit);
}

// The direction symbol in its local units (forward -z), one pass of width w:
// a ring on the object, a ring on its turning handle 4 units ahead, a stem
// between them and an arrow head.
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
// rings fall on the object's pick circle and its turning handle.
void direction_symbol(float x, float z, float angle, float unit, Tone tone) {
    glPushMatrix();
    glTranslatef(x, 0, z);
    glRotatef(angle * 180 / kPi, 0, 1, 0);
    glScalef(unit, unit, unit);
    grey(tone.outer);
    direction_pass(kOuterWidth);
    grey(tone.inner);
    direction_pass(kInnerWidth);
    glPopMatrix();
}

void brush_cursor(const MapFrame& m) {
    float radius = edit_radius_pixels() * edit_map_scale();
    grey(1);
    if (edit_focus() > 0) circle(m.px, m.pz, radius * edit_focus());
    circle(m.px, m.pz, radius);
}

// The block the snap pass works on: the cell doubled up to 2^Strength.
void snap_block(const MapFrame& m) {
    float c = g_editor.terrain->cell_size, want = std::exp2(edit_strength());
    for (int i = 0; i < 64 && c < want; i++) c *= 2;
    float x0 = std::floor(m.px / c) * c, z0 = std::floor(m.pz / c) * c;
    grey(1);
    glBegin(GL_LINE_LOOP);
    vertex(x0, z0), vertex(x0, z0 + c), vertex(x0 + c, z0 + c), vertex(x0 + c, z0);
    glEnd();
}

void all_gradients() {
    for (int32_t i = 0; i < g_editor.gradients.count; i++) edit_draw_gradient(i);
}

// The selected gradient's profile laid out to +x of its start whatever its
// direction: point (d, h) at (start x + d, start z - h), over a grid of 10 ft
// (and 2.5 ft) lines up to a height of 100.
void profile_graph(const Gradient& g, float unit) {
    const int32_t n = std::min(g.points.count, g.types.count);
    if (n < 1) return;
    const ProfilePoint* p = vorn_array_items<ProfilePoint>(&g.points);
    const uint8_t* types = vorn_array_items<uint8_t>(&g.types);
    const float d0 = p[0].d, d1 = p[n - 1].d;
    auto at = [&](float d, float h) { vertex(g.sx + d, g.sz - h); };

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.25f);
    glBegin(GL_QUADS);
    at(d0, 0), at(d1, 0), at(d1, 100), at(d0, 100);
    glEnd();
    glBegin(GL_LINES);
    glColor4f(0, 0, 0, 0.25f);
    for (int j = 0; j <= 10; j++) at(d0, 10.0f * float(j)), at(d1, 10.0f * float(j));
    for (int j = 0; 10.0f * float(j) <= d1 - d0; j++) at(d0 + 10.0f * float(j), 0), at(d0 + 10.0f * float(j), 100);
    glColor4f(0, 0, 0, 0.0625f);
    for (int j = 0; j <= 40; j++) at(d0, 2.5f * float(j)), at(d1, 2.5f * float(j));
    // Bounded: the profile's span is limited by the edinfo reader.
    for (int j = 0; 2.5f * float(j) <= d1 - d0 && j < 1000000; j++)
        at(d0 + 2.5f * float(j), 0), at(d0 + 2.5f * float(j), 100);
    glEnd();
    glDisable(GL_BLEND);

    glColor3f(0, 0, 0);
    glBegin(GL_LINE_LOOP);
    at(d0, 0);
    for (int32_t i = 0; i < n; i++) {
        if (types[i] != kSegmentCurve || i == n - 1) {
            at(p[i].d, p[i].h);
            continue;
        }
        const float span = p[i + 1].d - p[i].d;
        for (int s = 0; s < 1000000; s++) {
            float d = p[i].d + 0.25f * float(s);
            if (!(d < p[i + 1].d)) break;
            at(d, edit_gradient_hermite(i, (d - p[i].d) / span));
        }
    }
    at(d1, 0);
    glEnd();

    for (int32_t i = 0; i < n; i++)
        two_tone_ring(g.sx + p[i].d, g.sz - p[i].h, unit / 2, unit, i == g_editor.point ? kSelected : kPlain);
}

void gate_symbols(const MapFrame& m) {
    const RaceState& r = g_race;
    const float pick = edit_pick_radius();
    for (int32_t i = 0; i < r.gate_count; i++) {
        const Gate& g = r.gates[i];
        const bool selected = i == g_editor.gate;
        // The half disc on the side the gate is passed to.
        grey(selected ? 1.0f : 0.0f);
        float a = std::atan2(g.nx, g.nz);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k <= 32; k++) {
            float t = a - kPi / 2 + float(k) * kPi / 32;
            vertex(g.x + std::sin(t) * g.radius, g.z + std::cos(t) * g.radius);
        }
        vertex(g.x, g.z);
        glEnd();
        // The centre and the handle on the rim, where the pick finds them.
        Tone tone = selected ? kSelected : kPlain;
        two_tone_ring(g.x, g.z, pick, m.unit, tone);
        float hx, hz;
        edit_gate_handle(g, &hx, &hz);
        two_tone_ring(hx, hz, pick, m.unit, tone);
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
    grey(main);
    circle(b.x, b.z, b.aspect * b.height / 2);
    two_tone_ring(b.x, b.z, edit_pick_radius(), unit, {second, main});
}

void billboard_symbols(const MapFrame& m) {
    const int32_t count = g_objects.billboards.count;
    for (int32_t i = std::max(0, g_race.first_editable_billboard); i < count; i++)
        billboard_symbol(*track_billboard(i), m.unit, 0, 0.5f);
    if (g_editor.billboard >= 0 && g_editor.billboard < count)
        billboard_symbol(*track_billboard(g_editor.billboard), m.unit, 1, 0);
}

void statue_symbols(const MapFrame& m) {
    for (int32_t i = 0; i < g_objects.statues.count; i++) {
        const Statue& s = *track_statue(i);
        direction_symbol(s.x, s.z, s.angle, m.unit, i == g_editor.statue ? kSelected : kPlain);
    }
}

void decal_symbols(const MapFrame& m) {
    TerrainRecord* t = g_editor.terrain;
    if (!t->decals.data) return;
    const Decal* decals = vorn_array_items<Decal>(&t->decals);
    const int32_t count = t->decals.count;
    const float reach = kDecalSymbolReach;
    const DynArray* found = terrain_decal_grid_query(t, m.px - reach, m.pz - reach, m.px + reach, m.pz + reach);
    if (!found) return;
    for (int32_t k = 0; k < found->count; k++) {
        int32_t i = vorn_array_items<int32_t>(found)[k];
        if (i < 0 || i >= count) continue;
        const Decal& d = decals[i];
        if (std::hypot(d.x - m.px, d.z - m.pz) > reach || !edit_decal_considered(&d)) continue;
        direction_symbol(d.x, d.z, d.angle, m.unit, i == g_editor.decal ? kSelected : kPlain);
    }
}

// Statues with a model as black outlines, then drawn as in the race, lit by
// the track's sun seen from high above.
void statues() {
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

void tool_symbols(const MapFrame& m) {
    const EditorState& e = g_editor;
    switch (e.tool) {
    case kToolRaise:
    case kToolLower:
    case kToolSmooth:
    case kToolSmudge:
    case kToolTilemap: brush_cursor(m); break;
    case kToolSnap: snap_block(m); break;
    case kToolLinearPaint:
    case kToolLinearAdd:
    case kToolRadialPaint:
    case kToolRadialAdd:
        all_gradients();
        brush_cursor(m);
        break;
    case kToolGradientPlacement: all_gradients(); break;
    case kToolGradientEdit:
        if (const Gradient* g = edit_selected_gradient()) {
            all_gradients();
            profile_graph(*g, m.unit);
        }
        break;
    case kToolTimingGate: gate_symbols(m); break;
    case kToolBillboards: billboard_symbols(m); break;
    case kToolStatues: statue_symbols(m); break;
    case kToolDecals: decal_symbols(m); break;
    default: break;
    }
}

// The texture of a tile type: its own, or (software ground pages keep only
// CPU images) its image uploaded for the panel; 0 when it has neither.
uint32_t tile_texture(const TileType& type) {
    if (type.texture) return type.texture;
    if (!type.image || type.image_width < 1 || type.image_height < 1) return 0;
    EditorState& e = g_editor;
    if (e.tile_picture_image != type.image || !e.tile_picture_texture) {
        tex_delete(e.tile_picture_texture);
        e.tile_picture_texture = tex_upload_single(type.image, type.image_width, type.image_height, 4);
        e.tile_picture_image = type.image;
    }
    return e.tile_picture_texture;
}

// The tile picture of the Tilemap Edit panel: a 4 x 4 unit quad above the pen
// with the texture of the tile type, its top-left texel at the top left.
void tile_picture(int32_t type) {
    const TerrainRecord* t = g_editor.terrain;
    if (!t || type < 0 || type >= t->tiles.count || type >= kMaxTileTypes) return;
    uint32_t texture = tile_texture(t->tiles.types[type]);
    if (!texture) return;
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex3f(0, 4, 0);
    glTexCoord2f(0, 1), glVertex3f(0, 0, 0);
    glTexCoord2f(1, 1), glVertex3f(4, 0, 0);
    glTexCoord2f(1, 0), glVertex3f(4, 4, 0);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

}  // namespace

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
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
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
        edit_draw_ring(x, z, edit_pick_radius(), kOuterWidth * unit);
        glColor4f(1, 1, 1, a);
        edit_draw_ring(x, z, edit_pick_radius(), kInnerWidth * unit);
    }
    if (selected) {
        // How far the gradient reaches, or how far along it the profile
        // point being edited lies.
        float radius = std::hypot(g.ex - g.sx, g.ez - g.sz);
        if (e.tool == kToolGradientEdit && e.point >= 0 && e.point < g.points.count)
            radius = vorn_array_items<ProfilePoint>(&g.points)[e.point].d;
        glColor4f(1, 1, 1, 0.25f);
        circle(g.sx, g.sz, radius);
    }
    glPopAttrib();
}

void edit_draw_map() {
    EditorState& e = g_editor;
    TerrainRecord* t = e.terrain;
    const RaceState& r = g_race;
    if (!t || r.frame_width <= 0 || r.frame_height <= 0 || !(r.frustum_hy > 0)) return;
    MapFrame m;
    edit_pointer_map_point(&m.px, &m.pz);
    m.unit = edit_symbol_unit();

    // Nothing is culled and the mesh is finest around the pointer.
    const float eye[3] = {m.px, 0, m.pz}, nowhere[3] = {0, 0, 0};
    terrain_set_view(t, eye, nowhere);
    for (int i = 0; i < kPageUpdatesPerFrame; i++) terrain_update_pages(t);

    glViewport(0, 0, r.frame_width, r.frame_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-r.frustum_hx, r.frustum_hx, -r.frustum_hy, r.frustum_hy, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    if (g_gl_caps.fragment_shader) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        shader_set_envmat(identity);
    }
    shader_use(kShaderFixed);
    // A map is not fogged. The programs fog by the density whether or not
    // fog is on, and its default of 1 over the ortho depth range would fade
    // the ground towards the fog colour.
    glDisable(GL_FOG);
    glFogf(GL_FOG_DENSITY, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Looking straight down: map x to the right, map z down the window, the
    // window's height showing world size / 2^Zoom feet around the view centre.
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, -1, 0);
    const float scale = std::exp2(edit_zoom()) * 2 * r.frustum_hy / t->world_size;
    glScalef(scale, scale, scale);
    glTranslatef(-e.view_x, 0, -e.view_z);

    {
        // Far pages only, except while decals are worked on in detail.
        GroundDetail detail(e.tool != kToolDecals);
        terrain_draw(t);
    }

    glEnable(GL_LIGHT0);
    lighting_gl_sun();
    statues();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    tool_symbols(m);
    glColor4f(1, 1, 1, 1);
}

void edit_draw() {
    if (!edit_started()) return;
    edit_draw_map();
    // The panel is laid out from the window's top-left corner in the
    // untransformed view, whatever the map left on the matrix stack.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    edit_panel_draw(tile_picture);
}
