// Textures on the real driver: what the upload leaves in GL, read back.
#include "gl_fixture.h"

#include "engine/image.h"
#include "engine/vfs_index.h"

#include "support/temp_dir.h"

#include <cstdlib>

#include <vector>

namespace {

// Uploads textures through the engine and asks the driver what it now holds: sizes, pixels,
// filters, wraps and storage. The small readers work on whichever texture is bound to
// GL_TEXTURE_2D, so each test binds its texture before using them. The engine's count of texture
// bytes is a running total, so tests take it before the upload and compare the difference. The
// last test changes the global capability flags and fetches the entry points again, to show that
// the flags decide which pointers are set.
struct GlTextures : GlFixture {
    GLint param(GLenum name) {
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        return v;
    }
    GLint level_param(int level, GLenum name) {
        GLint v = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &v);
        return v;
    }
    // The size comes from the driver, so a level that does not exist has width 0 and gives an
    // empty vector.
    std::vector<uint8_t> level_pixels(int level, int channels) {
        std::vector<uint8_t> px(size_t(level_param(level, GL_TEXTURE_WIDTH)) * size_t(level_param(level, GL_TEXTURE_HEIGHT)) *
                                size_t(channels));
        glGetTexImage(GL_TEXTURE_2D, level, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};

TEST_F(GlTextures, UploadReadsBackLevelByLevelWithItsWrapAndBorder) {
    // 100 x 50 RGB, pixel (x, y) = (x, y, 9) with red edges, through the power-of-two path.
    const int w = 100, h = 50;
    // Room for the whole chain, since img_mips writes the smaller levels behind level 0: 5000 +
    // 1250 + 300 + 72 + 18 + 3 + 1 = 6644 pixels.
    std::vector<uint8_t> src(img_mip_chain_pixels(w, h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &src[(size_t(y) * w + size_t(x)) * 3];
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            p[0] = edge ? 255 : uint8_t(x), p[1] = edge ? 0 : uint8_t(y), p[2] = edge ? 0 : 9;
        }
    img_mips(src.data(), w, h, 3, 0);
    const uint64_t before = tex_memory_bytes();
    const uint32_t t = tex_upload_any(src.data(), w, h, 3, 0, kTexRepeatT);
    ASSERT_NE(t, 0u);
    ASSERT_EQ(glIsTexture(t), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, t);
    // Each side goes up to the next power of two: 100 to 128 and 50 to 64. Level 7 is the last
    // one, 128 >> 7 = 1, with the height held at 1.
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 128);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 64);
    EXPECT_EQ(level_param(7, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(level_param(7, GL_TEXTURE_HEIGHT), 1);
    // All eight levels count, at 3 bytes a pixel: 10923 x 3 = 32769 bytes.
    EXPECT_EQ(tex_memory_bytes() - before, img_mip_chain_pixels(128, 64) * 3);

    // A row is 128 x 3 = 384 bytes, a multiple of 4, so GL's default pack alignment adds no
    // padding between rows.
    std::vector<uint8_t> level0 = level_pixels(0, 3);
    for (auto [x, y] : {std::pair{1, 1}, {127, 63}, {64, 32}, {70, 10}}) {
        const uint8_t* got = &level0[(size_t(y) * 128 + size_t(x)) * 3];
        // The enlarged image repeats source pixels without blending, with positions rounded down:
        // (70, 10) comes from (54, 7), and (127, 63) from the red corner (99, 49).
        const uint8_t* want = &src[(size_t(y * h / 64) * w + size_t(x * w / 128)) * 3];
        EXPECT_EQ(got[0], want[0]) << x << "," << y;
        EXPECT_EQ(got[1], want[1]) << x << "," << y;
    }
    EXPECT_EQ(param(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // Starts at -1, which no check below accepts, so a query that writes nothing cannot pass.
    float border[4] = {-1, -1, -1, -1};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 1);
    EXPECT_FLOAT_EQ(border[1], 0);
    EXPECT_FLOAT_EQ(border[3], 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // One level only: no mip levels, a plain linear filter.
    const uint32_t single = tex_upload_single(src.data(), 64, 32, 3);
    glBindTexture(GL_TEXTURE_2D, single);
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // A width of 0 means the level was never defined. The pixels are only filler here; src is
    // larger than the 64 x 32 x 3 bytes needed.
    EXPECT_EQ(level_param(1, GL_TEXTURE_WIDTH), 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    tex_delete(t);
    EXPECT_EQ(glIsTexture(t), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTextures, CompressedUploadsCountTheDriversSize) {
    std::vector<uint8_t> src(img_mip_chain_pixels(64, 64) * 4, 0);
    for (size_t i = 0; i < src.size(); i += 4) src[i] = uint8_t(i), src[i + 3] = 255;
    img_mips(src.data(), 64, 64, 4, 0);
    const uint64_t before = tex_memory_bytes();
    const uint32_t t = tex_upload(src.data(), 64, 64, 4, kTexCompress);
    ASSERT_NE(t, 0u);
    glBindTexture(GL_TEXTURE_2D, t);
    uint64_t want = 0;
    // The driver may keep the texture uncompressed. The expected size is then 4 bytes a pixel,
    // 5461 x 4 = 21844 over the seven levels; otherwise it is the sum of the sizes the driver
    // reports.
    const bool compressed = level_param(0, GL_TEXTURE_COMPRESSED) != 0;
    for (int level = 0; level <= 6; level++) {
        int side = 64 >> level;
        want += compressed ? uint64_t(level_param(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE)) : uint64_t(side * side * 4);
    }
    EXPECT_EQ(tex_memory_bytes() - before, want) << (compressed ? "compressed" : "kept plain");
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(GlTextures, AnAnimationReplacesEveryLevelInTheDriver) {
    TempDir data;
    // The variable is set before the reset, so that file lookups after it start from the temporary
    // directory.
    setenv("QV_HOME", data.path().c_str(), 1);
    vfs_reset_for_tests();
    // Two RGBA 4 x 2 images of one colour each: red, then blue.
    auto z7 = [](uint8_t r, uint8_t g, uint8_t b) {
        // The header "Z7 4 2\n" is 7 bytes long, so bytes 7 to 10 are the first pixel's residuals.
        // The other 28 stay 0, which repeats the predicted colour over all 8 pixels.
        std::string s = "Z7 4 2\n" + std::string(32, '\0');
        s[7] = char(r), s[8] = char(g), s[9] = char(b), s[10] = char(255);
        return s;
    };
    data.write("flag.seq", "ANIM1\n2 2 4 1\n0 1\n" + z7(255, 0, 0) + z7(0, 0, 255));
    const uint32_t t = tex_load("@flag.seq");
    ASSERT_NE(t, 0u);
    tex_anim_step(5);
    glBindTexture(GL_TEXTURE_2D, t);
    // A 4 x 2 image has the levels 4 x 2, 2 x 1 and 1 x 1. If a step replaced level 0 alone, the
    // smaller ones would still be red.
    for (int level = 0; level < 3; level++) {
        std::vector<uint8_t> px = level_pixels(level, 4);
        ASSERT_FALSE(px.empty()) << level;
        EXPECT_EQ(px[0], 0) << level;
        EXPECT_EQ(px[2], 255) << level;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

TEST_F(GlTextures, EntryPointsOfMissingExtensionsAreNull) {
    ASSERT_TRUE(g_gl_caps.multitexture);
    EXPECT_NE(g_glf.glActiveTextureARB, nullptr);
    EXPECT_NE(g_glf.glGenFramebuffersEXT, nullptr);
    // The loader answers for any name; the flags decide.
    g_gl_caps.multitexture = 0;
    g_gl_caps.framebuffer_object = 0;
    // The pointers were already filled, so this second fetch has to clear those whose flag is now
    // 0. The shader flags are untouched, and their pointers stay.
    gl_fetch_entry_points();
    EXPECT_EQ(g_glf.glActiveTextureARB, nullptr);
    EXPECT_EQ(g_glf.glMultiTexCoord4fvARB, nullptr);
    EXPECT_EQ(g_glf.glGenFramebuffersEXT, nullptr);
    EXPECT_EQ(g_glf.glGenerateMipmapEXT, nullptr);
    EXPECT_NE(g_glf.glCreateShaderObjectARB, nullptr);
}

}  // namespace
