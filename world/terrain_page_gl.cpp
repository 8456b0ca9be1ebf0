// Ground pages drawn by the graphics card. The page is the square -1 .. 1 of a
// frustum seen from the origin; its lower-left corner is the region's first
// tile, so texel row 0 is the region's lowest z, as in the software pages.
#include "world/terrain_page_gl.h"

#include "engine/gl_setup.h"
#include "engine/message_log.h"
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "engine/shader.h"
#include "platform/vorn_log.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

// Older ATI drivers lose large textured quads in a page; such decals are drawn in pieces.
int g_split_large_decals = -1;

void check_driver() {
    if (g_split_large_decals >= 0) return;
    const char* renderer = g_gl_caps.renderer;
    g_split_large_decals = renderer && std::strstr(renderer, "ATI Radeon X1270") ? 1 : 0;
    if (g_split_large_decals) vorn_log("Working around ATI Radeon X1270 bug\n");
}

struct PageFrame {
    double x0, z0, span;  // world rectangle of the page, feet
    // Page coordinates (-1 .. 1) of a world point.
    double px(double x) const { return -1.0 + 2.0 * (x - x0) / span; }
    double pz(double z) const { return -1.0 + 2.0 * (z - z0) / span; }
};

void draw_tiles(const TerrainRecord* t, const TerrainPageJob& job) {
    int side = 1 << t->k, n = job.tiles;
    uint32_t bound = 0;
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (int r = 0; r < n; r++) {
        int z = job.tile_z + r;
        if (z >= side) break;
        for (int q = 0; q < n; q++) {
            int x = job.tile_x + q;
            if (x >= side) break;
            uint32_t tex = t->tiles.types[t->tile_map[int64_t(z) * side + x]].texture;
            if (!tex) continue;
            if (tex != bound) glBindTexture(GL_TEXTURE_2D, tex), bound = tex;
            float x0 = -1.0f + 2.0f * float(q) / float(n), x1 = -1.0f + 2.0f * float(q + 1) / float(n);
            float y0 = -1.0f + 2.0f * float(r) / float(n), y1 = -1.0f + 2.0f * float(r + 1) / float(n);
            glBegin(GL_QUADS);
            glTexCoord2f(0.0625f, 0.0625f), glVertex3f(x0, y0, -1);
            glTexCoord2f(0.9375f, 0.0625f), glVertex3f(x1, y0, -1);
            glTexCoord2f(0.9375f, 0.9375f), glVertex3f(x1, y1, -1);
            glTexCoord2f(0.0625f, 0.9375f), glVertex3f(x0, y1, -1);
            glEnd();
        }
    }
}

// One decal quad, or its O x O pieces, with texture coordinates along its axes.
void decal_quad(const PageFrame& f, const Decal& d, int pieces) {
    double w = double(d.size1) * d.size2, l = d.size1;
    double ux = d.cosine, uz = -double(d.sine), vx = d.sine, vz = d.cosine;
    glBegin(GL_QUADS);
    for (int j = 0; j < pieces; j++)
        for (int i = 0; i < pieces; i++) {
            double u0 = double(i) / pieces, u1 = double(i + 1) / pieces, v0 = double(j) / pieces, v1 = double(j + 1) / pieces;
            const double corners[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            for (const auto& c : corners) {
                double x = d.x + (c[0] - 0.5) * w * ux + (c[1] - 0.5) * l * vx;
                double z = d.z + (c[0] - 0.5) * w * uz + (c[1] - 0.5) * l * vz;
                glTexCoord2d(c[0], c[1]);
                glVertex3d(f.px(x), f.pz(z), -1);
            }
        }
    glEnd();
}

int draw_decals(TerrainRecord* t, const PageFrame& f, int which) {
    if (t->decals.count <= 0) return 0;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    const DynArray* list = terrain_decal_grid_query(t, float(f.x0), float(f.z0), float(f.x0 + f.span), float(f.z0 + f.span));
    const int32_t* index = vorn_array_items<int32_t>(list);
    int drawn = 0;
    for (int32_t i = 0; i < list->count; i++) {
        const Decal& d = *static_cast<const Decal*>(vorn_array_at(&t->decals, index[i]));
        drawn++;
        uint32_t tex = which == 0 ? d.texture : (which == 1 ? d.normal_texture : d.specular_texture);
        if (!tex) continue;
        glBindTexture(GL_TEXTURE_2D, tex);
        int pieces = 1;
        if (g_split_large_decals == 1 && d.size1 > 256.0f)
            for (pieces = 2; d.size1 / float(pieces) > 256.0f && pieces < 65536;) pieces *= 2;
        decal_quad(f, d, pieces);
    }
    glDisable(GL_BLEND);
    return drawn;
}

// Where a page lies in its low-detail block's texture: texel centres hold the
// samples from 64 before the block's first one.
struct BlockCover {
    uint32_t texture;
    double s0, s1, t0, t1;  // texture coordinates at the page's corners
};

BlockCover block_cover(const TerrainRecord* t, const TerrainPageJob& job) {
    int x0 = 2 * job.tile_x, z0 = 2 * job.tile_z, x1 = 2 * (job.tile_x + job.tiles), z1 = 2 * (job.tile_z + job.tiles);
    int v = t->lowdetail_per_side;
    int bx = std::min(x0 / 384, v - 1), bz = std::min(z0 / 384, v - 1);
    double w = terrain_lowdetail_side(t, bx), h = terrain_lowdetail_side(t, bz);
    auto s = [&](int sample) { return (sample - 384.0 * bx + 64.5) / w; };
    auto tz = [&](int sample) { return (sample - 384.0 * bz + 64.5) / h; };
    return BlockCover{t->lowdetail_textures[bz * v + bx], s(x0), s(x1), tz(z0), tz(z1)};
}

void draw_block(const BlockCover& b) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glBegin(GL_QUADS);
    glTexCoord2d(b.s0, b.t0), glVertex3f(-1, -1, -1);
    glTexCoord2d(b.s1, b.t0), glVertex3f(1, -1, -1);
    glTexCoord2d(b.s1, b.t1), glVertex3f(1, 1, -1);
    glTexCoord2d(b.s0, b.t1), glVertex3f(-1, 1, -1);
    glEnd();
}

PageFrame page_frame(const TerrainRecord* t, const TerrainPageJob& job) {
    return PageFrame{double(job.tile_x) * t->tile_size, double(job.tile_z) * t->tile_size,
                     double(job.tiles) * t->tile_size};
}

// The colour page: tiles, decals and, without ground normal maps, twice the
// shading of the block. Returns the decals drawn.
int draw_colour_page(TerrainRecord* t, const TerrainPageJob& job) {
    // Regions past the terrain's edge (small terrains) stay black.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_tiles(t, job);
    int decals = draw_decals(t, page_frame(t, job), 0);
    BlockCover block = block_cover(t, job);
    if (!t->ground_normal_maps && block.texture) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        draw_block(block);
        glDisable(GL_BLEND);
    }
    return decals;
}

// The normal page: the block's ground normal image, then the decals' normal
// maps turned onto it by the "terrain_normals" program, the block on unit 1.
void draw_normal_page(TerrainRecord* t, const TerrainPageJob& job) {
    BlockCover block = block_cover(t, job);
    glDisable(GL_BLEND);
    draw_block(block);
    if (!g_glf.glActiveTextureARB || !g_gl_caps.programs[kShaderTerrainNormals]) return;
    g_glf.glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, block.texture);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Page corners -1 .. 1 onto the block's texture coordinates.
    glTranslated((block.s0 + block.s1) / 2, (block.t0 + block.t1) / 2, 0);
    glScaled((block.s1 - block.s0) / 2, (block.t1 - block.t0) / 2, 1);
    glMatrixMode(GL_MODELVIEW);
    g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
    shader_use(kShaderTerrainNormals);
    draw_decals(t, page_frame(t, job), 1);
    shader_use(kShaderFixed);
    g_glf.glActiveTextureARB(GL_TEXTURE1_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    g_glf.glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The specular page: no shine (0, 1, 1), then the decals' specular maps.
void draw_specular_page(TerrainRecord* t, const TerrainPageJob& job) {
    glClearColor(0, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_decals(t, page_frame(t, job), 2);
}

}  // namespace

namespace {

bool card_makes_mipmaps() { return g_glf.glGenerateMipmapEXT != nullptr; }
bool driver_makes_mipmaps() {
    return g_gl_caps.generate_mipmap || g_gl_caps.major > 1 || (g_gl_caps.major == 1 && g_gl_caps.minor >= 4);
}

// Binds the framebuffer object with the page as its colour; false (after the
// message, with nothing bound) when the card cannot draw into it.
bool bind_page_target(uint32_t framebuffer, uint32_t texture) {
    g_glf.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    g_glf.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    GLenum status = g_glf.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
    util_printf_message("Framebuffer error %x", unsigned(status));
    g_glf.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    g_glf.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return false;
}

// Directs the drawing at a page: into it through the framebuffer object, or
// at the frame to be copied. A page the card cannot draw into turns the
// terrain to the copy method for good.
void begin_target(TerrainRecord* t, uint32_t texture) {
    if (t->texture_method != 3) return;
    if (t->framebuffer && bind_page_target(t->framebuffer, texture)) return;
    terrain_gl_framebuffer_delete(t->framebuffer);
    t->framebuffer = 0;
    t->texture_method = 2;
}

void end_target(const TerrainRecord* t, uint32_t texture) {
    if (t->texture_method == 3) {
        g_glf.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        g_glf.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        if (g_render.ground_mipmaps && card_makes_mipmaps()) g_glf.glGenerateMipmapEXT(GL_TEXTURE_2D);
    } else {
        // The copy method: the lower-left corner of the frame becomes the page.
        int size = t->page_size;
        glBindTexture(GL_TEXTURE_2D, texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size, size);
        if (g_render.ground_mipmaps && !driver_makes_mipmaps() && card_makes_mipmaps())
            g_glf.glGenerateMipmapEXT(GL_TEXTURE_2D);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

void terrain_gl_drawn_mipmaps_begin() {
    // Copied pages regenerate their levels by themselves where the driver can.
    if (driver_makes_mipmaps()) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    else if (!card_makes_mipmaps()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void terrain_gl_drawn_mipmaps_end(uint32_t) {
    if (!driver_makes_mipmaps() && card_makes_mipmaps()) g_glf.glGenerateMipmapEXT(GL_TEXTURE_2D);
}

uint32_t terrain_gl_framebuffer_create() {
    if (!g_gl_caps.framebuffer_object || !g_glf.glGenFramebuffersEXT) return 0;
    GLuint id = 0;
    g_glf.glGenFramebuffersEXT(1, &id);
    return id;
}

void terrain_gl_framebuffer_delete(uint32_t framebuffer) {
    GLuint id = framebuffer;
    if (g_glf.glDeleteFramebuffersEXT) g_glf.glDeleteFramebuffersEXT(1, &id);
}

void terrain_gl_page_draw(TerrainRecord* t, const TerrainPageJob& job) {
    check_driver();
    int size = t->page_size;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 0.5, 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, size, size);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, size, size);
    glColor4f(1, 1, 1, 1);

    begin_target(t, job.texture);
    int decals = draw_colour_page(t, job);
    end_target(t, job.texture);
    t->page_work += job.tiles * job.tiles + decals;
    g_render_counters.decals += job.tiles * job.tiles + decals;
    if (t->ground_normal_maps && job.normal_texture) {
        begin_target(t, job.normal_texture);
        draw_normal_page(t, job);
        end_target(t, job.normal_texture);
    }
    if (t->ground_normal_maps && job.specular_texture) {
        begin_target(t, job.specular_texture);
        draw_specular_page(t, job);
        end_target(t, job.specular_texture);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glDepthMask(GL_TRUE);
}
