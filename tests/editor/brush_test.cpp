// The height-field tools: brush weights and targets, Snap, the write rule, and
// passes spread over ticks.
#include "editor/editor_brush.h"

#include "editor_fixture.h"
#include "world/terrain_height_rule.h"

#include <cmath>
#include <limits>

namespace editor_test {
namespace {

// Brush weight as the tools define it, in the same single precision.
float weight(float d, float inner, float radius) {
    if (d < inner) return 1.0f;
    float t = (d - inner) / (radius - inner);
    return 2.0f * t * t * t - 3.0f * t * t + 1.0f;
}

// A height on a grid of 1/64 ft, so that sums of heights are exact.
float rough(int x, int z) { return float((x * 7919 + z * 104729 + x * z * 31) % 1024) / 64.0f; }

using Brush = EditorFixture;

TEST_F(Brush, RaiseLiftsByItsStrengthAtMostOncePerStroke) {
    start();
    g_edit_panel.strength.value = 0;  // A = 1 ft
    stroke(128);                      // four passes
    std::vector<float> once = heights();
    int inside = 0, between = 0, beyond = 0;
    for (int z = 0; z < t->n; z++)
        for (int x = 0; x < t->n; x++) {
            float dx = float(x) - 64, dz = float(z) - 64;
            float d = std::sqrt(dx * dx + dz * dz);
            float h = height(x, z);
            if (d <= 4) {  // inside the inner radius and on it
                ASSERT_EQ(h, 11.0f) << x << "," << z;
                inside++;
            } else if (d < 8) {
                ASSERT_EQ(h, 10.0f + weight(d, 4, 8)) << x << "," << z;
                between++;
            } else {  // on the radius and beyond
                ASSERT_EQ(h, 10.0f) << x << "," << z;
                beyond++;
            }
        }
    EXPECT_EQ(inside, 49);
    EXPECT_GT(between, 100);
    EXPECT_GT(beyond, 10000);
    EXPECT_EQ(height(68, 64), 11.0f);  // exactly at the inner radius
    EXPECT_EQ(height(72, 64), 10.0f);  // exactly at the radius
    EXPECT_EQ(t->max_height, 11.0f);
    EXPECT_EQ(status(), "OK");         // the release's push
    // A new stroke works from the heights at its start.
    stroke(1);
    EXPECT_EQ(height(64, 64), 12.0f);
    EXPECT_EQ(height(66, 65), 12.0f);
    EXPECT_FLOAT_EQ(height(70, 64), once[64 * 129 + 70] + weight(6, 4, 8));
}

TEST_F(Brush, SubModesAndTheReadOnlyTerrainHoldTheGround) {
    struct Case {
        int32_t tool;
        int32_t submode;
        bool read_only;
        float centre;  // height at the brush centre after one pass
    } cases[] = {
        {kToolRaise, kSubModeAssign, false, 18.0f},    // A = 2^3
        {kToolRaise, kSubModeRaiseOnly, false, 18.0f},
        {kToolRaise, kSubModeLowerOnly, false, 10.0f},
        {kToolLower, kSubModeRaiseOnly, false, 10.0f},
        {kToolLower, kSubModeLowerOnly, false, 2.0f},
        {kToolRaise, kSubModeAssign, true, 10.0f},
    };
    for (const Case& c : cases) {
        start();
        t->read_only = c.read_only;
        int version = t->version;
        set_tool(c.tool);
        g_edit_panel.submode.index = c.submode;
        key(kSelect, 1);
        ticks(1);
        EXPECT_EQ(height(64, 64), c.centre) << c.tool << " " << c.submode;
        EXPECT_EQ(status(), "Update needed!");
        EXPECT_EQ(t->version, version + 1);
        EXPECT_EQ(t->modified, c.read_only ? 0 : 1);
        key(kSelect, 0);
        edit_free();
        terrain_free(t);
    }
}

TEST_F(Brush, SmoothIsTheMeanOfTheDiscAroundEachVertex) {
    struct Case {
        float strength;
        float x, z;  // brush centre, map feet
    } cases[] = {{2, 70, 60}, {-2, 40, 90}, {3.5f, 2, 3}, {5, 125, 64}};
    for (const Case& c : cases) {
        start(rough);
        std::vector<float> before = heights();
        set_tool(kToolSmooth);
        g_edit_panel.strength.value = c.strength;
        point_map(c.x, c.z);
        float cx, cz;
        edit_pointer_map_point(&cx, &cz);
        stroke(1);
        int radius = std::clamp(int(std::exp2(c.strength)), 1, 1024);
        auto start_at = [&](int i, int j) {
            i = std::clamp(i, 0, 128);
            j = std::clamp(j, 0, 128);
            return before[size_t(j) * 129 + size_t(i)];
        };
        int changed = 0;
        for (int z = 0; z < 129; z++)
            for (int x = 0; x < 129; x++) {
                float dx = float(x) - cx, dz = float(z) - cz;
                float d = std::sqrt(dx * dx + dz * dz);
                float h0 = before[size_t(z) * 129 + size_t(x)];
                float want = h0;
                if (d < 8) {
                    double sum = 0;
                    int count = 0;
                    for (int j = -(radius - 1); j <= radius - 1; j++) {
                        int w = int(std::sqrt(double(radius * radius - j * j)));
                        for (int i = -w; i <= w; i++, count++) sum += start_at(x + i, z + j);
                    }
                    float mean = float(sum / count);
                    float n = h0 + weight(d, 4, 8) * (mean - h0);
                    if (std::fabs(n - h0) > 0) want = n;
                }
                ASSERT_EQ(height(x, z), want) << x << "," << z << " strength " << c.strength;
                changed += want != h0;
            }
        EXPECT_GT(changed, 100) << c.strength;
        edit_free();
        terrain_free(t);
    }
}

TEST_F(Brush, SmudgeDragsTheGroundAlongThePointersWay) {
    start(rough);
    std::vector<float> before = heights();
    set_tool(kToolSmudge);
    g_edit_panel.strength.value = 1;  // samples every half foot up to 2 ft behind
    point_map(64, 64);
    key(kSelect, 1);
    point(g_race.pointer_x + 7, g_race.pointer_y);  // 7/8 ft: not yet a foot away
    ticks(1);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(status(), "OK");
    ticks(31);
    point(g_race.pointer_x + 2, g_race.pointer_y);  // 9/8 ft from the press
    float px, pz;
    edit_pointer_map_point(&px, &pz);
    // The surface behind the pointer, one foot back along its way, the start's surface.
    std::vector<float> want(before.size());
    for (int z = 0; z < 129; z++)
        for (int x = 0; x < 129; x++) {
            double sum = 0;
            for (int i = 0; i < 4; i++) sum += terrain_height_of(t, float(x) - 0.5f * float(i), float(z));
            float h0 = before[size_t(z) * 129 + size_t(x)];
            float dx = float(x) - px, dz = float(z) - pz;
            float d = std::sqrt(dx * dx + dz * dz);
            float n = d < 8 ? h0 + weight(d, 4, 8) * (float(sum / 4) - h0) : h0;
            want[size_t(z) * 129 + size_t(x)] = std::fabs(n - h0) > 0 ? n : h0;
        }
    ticks(1);
    EXPECT_EQ(heights(), want);
    EXPECT_FLOAT_EQ(g_editor.smudge_x, px - 1.0f);
    EXPECT_FLOAT_EQ(g_editor.smudge_z, pz);
    key(kSelect, 0);
}

TEST_F(Brush, GradientToolsApproachTheirTargetAtTheirRate) {
    // Without a gradient the painting value is 0: Paint pulls the ground to 0,
    // Add keeps it.
    struct Case {
        int32_t tool;
        float strength;
        int passes_to_target;
        float target;
    } cases[] = {{kToolLinearPaint, 5, 1, 0.0f}, {kToolRadialPaint, -3, 8, 0.0f}, {kToolLinearAdd, 0, 1, 10.0f}};
    for (const Case& c : cases) {
        start();
        set_tool(c.tool);
        g_edit_panel.strength.value = c.strength;
        key(kSelect, 1);
        for (int pass = 1; pass < c.passes_to_target; pass++) {
            ticks(32);
            EXPECT_GT(height(64, 64), c.target) << c.tool << " pass " << pass;
        }
        ticks(32);
        EXPECT_EQ(height(64, 64), c.target) << c.tool;
        ticks(32);
        EXPECT_EQ(height(64, 64), c.target) << c.tool;  // never beyond
        key(kSelect, 0);
        edit_free();
        terrain_free(t);
    }
}

TEST_F(Brush, SnapTakesTheCoarseGridOfItsBlock) {
    // Cell 2: Strength 0 (A = 1) snaps blocks of one cell, which changes nothing.
    start(rough, 6, 2.0f);
    std::vector<float> before = heights();
    set_tool(kToolSnap);
    g_edit_panel.strength.value = 0;
    stroke(1);
    EXPECT_EQ(heights(), before);
    edit_free();
    terrain_free(t);

    // Cell 1, A = 4: the block of 4 cells under the pointer lies on the plane
    // of its coarse triangles; everything else is as it was.
    start(rough);
    before = heights();
    set_tool(kToolSnap);
    g_edit_panel.strength.value = 2;
    point_map(45.5f, 30.5f);  // in the block 44..48 x 28..32
    stroke(1);
    auto coarse = [&](int i, int j) { return before[size_t(std::min(j * 4, 128)) * 129 + size_t(std::min(i * 4, 128))]; };
    for (int z = 0; z < 129; z++)
        for (int x = 0; x < 129; x++) {
            bool in = x >= 44 && x <= 48 && z >= 28 && z <= 32;
            float want = in ? terrain_height_rule(float(x), float(z), 4.0f, coarse) : before[size_t(z) * 129 + size_t(x)];
            ASSERT_EQ(height(x, z), want) << x << "," << z;
        }
    EXPECT_EQ(height(46, 28), 0.5f * (before[28 * 129 + 44] + before[28 * 129 + 48]));
}

TEST_F(Brush, TheWriteRuleStoresOnlyFiniteHeightsInsideTheGrid) {
    start();
    t->modified = 0;
    float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    edit_write_height(t, 3, 3, nan);
    edit_write_height(t, 3, 3, inf);
    edit_write_height(t, 3, 3, -inf);
    edit_write_height(t, -1, 3, 50);
    edit_write_height(t, 3, 129, 50);
    EXPECT_EQ(height(3, 3), 10.0f);
    EXPECT_EQ(t->max_height, 10.0f);
    EXPECT_EQ(t->modified, 0);
    edit_write_height(t, 3, 3, 5);
    edit_write_height(t, 3, 3, 7);
    EXPECT_EQ(height(3, 3), 7.0f);
    EXPECT_EQ(t->min_height, 5.0f);  // widened, never narrowed
    EXPECT_EQ(t->modified, 1);
}

TEST_F(Brush, AWindowWithoutAreaRunsNoTool) {
    start();
    window(640, 0);  // minimised
    EXPECT_EQ(edit_map_scale(), 0.0f);
    stroke(64);
    EXPECT_EQ(heights(), std::vector<float>(129 * 129, 10.0f));
    window(0, 0);
    g_editor.panning = 1;
    ticks(3);
    EXPECT_TRUE(std::isfinite(g_editor.view_x) && std::isfinite(g_editor.view_z));
}

// A brush far larger than one tick's work is spread over the following ticks
// and ends exactly where the whole pass at once would.
TEST_F(Brush, APassSpreadOverTicksEqualsThePassAtOnce) {
    for (int32_t tool : {kToolSmooth, kToolRaise, kToolSmudge}) {
        start(rough, 8);  // 513 samples a side
        g_edit_panel.zoom.value = -3;
        g_edit_panel.radius.value = 128;
        g_edit_panel.strength.value = tool == kToolSmooth ? 4 : 2;
        set_tool(tool);
        point(300, 250);
        if (tool == kToolSmudge) {
            key(kSelect, 1);
            g_editor.smudge_x += 3;
        }
        std::vector<float> start_heights = heights();
        std::vector<uint8_t> start_shading = shading();
        // At once.
        ASSERT_TRUE(edit_brush_begin());
        edit_pass_run(kPassUnbounded);
        EXPECT_FALSE(g_editor.pass.active);
        std::vector<float> whole = heights();
        std::vector<uint8_t> whole_shading = shading();
        // Over ticks, from the same start.
        std::copy(start_heights.begin(), start_heights.end(), t->heights);
        std::copy(start_shading.begin(), start_shading.end(), t->shading);
        if (tool == kToolSmudge) g_editor.smudge_x += 3 - 1;  // the anchor as it was
        ASSERT_TRUE(edit_brush_begin());
        int shares = 0;
        while (g_editor.pass.active) {
            edit_pass_run(kPassWorkPerTick);
            shares++;
        }
        EXPECT_GT(shares, 1) << tool;
        EXPECT_TRUE(heights() == whole) << tool;
        EXPECT_TRUE(shading() == whole_shading) << tool;
        EXPECT_NE(whole, start_heights) << tool;
        edit_free();
        terrain_free(t);
    }
}

}  // namespace
}  // namespace editor_test
