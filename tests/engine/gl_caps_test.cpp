// The driver's strings read into GlCaps, and program switching, without GL.
#include "engine/gl_setup.h"
#include "engine/render_counters.h"
#include "engine/shader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds made-up driver strings into the capability record and switches shader slots, so that both
// can be checked with no GL context. The strings become a version and one flag per extension, and
// shader_init depends on those flags. The record g_gl_caps is a global that the tests write to
// directly, so the fixture resets it before and after each of its tests. The test of the shader
// sources reads only text and does without the fixture.
struct GlCapsTest : ::testing::Test {
    void SetUp() override { gl_caps_reset_for_tests(); }
    void TearDown() override { gl_caps_reset_for_tests(); }
};

TEST_F(GlCapsTest, ExtensionsCountOnlyAsWholeWords) {
    struct Case {
        const char* list;
        int present;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", 1},
        {"GL_A GL_ARB_multitexture GL_B", 1},
        {"GL_X GL_ARB_multitexture", 1},
        {"GL_ARB_multitexture_foo", 0},
        {"GL_ARB_multitexture_foo GL_XGL_ARB_multitexture", 0},
        {"XGL_ARB_multitexture", 0},
        {"GL_ARB_multitexture_foo GL_ARB_multitexture", 1},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gl_extension_present(c.list, "GL_ARB_multitexture"), c.present) << (c.list ? c.list : "NULL");
    // A very long list is searched whole.
    std::string huge(20000, 'x');
    // The name starts after 20001 other bytes, so a search through a shorter fixed-size copy of
    // the list would miss it.
    huge += " GL_ARB_vertex_shader";
    EXPECT_EQ(gl_extension_present(huge.c_str(), "GL_ARB_vertex_shader"), 1);
}

TEST_F(GlCapsTest, StringsVersionAndFlags) {
    GlCaps& c = g_gl_caps;
    // From "2.1.2 NVIDIA" only 2 and 1 are kept. GL_ARB_vertex_shader_x is a longer word, so
    // vertex_shader stays 0.
    gl_caps_from_strings(&c, "Mesa", "llvmpipe", "2.1.2 NVIDIA",
                         "GL_ARB_multitexture GL_EXT_framebuffer_object GL_ARB_fragment_shader "
                         "GL_ARB_vertex_shader_x GL_SGIS_generate_mipmap GL_ARB_shader_objects");
    EXPECT_EQ(c.major, 2);
    EXPECT_EQ(c.minor, 1);
    EXPECT_STREQ(c.vendor, "Mesa");
    EXPECT_EQ(c.multitexture, 1);
    EXPECT_EQ(c.framebuffer_object, 1);
    EXPECT_EQ(c.fragment_shader, 1);
    EXPECT_EQ(c.vertex_shader, 0);
    EXPECT_EQ(c.generate_mipmap, 1);
    EXPECT_EQ(c.shader_objects, 1);

    // A driver that gives nothing: "NULL" strings, version 0.0, no flags.
    gl_caps_from_strings(&c, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(c.renderer, "NULL");
    EXPECT_STREQ(c.extensions, "NULL");
    EXPECT_EQ(c.major, 0);
    EXPECT_EQ(c.multitexture + c.framebuffer_object + c.fragment_shader + c.vertex_shader, 0);
    gl_caps_from_strings(&c, "", "", "OpenGL ES", "");
    EXPECT_EQ(c.major, 0);
    EXPECT_EQ(c.minor, 0);
}

TEST_F(GlCapsTest, ShaderUseCountsRealSwitchesOnly) {
    // The fixture does not reset these counters, and the check for 2 below is an absolute count.
    g_render_counters = RenderCounters();
    shader_use(3);
    shader_use(3);
    EXPECT_EQ(g_gl_caps.current_slot, 3);
    EXPECT_EQ(g_gl_caps.switches, 1);
    // Slots outside the range are ignored: the slot stays 3 and the count stays 1, until the
    // switch to 0 makes it 2.
    for (int slot : {9, 8, -1}) shader_use(slot);
    EXPECT_EQ(g_gl_caps.current_slot, 3);
    EXPECT_EQ(g_gl_caps.switches, 1);
    shader_use(0);
    EXPECT_EQ(g_gl_caps.switches, 2);
    EXPECT_EQ(g_render_counters.shader_changes, 2) << "the overlay's shader changes";
    EXPECT_EQ(shader_get_program(3), 0u);
    EXPECT_EQ(shader_get_program(9), 0u);
}

TEST_F(GlCapsTest, NoVertexShadersNoPrograms) {
    // Only the vertex shader extension is absent, so it alone makes shader_init fail.
    gl_caps_from_strings(&g_gl_caps, "x", "y", "2.0", "GL_ARB_fragment_shader GL_ARB_shader_objects GL_ARB_multitexture");
    EXPECT_EQ(shader_init(), 0);
    for (int slot = 0; slot < kShaderSlots; slot++) EXPECT_EQ(shader_get_program(slot), 0u);
    // Bones and the sky matrix without programs change nothing.
    const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The slot becomes current even though it has no program.
    shader_use(1);
    shader_set_bones(1, m, m, m);
    shader_set_envmat(m);
    EXPECT_EQ(g_gl_caps.current_slot, 1);
}

TEST(ShaderSources, EveryStageBeginsWithTheBoneCount) {
    for (int slot = 1; slot < kShaderSlots; slot++) {
        // rfind from position 0 can match only at the start, so a result of 0 means "begins with".
        EXPECT_EQ(std::string(shader_vertex_source(slot)).rfind("#define MAX_BONE 10\n", 0), 0u) << slot;
        EXPECT_EQ(std::string(shader_fragment_source(slot)).rfind("#define MAX_BONE 10\n", 0), 0u) << slot;
    }
    EXPECT_EQ(shader_vertex_source(0), nullptr);
    EXPECT_EQ(shader_fragment_source(8), nullptr);
}

}  // namespace
