/*
 * Draws one frame of the 3-D world with fixed-function GL state and decides how solid each bike
 * looks. Flaggers, published view and ground pages are brought up to date first, then the passes
 * run from the sky to the lens flares. Passes rely on the depth, alpha-test and matrix state set
 * before them, so moving one means checking that state again. Bike alphas come in two steps: a
 * local helper gathers facts from race and network state, and functions without GL calls judge
 * them.
 */
#include "race/scene.h"

#include "bike/bike.h"
#include "bike/bike_draw.h"
#include "engine/model_draw.h"
#include "engine/render_options.h"
#include "engine/settings.h"
#include "engine/shader.h"
#include "engine/texture.h"
#include "race/demo.h"
#include "race/net_client.h"
#include "race/scene_billboards.h"
#include "race/scene_riders.h"
#include "race/view_state.h"
#include "world/lighting.h"
#include "world/lighting_gl.h"
#include "world/projection.h"
#include "world/sky_box.h"
#include "world/statue_draw.h"
#include "world/terrain_draw.h"
#include "world/terrain_pages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

SceneStats g_scene_stats;

namespace {

// The sky box around the eye, scaled so that its corners stay inside a far
// plane of 5000 ft.
constexpr float kSkyScale = 2886;

// Must run while the modelview matrix holds only the rotation, which keeps the box centred on the
// eye. Depth writes are off so that the sky can't hide what is drawn later.
void draw_sky_box() {
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    for (int f = 0; f < 5; f++) {
        glBindTexture(GL_TEXTURE_2D, g_race.sky_textures[f]);
        glBegin(GL_QUADS);
        // Anticlockwise as seen from inside: bottom left, bottom right, top right, top left.
        const float corners[4][2] = {{kSkyTexLo, kSkyTexHi}, {kSkyTexHi, kSkyTexHi}, {kSkyTexHi, kSkyTexLo},
                                     {kSkyTexLo, kSkyTexLo}};
        for (const auto& c : corners) {
            float v[3];
            sky_face_direction(f, c[0], c[1], v);
            glTexCoord2f(c[0], c[1]);
            glVertex3f(v[0] * kSkyScale, v[1] * kSkyScale, v[2] * kSkyScale);
        }
        glEnd();
    }
    glDepthMask(GL_TRUE);
}

float distance(const Bike* a, const Bike* b) {
    const dReal* p = dBodyGetPosition(a->bodies[kBodyFrame]);
    const dReal* q = dBodyGetPosition(b->bodies[kBodyFrame]);
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Every slot's alpha for the frame (0 for slots without a bike).
void bike_alphas(float alpha[kRiderSlots]) {
    const bool online = g_net.socket >= 0;
    // kRiderSlots stands for no local rider. Online the client's own slot counts only if it has a
    // bike; offline the first slot with a bike and control kind 0 is taken.
    int local = kRiderSlots;
    if (online) {
        if (g_net.own_slot >= 0 && g_net.own_slot < kRiderSlots && g_race.bikes[g_net.own_slot]) local = g_net.own_slot;
    } else {
        for (int s = 0; s < kRiderSlots && local == kRiderSlots; s++)
            if (g_race.bikes[s] && g_race.control_kind[s] == 0) local = s;
    }
    const float fade = float(g_settings.ghost_fade_distance.value);
    for (int s = 0; s < kRiderSlots; s++) {
        const Bike* b = g_race.bikes[s];
        alpha[s] = 0;
        if (!b) continue;
        SceneBikeFacts f{};
        f.online = online;
        f.local_rider = local != kRiderSlots;
        f.replayed = s != local && g_race.control_kind[s] == 1;
        // The distance is measured only when a local rider exists, because local would otherwise
        // index past the last slot.
        f.distance = f.local_rider && f.replayed ? distance(b, g_race.bikes[local]) : 0.0f;
        // Offline these facts keep the false values from the initialiser, and the alpha rule
        // doesn't read them there.
        if (online && f.replayed) {
            f.remote_stale = scene_remote_rider_stale(s);
            f.local_on_course = f.local_rider && !scene_rider_off_course(local);
            f.remote_off_course = scene_rider_off_course(s);
        }
        f.frame_missing = !online && f.replayed && demo_ghost_visibility(s) == 0;
        alpha[s] = scene_bike_alpha(f, fade);
    }
}

int view_kind(int slot, int first_person_slot) {
    if (slot != first_person_slot) return kBikeViewNormal;
    return g_settings.hide_rider.index != 0 ? kBikeViewRiderHidden : kBikeViewFirstPerson;
}

// The robots' stored lines of the first lap's groups, fading with distance.
void draw_stored_lines(const float eye[3]) {
    if (!g_race.line_store) return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (int32_t g = 0; g < g_race.first_lap_segments; g++)
        for (int32_t s = 0; s < kLineSlotsPerSegment; s++) {
            const LineSlot& line = g_race.line_store[size_t(g) * kLineSlotsPerSegment + size_t(s)];
            if (!line.points || line.count <= 0) continue;
            glBegin(GL_LINE_STRIP);
            for (int32_t i = 0; i < line.count; i++) {
                const LinePoint& p = line.points[i];
                const float dx = p.x - eye[0], dy = p.y - eye[1], dz = p.z - eye[2];
                // The fade follows the squared distance: 0.9 at 10 ft, 0.6 at 20 ft, and the floor
                // of 1/16 from about 31 ft on.
                const float a = std::clamp(1 - 0.001f * (dx * dx + dy * dy + dz * dz), 1.0f / 16, 1.0f);
                glColor4f(1, 1, 1, a);
                glVertex3f(p.x, p.y, p.z);
            }
            glEnd();
        }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace

float scene_depth_to_linear(float d) {
    const double n = g_lighting.near_plane, f = g_lighting.far_plane;
    if (!(f > n)) return d;  // no depth range to undo
    // The inner quotient recovers the distance along the view axis, and the rest scales it to
    // 0..1. With near 1, far 3 and d = 0.5 the distance is 3 / 2 = 1.5 and the result 0.25.
    return float((n * -f / ((f - n) * d - f) - n) / (f - n));
}

float scene_ghost_alpha(float d, float g) {
    // The negated comparison also catches a g that is not a number, and a g of 0 would make the
    // division below 0 / 0.
    if (!(g > 0) || std::isnan(d)) return 1;
    // With g = 100 a bike is invisible up to 50 ft, at half alpha at 75 ft and solid from 100 ft.
    return std::clamp((d - g / 2) / (g - g / 2), 0.0f, 1.0f);
}

float scene_bike_alpha(const SceneBikeFacts& f, float ghost_fade_distance) {
    // Tested before the local rider, so a replayed bike without a full demo frame is hidden even
    // when nobody rides locally.
    if (f.replayed && !f.online && f.frame_missing) return 0;
    if (!f.replayed || !f.local_rider) return 1;
    if (!f.online) return scene_ghost_alpha(f.distance, ghost_fade_distance);
    // Online bikes are either shown or hidden, with no fade by distance. A remote rider off course
    // is hidden only while the local rider is on course.
    return f.remote_stale || (f.local_on_course && f.remote_off_course) ? 0.0f : 1.0f;
}

void scene_publish_view(const float eye[3], const float m[9]) {
    std::copy(eye, eye + 3, g_view_state.eye);
    std::copy(m, m + 9, g_view_state.rotation);
    g_view_state.published = 1;
}

void scene_render_world(const float eye[3], const float m[9], float fov, int first_person_slot) {
    g_scene_stats = SceneStats{};
    g_model_stats = ModelStats{};
    // Flaggers go first because they move billboards and change their textures, which the passes
    // below draw.
    if (g_race.gate_count > 0) scene_update_flaggers();
    tex_anim_step(g_race.tick);

    scene_publish_view(eye, m);
    TerrainRecord* t = g_race.terrain;
    if (t) {
        // The third column of m points backwards out of the view, so its negative is the looking
        // direction: (0, 0, -1) for the identity.
        const float forward[3] = {-m[2], -m[5], -m[8]};
        terrain_set_view(t, eye, forward);
        terrain_update_pages(t);
    }
    scene_set_projection(float(g_race.frame_width), float(g_race.frame_height), fov);

    // The view rotation's transpose, which GL takes column by column: M's rows.
    const float view[16] = {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    if (g_render.shaders_in_use) shader_set_envmat(m);

    glEnable(GL_DEPTH_TEST);
    // GL_ALWAYS lets fragments through without comparison but still allows depth writes, which
    // disabling the depth test would stop. Until the switch to GL_LEQUAL, drawing order decides
    // what is seen.
    glDepthFunc(GL_ALWAYS);
    glEnable(GL_CULL_FACE);
    if (g_render.plain_shading) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
        draw_sky_box();
    }
    lighting_gl_fog();
    // The eye offset enters only after the sky box. From here on vertices are given in world
    // coordinates.
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    lighting_gl_sun();
    if (t) terrain_draw(t);

    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    // Fragments with alpha of 0.75 or less are dropped in the solid passes. The test has to be off
    // again before the billboards and faded bikes, whose soft alphas would fail it.
    glAlphaFunc(GL_GREATER, 0.75f);
    float alpha[kRiderSlots];
    bike_alphas(alpha);
    for (int s = 0; s < kRiderSlots; s++)
        if (alpha[s] >= 1) bike_draw(g_race.bikes[s], view_kind(s, first_person_slot), eye, 1.0f);
    statue_draw_all(eye);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);

    scene_draw_billboards(eye, m);

    // A bike faded to nothing is left out: drawn, it would only write depth.
    for (int s = 0; s < kRiderSlots; s++)
        if (alpha[s] > 0 && alpha[s] < 1) bike_draw(g_race.bikes[s], view_kind(s, first_person_slot), eye, alpha[s]);
    if (g_render.shaders_in_use) shader_use(kShaderFixed);
    if (g_render.debug_level >= 2) draw_stored_lines(eye);

    glDisable(GL_FOG);
    // The flares are drawn without view transform or depth comparison; they receive the eye and
    // rotation as arguments instead.
    glLoadIdentity();
    glDepthFunc(GL_ALWAYS);
    scene_draw_flares(eye, m);
}

void scene_reset_run_state() { g_scene_stats = SceneStats{}; }
