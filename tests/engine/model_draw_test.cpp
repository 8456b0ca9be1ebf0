// Drawing models on the virtual display: a drawn model covers what its
// projected bounds predict, the two passes draw their parts, self-lit parts
// give the ambient light back, and rigid parts are drawn from display lists
// that freeing deletes.
#include "engine/model.h"
#include "engine/model_draw.h"
#include "engine/render_options.h"
#include "engine/scan.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"

#include "model_draw_fixture.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

ModelPart* parse(const std::string& text) {
    ScanMemory m = scan_memory(text);
    return model_parse_zm("@drawn.zm", scan_source_memory(&m));
}

TEST_F(ModelDraw, SilhouetteCoversItsProjectedBoundsAndLevelsFollowTheDistance) {
    // A part from x = -1 to 1 and a lower level of detail, half its size.
    std::string quad = "ZM1\n16 1 1 1 1 4 2\n-1 -0.5 0 0 0 1 0 0\n1 -0.5 0 0 0 1 1 0\n1 0.75 0 0 0 1 1 1\n-1 0.75 0 0 0 1 0 1\n0 1 2 0 2 3\n";
    ModelPart* m = parse(quad);
    ASSERT_NE(m, nullptr);
    m->next_lod = parse("ZM1\n16 1 1 1 1 3 1\n-0.5 0 0 0 0 1 0 0\n0.5 0 0 0 0 1 1 0\n0 0.5 0 0 0 1 0 1\n0 1 2\n");
    m->next_lod->lod_distance = 32;
    view(-2, 2, -2, 2);  // 16 pixels a foot
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[3] = {0, 0, 0};
    for (bool arrays : {true, false}) {
        g_render.vertex_arrays_off = arrays ? 0 : 1;
        clear();
        const float near[3] = {0, 0, 10};
        model_draw_simple(m, near, at, identity);
        std::vector<bool> on = covered();
        int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if (on[size_t(y) * kWidth + x]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // Projected: x from -1 to 1 ft -> pixels 16..47, y from -0.5 to 0.75 -> rows 24..43.
        EXPECT_NEAR(x0, 16, 1);
        EXPECT_NEAR(x1, 47, 1);
        EXPECT_NEAR(y0, 24, 1);
        EXPECT_NEAR(y1, 43, 1);
        EXPECT_EQ(count(on), (x1 - x0 + 1) * (y1 - y0 + 1)) << "solid inside its bounds";
    }
    // From 40 ft the lower level is drawn instead.
    g_model_stats = {};
    clear();
    const float far_eye[3] = {0, 0, 40};
    model_draw_simple(m, far_eye, at, identity);
    EXPECT_EQ(g_model_stats.triangles, 1);
    EXPECT_EQ(g_model_stats.vertices, 3);
    model_free_lods(m->next_lod);
    m->next_lod = nullptr;
    model_free_parts(m);
}

TEST_F(ModelDraw, FirstPassDrawsLitPartsAndTheSecondTheReflections) {
    // Lit A (left), reflecting B (middle), lit C (right), each a square.
    auto square = [](const char* head, float x) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s 4 2\n%g -0.5 0 0 0 1 0 0\n%g -0.5 0 0 0 1 1 0\n%g 0.5 0 0 0 1 1 1\n%g 0.5 0 0 0 1 0 1\n0 1 2 0 2 3\n",
                      head, x - 0.5, x + 0.5, x + 0.5, x - 0.5);
        return std::string(buf);
    };
    ModelPart* m = parse("ZM1\n" + square("8 1 1 1 1", -1.25f) + square("-1 0.5 1 0.5 0", 0) + square("8 1 1 1 1", 1.25f));
    ASSERT_NE(m, nullptr);
    g_render.reflections = 1;
    EXPECT_EQ(model_has_envmap(m), 1);
    g_render.reflections = 0;
    EXPECT_EQ(model_has_envmap(m), 0);
    view(-2, 2, -2, 2);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[3] = {0, 0, 0}, eye[3] = {0, 0, 10};
    auto pixel = [&](float x, int rgb[3]) { read_rgb(int((x + 2) * 16), 32, rgb); };
    int a[3], b[3], c[3];
    clear();
    glColor3f(1, 1, 1);
    model_draw_simple(m, eye, at, identity);
    pixel(-1.25f, a), pixel(0, b), pixel(1.25f, c);
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(b[2], 255) << "the reflection is not drawn in the first pass";
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(c[0], 255);
    clear();
    model_draw_envmap_simple(m, eye, at, identity);
    pixel(-1.25f, a), pixel(0, b), pixel(1.25f, c);
    EXPECT_EQ(a[0], 0);
    EXPECT_NEAR(b[0], 128, 2);  // s (r, g, b) = 0.5 (1, 0.5, 0)
    EXPECT_NEAR(b[1], 64, 2);
    EXPECT_NEAR(b[2], 0, 2);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    model_free_parts(m);
}

TEST_F(ModelDraw, SelfLitPartsGiveTheAmbientLightBackAndListsAreFreed) {
    ModelPart* m = parse("ZM1\n-2 1 0.2 0.4 0.6 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n"
                         "12 1 0.5 0.5 0.5 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 2\n");
    ASSERT_NE(m, nullptr);
    const float global[3] = {0.1f, 0.2f, 0.3f}, light[3] = {0.3f, 0.3f, 0.35f};
    model_set_ambient(global, light);
    view(-2, 2, -2, 2);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[3] = {0, 0, 0}, eye[3] = {0, 0, 10};
    model_draw_simple(m, eye, at, identity);
    float got[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, got);
    EXPECT_FLOAT_EQ(got[1], 0.2f);
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, got);
    EXPECT_FLOAT_EQ(got[2], 0.35f);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, got);
    EXPECT_FLOAT_EQ(got[0], 1.0f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, got);
    EXPECT_FLOAT_EQ(got[0], 12.0f);  // the last part's exponent
    // The lit rigid part stands as a display list after its first drawing.
    const ModelPart* lit = m->next;
    ASSERT_NE(lit->display_list, 0u);
    GLuint list = lit->display_list;
    EXPECT_TRUE(glIsList(list));
    EXPECT_EQ(m->display_list, 0u) << "a part with a negative material word is sent every time";
    // The wire frame of a part is its triangles' outlines.
    clear();
    model_draw_wire(lit);
    EXPECT_GT(count(covered()), 10);
    model_free_parts(m);
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
