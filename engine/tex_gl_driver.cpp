// The texture driver over OpenGL: wrap and filters, border colour, levels
// (compressed where asked and the driver can), replacement and deletion.
#include "engine/gl_setup.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"

namespace {

// Clamp to the edge where asked; a driver without it keeps plain clamping.
// false when clamping to the edge failed.
bool set_wrap(GLenum axis, bool repeat) {
    if (repeat) {
        glTexParameteri(GL_TEXTURE_2D, axis, GL_REPEAT);
        return true;
    }
    // Earlier errors must not count as this call's (bounded: a lost context keeps answering).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    glTexParameteri(GL_TEXTURE_2D, axis, GL_CLAMP_TO_EDGE);
    if (glGetError() == GL_NO_ERROR) return true;
    glTexParameteri(GL_TEXTURE_2D, axis, GL_CLAMP);
    return false;
}

uint32_t gl_create(int32_t, int flags, const float border[4]) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (!texture) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool edge = set_wrap(GL_TEXTURE_WRAP_S, flags & kTexRepeatS);
    edge = set_wrap(GL_TEXTURE_WRAP_T, flags & kTexRepeatT) && edge;
    const bool mipmapped = !(flags & kTexSingleLevel);
    GLint min_filter = edge ? (mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                            : (mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    return texture;
}

uint64_t gl_level(uint32_t, int level, const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int flags) {
    const GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
    const bool compress = (flags & kTexCompress) && g_gl_caps.major > 1;
    const GLint internal = compress ? (channels == 4 ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB) : GLint(format);
    glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (compress) {
        // The driver may have kept it uncompressed after all.
        GLint compressed = 0, size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_ARB, &compressed);
        if (compressed) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &size);
            if (size > 0) return uint64_t(size);
        }
    }
    return uint64_t(w) * uint64_t(h) * uint64_t(channels);
}

void gl_finish(uint32_t) { glBindTexture(GL_TEXTURE_2D, 0); }

void gl_replace_level(uint32_t texture, int level, const uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void gl_destroy(uint32_t texture) {
    GLuint t = texture;
    glDeleteTextures(1, &t);
}

const TexDriver kGl = {gl_create, gl_level, gl_finish, gl_replace_level, gl_destroy};

}  // namespace

const TexDriver* tex_driver_gl() { return &kGl; }
