/*
 * Draws the track's statues in two passes over the same list: a lit, textured one, then one that
 * adds the sky's reflection to models with reflective parts. statue_draw_one places a statue for
 * either pass, after the distance cull and the turn towards the eye. Texture units 1 and 2 and the
 * shaders are used only when extra_units allows it, and are handed back empty and fixed. The sun
 * must already be set up in light 0.
 */
#include "world/statue_draw.h"

#include "engine/gl_setup.h"
#include "engine/model_draw.h"
#include "engine/render_counters.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "world/track_objects.h"

#include <GL/gl.h>

#include <cmath>

namespace {

bool extra_units() { return g_render.shaders_in_use && g_glf.glActiveTextureARB; }

// Call only when extra_units is true, as the function pointer may be null otherwise. Unit 0 is
// made active again at the end because the plain glBindTexture calls elsewhere rely on it.
void bind_unit(GLenum unit, uint32_t texture) {
    g_glf.glActiveTextureARB(unit);
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
}

}  // namespace

// The reach grows with the square of the detail: 20 units at 1, 500 at 5, 2000 at 10. Above 10
// nothing is culled. Squared distances are compared to avoid a root.
bool statue_culled(const Statue& s, const float eye[3], int detail) {
    if (detail > 10) return false;
    const float dx = s.x - eye[0], dy = s.y - eye[1], dz = s.z - eye[2];
    const float reach = 20.0f * float(detail) * float(detail);
    return dx * dx + dy * dy + dz * dz > reach * reach;
}

// Turns a distant statue about the vertical axis to face the eye and returns 1 if it did. A
// facing_distance of 0 switches this off.
int statue_face_eye(Statue* s, const float eye[3], float bias, float scale) {
    if (s->facing_distance == 0) return 0;
    float d[3] = {eye[0] - s->x, eye[1] - s->y, eye[2] - s->z};
    const float far = s->facing_distance - bias;
    // With facing_distance 50, bias 10 and scale 1, the statue turns once the eye is more than 40
    // units away.
    if (!(far * far < scale * scale * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]))) return 0;
    const float l = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    if (!(l > 0)) return 0;  // the eye straight above: keep the last turn
    // Height is left out so that the statue stays upright. An eye along +x gives forward (1, 0, 0)
    // and right (0, 0, -1); these become the matrix's columns.
    const float right[3] = {d[2] / l, 0, -d[0] / l}, forward[3] = {d[0] / l, 0, d[2] / l};
    for (int r = 0; r < 3; r++) {
        s->orientation[r][0] = right[r];
        s->orientation[r][1] = r == 1 ? 1.0f : 0.0f;
        s->orientation[r][2] = forward[r];
    }
    return 1;
}

void statue_draw_one(Statue* s, const float eye[3], int pass) {
    // Leaves before glPushMatrix, so the matrix stack stays balanced.
    if (statue_culled(*s, eye, g_render.model_detail)) return;
    glPushMatrix();
    glTranslatef(s->x, s->y, s->z);
    // Must come before the matrices are built, since it rewrites s->orientation in place; the turn
    // is kept for later frames.
    statue_face_eye(s, eye, g_render.lod_bias, g_render.lod_scale);
    const float (*o)[3] = s->orientation;
    // OpenGL reads matrices column by column, so the row-wise orientation is transposed here,
    // while rotation below keeps the row order.
    const GLfloat m[16] = {o[0][0], o[1][0], o[2][0], 0, o[0][1], o[1][1], o[2][1], 0,
                           o[0][2], o[1][2], o[2][2], 0, 0,       0,       0,       1};
    glMultMatrixf(m);
    glColor4f(1, 1, 1, 1);
    const float position[3] = {s->x, s->y, s->z};
    const float rotation[9] = {o[0][0], o[0][1], o[0][2], o[1][0], o[1][1], o[1][2], o[2][0], o[2][1], o[2][2]};
    if (pass == 0)
        model_draw_simple(s->model, eye, position, rotation);
    else
        model_draw_envmap_simple(s->model, eye, position, rotation);
    glPopMatrix();
}

// Returns how many times pass 0 changed the base texture; the maps on the other units are not
// counted.
int32_t statue_draw_all(const float eye[3]) {
    const int32_t n = g_objects.statues.count;
    if (n <= 0) return 0;
    const bool shaders = extra_units();
    int32_t binds = 0;
    // Texture bindings, the texture environment and the current shader are not covered by these
    // bits.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    if (shaders) shader_use(kShaderLit);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Pass 0: lit, binding only what changes from one statue to the next.
    uint32_t bound = 0, bound_normal = 0, bound_specular = 0;
    for (int32_t i = 0; i < n; i++) {
        Statue* s = track_statue(i);
        if (!s->model || !s->texture) continue;
        // Statues without a texture are skipped above, so bound = 0 never matches and the first
        // one drawn does bind.
        if (s->texture != bound) {
            glBindTexture(GL_TEXTURE_2D, s->texture);
            bound = s->texture;
            binds++;
            g_render_counters.texture_changes++;
        }
        if (shaders) {
            if (s->normal_map != bound_normal) bind_unit(GL_TEXTURE1_ARB, bound_normal = s->normal_map);
            if (s->specular_map != bound_specular) bind_unit(GL_TEXTURE2_ARB, bound_specular = s->specular_map);
            // A specular map decides first, then a normal map; a statue with neither gets the
            // plain lit shader.
            shader_use(s->specular_map ? kShaderNormSpecLit : s->normal_map ? kShaderNormLit : kShaderLit);
        }
        statue_draw_one(s, eye, 0);
    }

    // Pass 1: the reflective parts added over the sky's reflection texture.
    if (shaders) {
        bind_unit(GL_TEXTURE1_ARB, 0);
        bind_unit(GL_TEXTURE2_ARB, 0);
        shader_use(kShaderEnv);
    }
    // Unit 1 was just emptied, so the record must say so too. Otherwise a statue with the same
    // normal map as the last one in pass 0 would be drawn without it.
    bound_normal = 0;
    glDisable(GL_LIGHTING);
    // Source and destination are summed, so black parts of the reflection leave the picture as it
    // is.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, g_race.sky_env_texture);
    for (int32_t i = 0; i < n; i++) {
        Statue* s = track_statue(i);
        if (!s->model || !s->texture || !model_has_envmap(s->model)) continue;
        if (shaders) {
            if (s->normal_map != bound_normal) bind_unit(GL_TEXTURE1_ARB, bound_normal = s->normal_map);
            shader_use(s->normal_map ? kShaderNormEnv : kShaderEnv);
        }
        statue_draw_one(s, eye, 1);
    }
    // glPopAttrib does not restore the shader, so it is set back by hand for whatever is drawn
    // next.
    if (shaders) {
        bind_unit(GL_TEXTURE1_ARB, 0);
        shader_use(kShaderFixed);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopAttrib();
    return binds;
}
