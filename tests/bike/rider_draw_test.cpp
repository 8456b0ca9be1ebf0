// The rider's model skinned by the shader programs and by the processor draws
// the same figure, within a pixel, on the virtual display.
#include "bike/rider_skeleton.h"
#include "engine/model.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"

#include "engine/model_draw_fixture.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdlib>

namespace {

// A rotation about z by the angle (its columns, as the bones take them).
void about_z(float a, float* m) {
    const float r[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
    for (int i = 0; i < 9; i++) m[i] = r[i];
}

TEST_F(ModelDraw, ShaderSkinningMatchesProcessorSkinning) {
    TempDir home;
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    vfs_reset_for_tests();
    ModelPart* rider = model_read_zm("@rider_body.zm");
    ASSERT_NE(rider, nullptr);
    ASSERT_EQ(shader_init(), 1);

    // Arms swung down (the forearms further), knees bent: every joint blends.
    float c[3 * kRiderBones], t[3 * kRiderBones], r[9 * kRiderBones];
    for (int b = 0; b < kRiderBones; b++) {
        Vec3f p = g_rider_rest_pose.pivot[b];
        c[3 * b] = t[3 * b] = p.x;
        c[3 * b + 1] = t[3 * b + 1] = p.y;
        c[3 * b + 2] = t[3 * b + 2] = p.z;
        about_z(0, r + 9 * b);
    }
    for (float side : {-1.0f, 1.0f}) {
        const int upper = side < 0 ? kBoneLeftUpperArm : kBoneRightUpperArm;
        const int fore = side < 0 ? kBoneLeftForearm : kBoneRightForearm;
        const float a = 1.05f * -side;  // down, on either side
        about_z(a, r + 9 * upper);
        about_z(a * 1.5f, r + 9 * fore);
        // The elbow where the turned upper arm puts it.
        const float dx = c[3 * fore] - c[3 * upper], dy = c[3 * fore + 1] - c[3 * upper + 1];
        t[3 * fore] = c[3 * upper] + std::cos(a) * dx - std::sin(a) * dy;
        t[3 * fore + 1] = c[3 * upper + 1] + std::sin(a) * dx + std::cos(a) * dy;
    }
    const ModelBones bones{kRiderBones, c, t, r};
    const float eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    view(-3, 3, -4.5f, 1.5f);
    clear();
    glColor3f(1, 1, 1);
    model_draw(rider, eye, at, identity, &bones);
    std::vector<bool> cpu = covered();
    EXPECT_GT(g_model_stats.triangles, 1000);

    g_render.shaders_in_use = 1;
    shader_use(kShaderLit);
    clear();
    model_draw(rider, eye, at, identity, &bones);
    std::vector<bool> gpu = covered();
    shader_use(0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    EXPECT_GT(count(cpu), 300);
    EXPECT_LE(strays(cpu, gpu, kWidth, kHeight), 2);
    EXPECT_LE(strays(gpu, cpu, kWidth, kHeight), 2);
    // Posed, not in the T pose: the left hand hangs at (-1, -1.05) ft, none is out at (-2.6, 0.875).
    EXPECT_TRUE(cpu[size_t(37) * kWidth + 21]);
    EXPECT_FALSE(cpu[size_t(57) * kWidth + 4]);
    EXPECT_TRUE(gpu[size_t(37) * kWidth + 21]);
    model_free_parts(rider);
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

}  // namespace
