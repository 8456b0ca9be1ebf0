// The shader programs on the real driver (Mesa's software renderer under Xvfb).
#include "gl_fixture.h"

namespace {

struct GlShaders : GlFixture {
    GLuint white = 0;

    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(g_gl_caps.vertex_shader && g_gl_caps.fragment_shader && g_gl_caps.shader_objects)
            << g_gl_caps.extensions;
        const uint8_t px[4] = {255, 255, 255, 255};
        white = tex_upload_single(px, 1, 1, 4);
        ASSERT_NE(white, 0u);
    }

    // A red, diffusely lit scene seen from the front: light 0 along +z, no
    // ambient, no specular, no fog, the white texture on unit 0.
    void light_the_scene() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float dir[4] = {0, 0, 1, 0}, one[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
        const float red[4] = {1, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, dir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        glFogf(GL_FOG_DENSITY, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, white);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The left half of the view, facing the light, bound to bone 0 with full weight.
    void draw_left_half() {
        glBegin(GL_QUADS);
        for (const float* v : {kQuad[0], kQuad[1], kQuad[2], kQuad[3]}) {
            glNormal3f(0, 0, 1);
            glTexCoord2f(0.5f, 0.5f);
            g_glf.glMultiTexCoord4fARB(GL_TEXTURE2_ARB, 1, 0, 0, 0);
            g_glf.glMultiTexCoord4fARB(GL_TEXTURE3_ARB, 0, 0, 0, 0);
            glVertex3fv(v);
        }
        glEnd();
    }
    static constexpr float kQuad[4][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
};

TEST_F(GlShaders, AllSevenProgramsBuildAndSlotZeroIsCurrentAfter) {
    ASSERT_EQ(shader_init(), 1);
    for (int slot = 1; slot < kShaderSlots; slot++) {
        EXPECT_NE(shader_get_program(slot), 0u) << shader_slot_name(slot);
        GLint linked = 0;
        g_glf.glGetObjectParameterivARB(shader_get_program(slot), GL_OBJECT_LINK_STATUS_ARB, &linked);
        EXPECT_EQ(linked, 1) << shader_slot_name(slot);
    }
    EXPECT_EQ(g_gl_caps.current_slot, 0);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    shader_delete_all();
    for (int slot = 0; slot < kShaderSlots; slot++) EXPECT_EQ(shader_get_program(slot), 0u);
}

TEST_F(GlShaders, ABrokenProgramDeletesTheOthers) {
    ASSERT_EQ(shader_build_program(1, shader_vertex_source(1), shader_fragment_source(1), "lit"), 1);
    const uint32_t lit = shader_get_program(1);
    EXPECT_EQ(shader_build_program(2, shader_vertex_source(2), "void main() { not glsl }", "broken"), 0);
    EXPECT_EQ(shader_get_program(1), 0u);
    GLint deleted = 0;
    // A deleted object answers with an error and leaves the value alone.
    g_glf.glGetObjectParameterivARB(lit, GL_OBJECT_LINK_STATUS_ARB, &deleted);
    EXPECT_NE(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlShaders, LitProgramShadesByLightZeroAndMovesSkinnedVertices) {
    ASSERT_EQ(shader_init(), 1);
    light_the_scene();
    int left[3], right[3];

    shader_use(kShaderLit);
    shader_set_bones(0, nullptr, nullptr, nullptr);
    draw_left_half();
    read_rgb(16, 32, left);
    read_rgb(48, 32, right);
    EXPECT_NEAR(left[0], 255, 3);
    EXPECT_NEAR(left[1], 0, 3);
    EXPECT_EQ(right[0], 0);

    // One bone: no rotation, moved one unit to the right.
    const float centre[3] = {0, 0, 0}, move[3] = {1, 0, 0}, turn[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glClear(GL_COLOR_BUFFER_BIT);
    shader_set_bones(1, centre, move, turn);
    draw_left_half();
    read_rgb(16, 32, left);
    read_rgb(48, 32, right);
    EXPECT_EQ(left[0], 0);
    EXPECT_NEAR(right[0], 255, 3);

    // A half turn about y around the quad's centre, onto the right half: the
    // normal turns with it, away from the light, so the quad is there but unlit.
    const float mid[3] = {-0.5f, 0, 0}, to_right[3] = {0.5f, 0, 0}, away[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
    glClear(GL_COLOR_BUFFER_BIT);
    shader_set_bones(1, mid, to_right, away);
    draw_left_half();
    read_rgb(48, 32, right);
    read_rgb(16, 32, left);
    EXPECT_NEAR(right[0], 16, 3);  // ambient only: 0.25 x 0.25
    EXPECT_EQ(left[0], 0);
    shader_use(kShaderFixed);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
