// The terrain's level-of-detail mesh drawn with OpenGL: each fan textured
// from its ground page, with vertex arrays unless they are switched off.
#include "world/terrain_draw.h"

#include "engine/gl_setup.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "world/terrain_lod.h"
#include "world/terrain_pages.h"

#include <GL/gl.h>

namespace {

// What draw_fan carries from one fan to the next during a terrain_draw. vertices holds a single
// fan, its centre and up to nine rim points, and is overwritten by the next.
struct GlFans {
    uint32_t bound_texture = 0;
    int bound_level = -1;
    bool arrays = false;
    bool normal_maps = false;  // lit by the "terrain" program from normal and specular pages
    float vertices[10][5];  // x, y, z, s, t
};

// The page of a fan: its index among the far pages, or its place in its
// level's near window.
struct FanPage {
    const uint32_t* colour;
    const uint32_t* normal;
    const uint32_t* specular;
};

FanPage fan_page(const TerrainRecord* t, const TerrainFan& f) {
    if (f.level >= kFarPageLevel) {
        // Far pages are 128 samples wide and stored row by row, 2^(k-6) to a row. With k = 8, a
        // page starting at x 256, z 128 is 1 * 4 + 2 = 6.
        int i = (f.page_z0 >> 7) * (1 << (t->k - 6)) + (f.page_x0 >> 7);
        return FanPage{&t->far_pages[i], &t->far_normal_pages[i], &t->far_spec_pages[i]};
    }
    // Page number less the window's origin, kept within 0..3: a page at x 160 with span 32 is
    // number 5, and with origin 3 it sits in column 2. The arrays are indexed by row (z) first.
    int q = (f.page_x0 / f.page_span - terrain_near_origin(t, f.level, t->near_cell_x)) & 3;
    int r = (f.page_z0 / f.page_span - terrain_near_origin(t, f.level, t->near_cell_z)) & 3;
    return FanPage{&t->near_pages[f.level][r][q], &t->near_normal_pages[f.level][r][q],
                   &t->near_spec_pages[f.level][r][q]};
}

// Leaves unit 0 active, since the colour pages are bound with a plain glBindTexture. Needs the
// multitexture entry point, which terrain_draw checks before setting normal_maps.
void bind_unit(int unit, uint32_t texture) {
    g_glf.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
}

void draw_fan(void* context, const TerrainRecord* t, const TerrainFan& f) {
    GlFans* g = static_cast<GlFans*>(context);
    FanPage page = fan_page(t, f);
    // Neighbouring fans often share a page, so binding is skipped when nothing changed. The
    // starting level of -1 forces a bind for the first fan, even if its texture id is 0.
    if (*page.colour != g->bound_texture || f.level != g->bound_level) {
        glBindTexture(GL_TEXTURE_2D, *page.colour);
        g->bound_texture = *page.colour;
        g->bound_level = f.level;
        if (g->normal_maps) {
            bind_unit(1, *page.normal);
            bind_unit(2, *page.specular);
        }
    }
    // Texture coordinates run from 0 to 1 across the page: sample 160 on a page starting at 128
    // with span 64 gets 0.5.
    float inv = 1.0f / float(f.page_span);
    auto put = [&](int i, int x, int z) {
        float* v = g->vertices[i];
        v[0] = float(x) * t->cell_size;
        v[1] = t->heights[int64_t(z) * t->n + x];
        v[2] = float(z) * t->cell_size;
        v[3] = float(x - f.page_x0) * inv;
        v[4] = float(z - f.page_z0) * inv;
    };
    // The centre must come first, as a triangle fan joins its first vertex to each following pair.
    put(0, f.cx, f.cz);
    for (int i = 0; i < f.rim_count; i++) put(i + 1, f.rim_x[i], f.rim_z[i]);
    int count = f.rim_count + 1;
    if (g->arrays) {
        // OpenGL has read client arrays by the time this returns, so the next fan may refill the
        // same buffer.
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        return;
    }
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < count; i++) {
        // The coordinate goes before its vertex, because glVertex takes whatever coordinate is
        // current.
        glTexCoord2fv(g->vertices[i] + 3);
        glVertex3fv(g->vertices[i]);
    }
    glEnd();
}

}  // namespace

void terrain_set_view(TerrainRecord* t, const float eye[3], const float forward[3]) {
    for (int i = 0; i < 3; i++) {
        t->camera_pos[i] = eye[i];
        t->view_dir[i] = forward[i];
    }
}

void terrain_draw(TerrainRecord* t) {
    if (!t->heights) return;
    t->rim_vertices = 0;
    // One bit per axis, set when the view does not point to its negative side: (0.5, -0.2, 0.8)
    // gives 1 + 4 = 5.
    t->view_octant = (t->view_dir[0] >= 0 ? 1 : 0) | (t->view_dir[1] >= 0 ? 2 : 0) | (t->view_dir[2] >= 0 ? 4 : 0);
    // Being static, it keeps the last draw's values, so the tracking fields are reset here. The
    // binding has to be forgotten anyway, as the end of the draw unbinds the texture.
    static GlFans g;
    g.bound_texture = 0;
    g.bound_level = -1;
    g.arrays = !g_render.vertex_arrays_off;
    if (g.arrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The pointers are set once for the whole walk, which works because draw_fan refills this
        // same array. The stride is five floats, with s and t after the position.
        glVertexPointer(3, GL_FLOAT, sizeof g.vertices[0], g.vertices[0]);
        glTexCoordPointer(2, GL_FLOAT, sizeof g.vertices[0], g.vertices[0] + 3);
    }
    terrain_lod_refine(t);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    // Falls back to colour pages alone unless the track uses normal maps, multitexturing is
    // available and the terrain program exists.
    g.normal_maps = t->ground_normal_maps && g_glf.glActiveTextureARB && g_gl_caps.programs[kShaderTerrain];
    if (g.normal_maps) {
        shader_use(kShaderTerrain);
        for (int unit = 1; unit <= 2; unit++) {
            g_glf.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glEnable(GL_TEXTURE_2D);
        }
        // Unit 0 must be active again before the walk, or the colour pages would be bound to unit
        // 2.
        g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    terrain_lod_walk(t, TerrainFanSink{draw_fan, &g});
    // Undoes the shader and the two extra units, so later fixed-function drawing does not pick up
    // the ground's normal and specular pages.
    if (g.normal_maps) {
        shader_use(kShaderFixed);
        for (int unit = 1; unit <= 2; unit++) {
            g_glf.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (g.arrays) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    terrain_count_draw(t);
}
