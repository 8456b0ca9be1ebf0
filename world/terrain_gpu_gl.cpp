// The terrain's textures on the graphics card through OpenGL.
#include "world/terrain_gpu.h"

#include "engine/texture.h"
#include "world/terrain_page_gl.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Returns 0 if no id can be had. Apart from the low-detail path, it leaves no texture bound on the
// active unit, so a caller must bind its own again.
uint32_t gl_texture_create(int width, int height, const uint8_t* rgb, TerrainTextureKind kind) {
    // Low-detail textures go through the texture manager, which counts their memory.
    if (kind == kTexLinearSingle) return tex_upload_single(rgb, width, height, 3);
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    // Pages and blocks never repeat; their edges must not take the other side's texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    bool mipmapped = kind == kTexMipmapsGiven || kind == kTexMipmapsDrawn;
    GLint min = kind == kTexNearest ? GL_NEAREST : (mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    // Magnification has no mipmap modes, so both mipmapped kinds use plain linear here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kind == kTexNearest ? GL_NEAREST : GL_LINEAR);
    // This pair brackets the upload of level 0: begin comes before it, and end gets the id while
    // the texture is still bound.
    if (kind == kTexMipmapsDrawn) terrain_gl_drawn_mipmaps_begin();
    // A null rgb reserves the storage and leaves its contents undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    if (kind == kTexMipmapsGiven) {
        const uint8_t* level = rgb;
        int w = width, h = height;
        // Runs down to and including 1 x 1, since a mipmapped texture lacking a level is
        // incomplete. For 8 x 2 the next level starts 48 bytes on and is 4 x 1, then come 2 x 1
        // and 1 x 1. A null pointer is not advanced, so the smaller levels are reserved without
        // contents too.
        for (int i = 1; w > 1 || h > 1; i++) {
            if (level) level += size_t(w) * h * 3;
            w = std::max(1, w >> 1);
            h = std::max(1, h >> 1);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, level);
        }
    }
    if (kind == kTexMipmapsDrawn) terrain_gl_drawn_mipmaps_end(id);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// Replaces texels from the level's corner in existing storage, so the level must already have been
// created at least this large.
void gl_texture_update(uint32_t texture, int level, int width, int height, const uint8_t* rgb) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// glDeleteTextures ignores 0, so an id that was never made does no harm.
void gl_texture_delete(uint32_t texture) {
    GLuint id = texture;
    glDeleteTextures(1, &id);
}

}  // namespace

TerrainGpu terrain_gpu_gl() {
    // Filled by position, so the order must match the fields of TerrainGpu. Building the table
    // makes no OpenGL call itself.
    return TerrainGpu{gl_texture_create,          gl_texture_update,          gl_texture_delete,
                      terrain_gl_framebuffer_create, terrain_gl_framebuffer_delete, terrain_gl_page_draw};
}
