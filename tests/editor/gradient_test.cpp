// Gradients: the profile and its painting values, copying, sampling from the
// ground, and the placement and profile tools.
#include "editor/editor_tools.h"

#include "editor_fixture.h"

#include <cmath>
#include <limits>

namespace editor_test {
namespace {

struct Pt {
    float d, h;
    uint8_t type;
};

struct Gradients : EditorFixture {
    // A selected gradient from (sx, sz) to (ex, ez) with the given profile.
    Gradient* make(float sx, float sz, float ex, float ez, std::initializer_list<Pt> pts) {
        EXPECT_EQ(edit_gradient_new(), 1);
        Gradient* g = edit_selected_gradient();
        g->sx = sx;
        g->sz = sz;
        g->ex = ex;
        g->ez = ez;
        g->points.count = g->types.count = 0;
        for (const Pt& p : pts) {
            ProfilePoint q{p.d, p.h};
            vorn_array_append(&g->points, &q);
            vorn_array_append(&g->types, &p.type);
        }
        return g;
    }
    std::vector<Pt> profile() const {
        std::vector<Pt> out;
        const Gradient* g = edit_selected_gradient();
        for (int32_t i = 0; g && i < g->points.count; i++) {
            const ProfilePoint& p = vorn_array_items<ProfilePoint>(&g->points)[i];
            out.push_back({p.d, p.h, vorn_array_items<uint8_t>(&g->types)[i]});
        }
        return out;
    }
    void press(float x, float z) {
        at(x, z);
        key(kSelect, 1);
    }
    void drag_to(float x, float z) {
        at(x, z);
        ticks(1);
    }
};

constexpr uint8_t L = kSegmentLine, C = kSegmentCurve;

TEST_F(Gradients, TheProfileIsEvaluatedAlongItsLinesAndCurves) {
    start();
    struct Case {
        std::vector<Pt> pts;
        std::vector<std::pair<float, float>> at;      // s -> profile value
        std::vector<std::pair<int, float>> slopes;    // i -> tangent slope
    } cases[] = {
        // Curves on both sides average the slopes; the last point takes the
        // slope of the segment before it.
        {{{0, 0, C}, {10, 5, C}, {20, 0, L}}, {{10, 5}, {15, 3.125f}, {-3, 0}, {0, 0}, {25, 0}, {5, 3.125f}},
         {{0, 0.5f}, {1, 0}, {2, -0.5f}, {9, -0.5f}}},
        // A straight segment beside a curve gives the curve its slope.
        {{{0, 0, L}, {10, 10, C}, {20, 10, L}}, {{5, 5}, {10, 10}}, {{1, 1}}},
        {{{0, 0, C}, {10, 10, C}, {20, 10, L}}, {}, {{1, 0.5f}, {2, 0}}},
        {{{2, 4, L}, {6, 8, L}}, {{0, 4}, {4, 6}, {6, 8}, {100, 8}}, {{0, 1}, {1, 1}}},
        // One point: a constant, slope 0 (there is no segment to take one from).
        {{{0, 3, C}}, {{-1, 3}, {0, 3}, {50, 3}}, {{0, 0}, {1, 0}, {-1, 0}}},
        {{}, {{0, 0}, {5, 0}}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        Gradient* g = make(10, 10, 40, 10, {});
        for (const Pt& p : c.pts) {
            ProfilePoint q{p.d, p.h};
            vorn_array_append(&g->points, &q);
            vorn_array_append(&g->types, &p.type);
        }
        for (auto [s, v] : c.at) EXPECT_FLOAT_EQ(edit_gradient_profile_eval(s), v) << "s " << s;
        for (auto [i, v] : c.slopes) EXPECT_FLOAT_EQ(edit_gradient_point_slope(i), v) << "i " << i;
    }
    // The cubic meets its ends.
    make(0, 0, 20, 0, {{0, 0, C}, {10, 5, C}, {20, 0, L}});
    EXPECT_FLOAT_EQ(edit_gradient_hermite(0, 0), 0);
    EXPECT_FLOAT_EQ(edit_gradient_hermite(0, 1), 5);
    EXPECT_FLOAT_EQ(edit_gradient_hermite(1, 1), 0);
    EXPECT_FLOAT_EQ(edit_gradient_hermite(2, 0.5f), 0);
    // Nothing selected: 0.
    g_editor.gradient = -1;
    EXPECT_EQ(edit_gradient_profile_eval(10), 0);
    EXPECT_EQ(edit_gradient_point_slope(1), 0);
    EXPECT_EQ(edit_gradient_linear_value(10, 10), 0);
}

TEST_F(Gradients, LinearAndRadialValuesMeasureAlongAndAroundTheGradient) {
    start();
    // A ramp of 1 in 2 over 20 ft along +x from (10, 20).
    make(10, 20, 30, 20, {{0, 0, L}, {20, 10, L}});
    struct Case {
        float x, z, linear, radial;
    } cases[] = {
        {20, 50, 5, 10},   // 10 along, 30 to the side: radial is the distance from the start (capped)
        {5, 20, 0, 0},     // behind the start on the line
        {7, 24, 0, 2},     // 3 behind, 4 to the side: radial by the distance from the line
        {13, 24, 1.5f, 2.5f},
        {45, 20, 10, 10},  // beyond the end
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(edit_gradient_linear_value(c.x, c.z), c.linear) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(edit_gradient_radial_value(c.x, c.z), c.radial) << c.x << "," << c.z;
    }
    // The same gradient pointing the other way.
    make(30, 20, 10, 20, {{0, 0, L}, {20, 10, L}});
    EXPECT_FLOAT_EQ(edit_gradient_linear_value(25, 0), 2.5f);
    EXPECT_FLOAT_EQ(edit_gradient_radial_value(33, 24), 2);
    // Without length: the linear value is the start's, the radial one goes all
    // around the start; nothing divides by the missing length.
    make(50, 50, 50, 50, {{0, 1, L}, {10, 6, L}});
    EXPECT_FLOAT_EQ(edit_gradient_linear_value(57, 50), 1);
    EXPECT_FLOAT_EQ(edit_gradient_radial_value(46, 47), 3.5f);
    EXPECT_FLOAT_EQ(edit_gradient_radial_value(50, 50), 1);
}

TEST_F(Gradients, NewCopyAndFlattenMakeTheirProfiles) {
    start();
    g_editor.gradient = -1;
    edit_gradient_copy();
    EXPECT_EQ(status(), "No gradient selected");
    EXPECT_EQ(g_editor.gradients.count, 0);

    ASSERT_EQ(edit_gradient_new(), 1);
    const Gradient* g = edit_selected_gradient();
    EXPECT_EQ(g->sx, 64);
    EXPECT_EQ(g->ex, 114);
    ASSERT_EQ(profile().size(), 2u);
    EXPECT_EQ(profile()[1].d, 50);

    struct Case {
        float sx, sz, ex, ez;
        float ox, oz;  // the copy's shift
    } cases[] = {{0, 0, 10, 0, 0, -10}, {5, 5, 5, 25, 10, 0}, {7, 7, 7, 7, 0, -10}};
    for (const Case& c : cases) {
        make(c.sx, c.sz, c.ex, c.ez, {{0, 0, C}, {3, 2, L}, {9, 1, C}});
        int32_t source = g_editor.gradient;
        edit_gradient_copy();
        ASSERT_EQ(g_editor.gradient, source + 1);
        const Gradient* copy = edit_selected_gradient();
        EXPECT_FLOAT_EQ(copy->sx, c.sx + c.ox);
        EXPECT_FLOAT_EQ(copy->sz, c.sz + c.oz);
        EXPECT_FLOAT_EQ(copy->ex, c.ex + c.ox);
        EXPECT_FLOAT_EQ(copy->ez, c.ez + c.oz);
        std::vector<Pt> pts = profile();
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_EQ(pts[1].d, 3);
        EXPECT_EQ(pts[2].h, 1);
        EXPECT_EQ(pts[2].type, C);
    }
    // Flatten spans the length; a gradient without length keeps one point.
    make(0, 0, 3, 4, {{0, 2, C}, {1, 2, C}, {2, 2, C}});
    type('f');
    ASSERT_EQ(profile().size(), 2u);
    EXPECT_EQ(profile()[1].d, 5);
    EXPECT_EQ(profile()[1].h, 0);
    make(1, 1, 1, 1, {{0, 2, C}});
    edit_gradient_flatten();
    ASSERT_EQ(profile().size(), 1u);
    EXPECT_EQ(profile()[0].h, 0);
}

TEST_F(Gradients, SetFromTerrainKeepsOnlyThePointsTheShapeNeeds) {
    struct Case {
        const char* name;
        std::function<float(int, int)> field;
        float cell;
        size_t points;  // 0: more than two, all curves
        bool every_sample;  // too curved for any point to go
    } cases[] = {
        {"flat", [](int, int) { return 10.0f; }, 1.0f, 2, false},
        {"ramp", [](int x, int) { return 0.25f * float(x); }, 1.0f, 2, false},
        {"parabola", [](int x, int) { return 0.05f * float((x - 60) * (x - 60)); }, 1.0f, 0, false},
        // A cell that floats cannot hold exactly: the samples lie at i times
        // the cell, not at a running sum of cells.
        {"tight parabola", [](int x, int) { return 0.1f * float((x - 50) * (x - 50)); }, 0.1f, 0, true},
    };
    for (const Case& c : cases) {
        start(c.field, 6, c.cell);
        const float z = t->world_size * 0.3f, x0 = 10 * c.cell, length = 80 * c.cell;
        make(x0, z, 90 * c.cell, z, {{0, 0, L}});
        edit_gradient_set_from_terrain();
        std::vector<Pt> pts = profile();
        ASSERT_GE(pts.size(), 2u) << c.name;
        EXPECT_EQ(pts.front().d, 0) << c.name;
        EXPECT_EQ(pts.back().d, length) << c.name;
        EXPECT_EQ(g_editor.point, -1);
        if (c.points) {
            EXPECT_EQ(pts.size(), c.points) << c.name;
            EXPECT_EQ(pts[0].type, L) << c.name;
        } else {
            EXPECT_GT(pts.size(), 2u) << c.name;
            for (size_t i = 0; i + 1 < pts.size(); i++) {
                EXPECT_EQ(pts[i].type, C) << c.name << " " << i;
                EXPECT_GT(pts[i + 1].d - pts[i].d, c.cell * 0.99f) << c.name << " " << i;
            }
        }
        if (c.every_sample) {
            ASSERT_EQ(pts.size(), 81u) << c.name;
            for (int i = 0; i < 80; i++) ASSERT_EQ(pts[size_t(i)].d, float(i) * c.cell) << i;
        }
        // The profile follows the ground it was taken from.
        for (float s = 0; s <= length; s += length / 37) {
            float ground = terrain_height_of(t, x0 + s, z);
            EXPECT_NEAR(edit_gradient_profile_eval(s), ground, 0.07f) << c.name << " at " << s;
        }
        edit_free();
        terrain_free(t);
    }
    // A gradient without length: one point, slope 0.
    start();
    make(20, 20, 20, 20, {});
    edit_gradient_set_from_terrain();
    ASSERT_EQ(profile().size(), 1u);
    EXPECT_EQ(profile()[0].h, 10);
    EXPECT_EQ(edit_gradient_point_slope(0), 0);
}

TEST_F(Gradients, PlacementMovesTurnsAndPicksGradients) {
    start();
    // r = 0.5 ft at this zoom.
    make(20, 20, 40, 20, {{0, 0, L}, {20, 0, L}});          // 0: flat
    make(60, 60, 70, 60, {{0, 0, L}, {5, 3, C}, {10, 0, L}});  // 1: a bump
    set_tool(kToolGradientPlacement);

    // A flat gradient: its start moves alone, the profile spans the new length
    // after the release.
    g_editor.gradient = 0;
    press(20.2f, 20);
    EXPECT_EQ(g_editor.drag, 1);
    drag_to(25, 20);
    key(kSelect, 0);
    const Gradient* g = edit_gradient_at(0);
    EXPECT_EQ(g->sx, 25);
    EXPECT_EQ(g->ex, 40);
    EXPECT_EQ(profile().back().d, 15);
    // Its end.
    press(40, 20.3f);
    EXPECT_EQ(g_editor.drag, 2);
    drag_to(40, 40);
    key(kSelect, 0);
    EXPECT_EQ(g->ex, 40);
    EXPECT_EQ(g->ez, 40);
    EXPECT_EQ(profile().back().d, 25);

    // A shaped gradient moves as a whole and turns about its start, keeping
    // the reach of its profile.
    g_editor.gradient = 1;
    press(60, 60);
    drag_to(50, 50);
    key(kSelect, 0);
    g = edit_gradient_at(1);
    EXPECT_EQ(g->sx, 50);
    EXPECT_EQ(g->ex, 60);
    EXPECT_EQ(g->ez, 50);
    press(60, 50);
    EXPECT_EQ(g_editor.drag, 2);
    drag_to(50, 80);
    EXPECT_FLOAT_EQ(g->ex, 50);
    EXPECT_FLOAT_EQ(g->ez, 60);
    drag_to(50, 50);  // on the start: no direction, the end stays
    EXPECT_FLOAT_EQ(g->ez, 60);
    key(kSelect, 0);
    EXPECT_EQ(profile().size(), 3u);

    // A press on another gradient's end selects it; on nothing, the selection stays.
    press(40, 40);
    key(kSelect, 0);
    EXPECT_EQ(g_editor.gradient, 0);
    EXPECT_EQ(g_editor.drag, 0);  // a pick, not a drag
    press(100, 100);
    key(kSelect, 0);
    EXPECT_EQ(g_editor.gradient, 0);
    EXPECT_EQ(g_editor.drag, 0);
    make(100.2f, 100, 110, 110, {{0, 0, L}});
    g_editor.gradient = 0;
    press(100, 100);
    key(kSelect, 0);
    EXPECT_EQ(g_editor.gradient, 2);
}

TEST_F(Gradients, GradientEditPicksInsertsDragsAndDeletesPoints) {
    start();
    // The profile is drawn at (start x + d, start z - h).
    make(30, 60, 50, 60, {{0, 0, L}, {10, 4, C}, {20, 0, L}});
    set_tool(kToolGradientEdit);
    g_edit_panel.zoom.value = 4;  // 1/64 ft a pixel; r stays 0.5 ft

    press(40, 56);  // on point 1
    EXPECT_EQ(g_editor.point, 1);
    EXPECT_EQ(g_editor.drag, 1);
    EXPECT_EQ(g_edit_panel.segment_type.index, C);
    g_edit_panel.granularity.value = 0.5;
    drag_to(30 + 12.3f, 60 - 4.74f);
    EXPECT_EQ(profile()[1].d, 12.5f);
    EXPECT_EQ(profile()[1].h, 4.5f);
    key(kSelect, 0);
    g_edit_panel.granularity.value = 0;

    // A press between points inserts one with the type of the point before.
    press(35, 58);
    EXPECT_EQ(g_editor.point, 1);
    ASSERT_EQ(profile().size(), 4u);
    EXPECT_EQ(profile()[1].d, 5);
    EXPECT_EQ(profile()[1].h, 2);
    EXPECT_EQ(profile()[1].type, L);
    EXPECT_EQ(g_edit_panel.segment_type.index, L);
    key(kSelect, 0);

    // The end points only take heights.
    press(50, 60);
    EXPECT_EQ(g_editor.point, 3);
    drag_to(70, 50);
    EXPECT_EQ(profile()[3].d, 20);
    EXPECT_EQ(profile()[3].h, 10);
    key(kSelect, 0);

    // Dragged past its neighbour, a point goes.
    press(35, 58);
    EXPECT_EQ(g_editor.point, 1);
    drag_to(44, 58);
    EXPECT_EQ(profile().size(), 3u);
    EXPECT_EQ(g_editor.point, -1);
    EXPECT_EQ(g_editor.drag, 0);
    drag_to(45, 58);  // nothing selected any more
    key(kSelect, 0);
    EXPECT_EQ(profile().size(), 3u);

    // Outside the profile's span nothing is added.
    press(25, 58);
    key(kSelect, 0);
    EXPECT_EQ(profile().size(), 3u);
    EXPECT_EQ(g_editor.drag, 0);
}

TEST_F(Gradients, PaintingLaysTheProfileIntoTheGround) {
    start();
    // A new gradient is flat at height 0: Linear Paint pulls the ground to 0.
    ASSERT_EQ(edit_gradient_new(), 1);
    set_tool(kToolLinearPaint);
    g_edit_panel.strength.value = 5;
    stroke(1);
    EXPECT_EQ(height(64, 64), 0);
    EXPECT_EQ(height(66, 63), 0);
    EXPECT_EQ(height(80, 64), 10);  // beyond the brush

    // A ramp along +x: inside the brush's inner radius the ground takes the
    // profile; Radial Add raises by it around the start.
    make(60, 64, 70, 64, {{0, 0, L}, {10, 5, L}});
    type('u');  // a stroke works from the ground of the last push
    stroke(1);
    for (int x = 61; x <= 67; x++) EXPECT_FLOAT_EQ(height(x, 64), 0.5f * float(x - 60)) << x;
    EXPECT_FLOAT_EQ(height(62, 66), 1.0f);
    set_tool(kToolRadialAdd);
    std::vector<float> before = heights();
    type('u');
    stroke(1);
    EXPECT_FLOAT_EQ(height(64, 67), before[67 * 129 + 64] + 2.5f);
    EXPECT_FLOAT_EQ(height(60, 64), before[64 * 129 + 60]);
    for (float h : heights()) ASSERT_TRUE(std::isfinite(h));
}

}  // namespace
}  // namespace editor_test
