// Drawing models with OpenGL: the level of detail by distance, each part's
// material, skinning (in the shader programs when they are in use, else
// here), the reflection pass, and the three ways of sending triangles
// (display list, vertex arrays, immediate mode).
#include "engine/model_draw.h"

#include "engine/gl_setup.h"
#include "engine/model.h"
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "engine/shader.h"

#include <algorithm>
#include <cstring>

ModelStats g_model_stats;

namespace {

// The track's ambient light that self-lit parts give back; GL's own defaults
// until a track sets it.
float g_global_ambient[4] = {0.2f, 0.2f, 0.2f, 1};
float g_light_ambient[4] = {0, 0, 0, 1};

// The extra vertex inputs of the shader programs go through texture units 1-3.
bool extra_units() { return g_render.shaders_in_use && g_glf.glClientActiveTextureARB && g_glf.glMultiTexCoord4fvARB; }

void set_material(const ModelPart* p) {
    if (p->material != kModelSelfLit) {
        const GLfloat specular[4] = {p->colour[0], p->colour[1], p->colour[2], 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        // GL takes exponents of 0..128 only; a file may ask for more.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(p->material, 0.125f, 128.0f));
        return;
    }
    // Self-lit: lit by its own colour through light 0's ambient term alone.
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_AMBIENT, p->colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1);
}

void restore_after_self_lit() {
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, g_global_ambient);
    glLightfv(GL_LIGHT0, GL_AMBIENT, g_light_ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

void client_unit(int unit) { g_glf.glClientActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit)); }

// One part by its display list, compiling it on first use where a list may
// stand for the part; else immediate mode or vertex arrays.
void send(ModelPart* p) {
    // Without the programs a weighted or reflecting part is worked on here at
    // every draw: a list made while they were in use does not stand for it.
    const bool listed = p->list_allowed || g_render.shaders_in_use;
    if (p->display_list && listed) {
        glCallList(p->display_list);
        return;
    }
    if (listed && !p->display_list) {
        // The shaders skin from the file's pose: a part posed here before starts over from it.
        if (p->weights) {
            const size_t n = size_t(p->vertex_count) * 3;
            std::memcpy(p->positions, p->positions + n, sizeof(float) * n);
            std::memcpy(p->normals, p->normals + n, sizeof(float) * n);
            std::memcpy(p->tangents, p->tangents + n, sizeof(float) * n);
        }
        GLuint list = glGenLists(1);
        if (list) {
            glNewList(list, GL_COMPILE);
            model_draw_arrays(p);
            glEndList();
            p->display_list = list;
            glCallList(list);
            return;
        }
    }
    if (g_render.vertex_arrays_off)
        model_draw_immediate(p);
    else
        model_draw_arrays(p);
}

void count(const ModelPart* p) {
    g_model_stats.triangles += p->triangle_count;
    g_model_stats.vertices += p->vertex_count;
    g_render_counters.model_polygons += p->triangle_count;
}

// Skinning on the processor: only without the shader programs, and only for
// parts rigged to exactly the bones given.
void skin(ModelPart* p, const ModelBones* bones) {
    if (p->weights && bones && bones->count > 0 && !g_render.shaders_in_use && bones->count == p->bone_count)
        model_skin_cpu(p, *bones);
}

void bone_uniforms(const ModelBones* bones) {
    if (bones && bones->count > 0)
        shader_set_bones(bones->count, bones->centres, bones->translations, bones->rotations);
    else
        shader_set_bones(0, nullptr, nullptr, nullptr);
}

ModelPart* level_for(ModelPart* model, const float eye[3], const float position[3]) {
    return const_cast<ModelPart*>(model_choose_lod(model, eye, position, g_render.lod_scale, g_render.lod_bias));
}

}  // namespace

void model_set_ambient(const float global_ambient[3], const float light_ambient[3]) {
    for (int i = 0; i < 3; i++) {
        g_global_ambient[i] = global_ambient[i];
        g_light_ambient[i] = light_ambient[i];
    }
}

void model_draw(ModelPart* model, const float eye[3], const float position[3], const float rotation[9],
                const ModelBones* bones) {
    (void)rotation;
    if (!model) return;
    ModelPart* level = level_for(model, eye, position);
    bone_uniforms(bones);
    // Every part but the reflections (they have a pass of their own): a lit
    // part after a reflection is still drawn.
    for (ModelPart* p = level; p; p = p->next) {
        if (p->material == kModelEnvMapped) continue;
        set_material(p);
        skin(p, bones);
        count(p);
        send(p);
        if (p->material == kModelSelfLit) restore_after_self_lit();
    }
}

void model_draw_simple(ModelPart* model, const float eye[3], const float position[3], const float rotation[9]) {
    model_draw(model, eye, position, rotation, nullptr);
}

void model_draw_envmap(ModelPart* model, const float eye[3], const float position[3], const float rotation[9],
                       const ModelBones* bones) {
    if (!model) return;
    ModelPart* level = level_for(model, eye, position);
    bone_uniforms(bones);
    for (ModelPart* p = level; p; p = p->next) {
        if (p->material != kModelEnvMapped) continue;
        skin(p, bones);
        // Without the programs the reflection's coordinates come from here,
        // from the positions as drawn.
        if (!g_render.shaders_in_use) model_envmap_coords(p, eye, position, rotation);
        const float s = p->colour[3];
        glColor4f(s * p->colour[0], s * p->colour[1], s * p->colour[2], 1);
        count(p);
        send(p);
    }
}

void model_draw_envmap_simple(ModelPart* model, const float eye[3], const float position[3],
                              const float rotation[9]) {
    model_draw_envmap(model, eye, position, rotation, nullptr);
}

int model_has_envmap(const ModelPart* model) { return g_render.reflections && model && model->envmap ? 1 : 0; }

void model_draw_arrays(const ModelPart* p) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, p->positions);
    glNormalPointer(GL_FLOAT, 0, p->normals);
    glTexCoordPointer(2, GL_FLOAT, 0, p->texcoords);
    const bool extra = extra_units();
    if (extra) {
        client_unit(1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, 0, p->tangents);
        if (p->weights) {
            client_unit(2);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(4, GL_FLOAT, 0, p->weights);
            client_unit(3);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(4, GL_INT, 0, p->bones);
        }
    }
    glDrawElements(GL_TRIANGLES, GLsizei(p->triangle_count) * 3, GL_UNSIGNED_INT, p->triangles);
    if (extra) {
        for (int unit : {3, 2, 1}) {
            client_unit(unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        client_unit(0);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void model_draw_immediate(const ModelPart* p) {
    const bool extra = extra_units();
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < p->triangle_count * 3; i++) {
        const int32_t v = p->triangles[i];
        if (extra) {
            g_glf.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, p->tangents + 3 * v);
            if (p->weights) {
                g_glf.glMultiTexCoord4fvARB(GL_TEXTURE2_ARB, p->weights + 4 * v);
                const int32_t* b = p->bones + 4 * v;
                g_glf.glMultiTexCoord4fARB(GL_TEXTURE3_ARB, float(b[0]), float(b[1]), float(b[2]), float(b[3]));
            }
        }
        glNormal3fv(p->normals + 3 * v);
        glTexCoord2fv(p->texcoords + 2 * v);
        glVertex3fv(p->positions + 3 * v);
    }
    glEnd();
}

void model_draw_part(ModelPart* part) {
    if (!part) return;
    count(part);
    send(part);
}

void model_draw_wire(const ModelPart* part) {
    if (!part) return;
    for (int32_t t = 0; t < part->triangle_count; t++) {
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 3; k++) glVertex3fv(part->positions + 3 * part->triangles[3 * t + k]);
        glEnd();
    }
}

void model_release_gl(ModelPart* part) {
    if (part->display_list) glDeleteLists(part->display_list, 1);
    part->display_list = 0;
}
