// The key handler: where each event goes, what it answers and what it changes;
// the panel's widgets and their hit list.
#include "editor_fixture.h"

#include "editor/editor_input.h"
#include "editor/editor_undo.h"

#include <algorithm>
#include <cmath>

namespace editor_test {
namespace {

// Every test starts with the editor running on a flat terrain, and with the panel already laid
// out. The layout has to come last, because it gives the widgets the rectangles that point_widget
// and the hit test read.
struct Input : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        start();
        layout();
    }
};

// Negative, so these can share the pointer field with widget indices, which start at 0.
constexpr int32_t kOverMap = -1, kOverEmptyPanel = -2;

// Each row runs on a fresh terrain and a reset panel. It sets the tool, places the pointer, sends
// one event and compares the handler's answer, then runs the row's own check if it has one.
TEST_F(Input, EachEventGoesWhereItShouldAndAnswers) {
    struct Case {
        const char* name;
        int32_t tool;
        int32_t pointer;  // a widget, kOverMap or kOverEmptyPanel
        uint32_t code;
        int down;
        int answer;
        // Null where the answer alone is tested.
        std::function<void(Input&)> check;
    } cases[] = {
        {"tab", kToolRaise, kOverMap, '\t', 1, 0, [](Input& f) { EXPECT_EQ(f.status(), "OK"); }},
        {"click on a tool button", kToolRaise, kWidgetTool0 + int32_t(kToolSmudge), kSelect, 1, 0,
         [](Input&) {
             EXPECT_EQ(g_editor.tool, kToolSmudge);
             // What is held is stored as the widget's index plus kHeldWidget, which keeps it apart
             // from 0 for nothing held and from kHeldStroke for a stroke on the map.
             EXPECT_EQ(g_editor.held, kWidgetTool0 + int32_t(kToolSmudge) + kHeldWidget);
         }},
        {"click on the map", kToolRaise, kOverMap, kSelect, 1, 1,
         [](Input&) { EXPECT_EQ(g_editor.held, kHeldStroke); }},
        {"release", kToolRaise, kOverMap, kSelect, 0, 1, [](Input&) { EXPECT_EQ(g_editor.held, 0); }},
        {"click on the empty panel", kToolRaise, kOverEmptyPanel, kSelect, 1, 0,
         [](Input& f) {
             // The bare panel counts as the widget "dummy", so the press is held there and starts
             // no stroke. The 40 ticks would change some of the 129 x 129 heights if it did.
             EXPECT_EQ(g_editor.held, kWidgetDummy + kHeldWidget);
             f.ticks(40);
             EXPECT_EQ(f.heights(), std::vector<float>(129 * 129, 10.0f));
         }},
        {"pan button", kToolRaise, kOverMap, kPan, 1, 1, [](Input&) { EXPECT_EQ(g_editor.panning, 1); }},
        {"zoom in over the map", kToolRaise, kOverMap, '=', 1, 1,
         [](Input& f) {
             EXPECT_EQ(g_edit_panel.zoom.value, 1.5);
             EXPECT_EQ(f.status(), "Pressed 0x3d ('=')");
         }},
        {"zoom typed over the panel", kToolRaise, kOverEmptyPanel, '=', 1, 1,
         [](Input&) { EXPECT_EQ(g_edit_panel.zoom.value, 1.0); }},
        {"strength up", kToolRaise, kOverMap, ']', 1, 1, [](Input&) { EXPECT_EQ(g_edit_panel.strength.value, 3.25); }},
        {"arrow left", kToolRaise, kOverMap, kLeft, 1, 1, [](Input&) { EXPECT_EQ(g_editor.view_x, 64.0f - 16.0f); }},
        {"arrow down", kToolRaise, kOverMap, kDown, 1, 1, [](Input&) { EXPECT_EQ(g_editor.view_z, 64.0f + 16.0f); }},
        {"x with decals", kToolDecals, kOverMap, 'x', 1, 1, nullptr},
        {"x with raise", kToolRaise, kOverMap, 'x', 1, 0, nullptr},
        {"d with statues", kToolStatues, kOverMap, 'd', 1, 1, nullptr},
        {"i with any tool", kToolRaise, kOverMap, 'i', 1, 1, nullptr},
        {"an unknown character", kToolRaise, kOverMap, 'q', 1, 0,
         [](Input& f) { EXPECT_EQ(f.status(), "Pressed 0x71 ('q')"); }},
        {"a control character", kToolRaise, kOverMap, 1, 1, 0,
         [](Input& f) { EXPECT_EQ(f.status(), "Pressed 0x01"); }},
        {"digit 3", kToolRaise, kOverMap, '3', 1, 1, [](Input&) { EXPECT_EQ(g_editor.tool, kToolLinearPaint); }},
        {"digit 9", kToolRaise, kOverMap, '9', 1, 1, [](Input&) { EXPECT_EQ(g_editor.tool, kToolTimingGate); }},
        {"backspace", kToolRaise, kOverMap, 8, 1, 1,
         [](Input& f) { EXPECT_EQ(f.status(), "No more undo levels!"); }},
        {"enter on the Save button", kToolRaise, kWidgetSave, kEnter, 1, 1,
         [](Input& f) {
             EXPECT_EQ(f.status(), "Saved!");
             EXPECT_TRUE(f.xdg.exists("Skarvo/edtrack/terrain.hf"));
         }},
        {"a key over a slider", kToolRaise, kWidgetZoom, kRight, 1, 1,
         [](Input&) { EXPECT_EQ(g_edit_panel.zoom.value, 1.125); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zoom and strength live in the panel and would carry over from the row before, so the
        // expected values hold only after this reset.
        edit_panel_reset();
        start();
        set_tool(c.tool);
        // Must follow set_tool, since the tool decides which rows have a rectangle.
        layout();
        if (c.pointer == kOverMap)
            point(400, 300);
        else if (c.pointer == kOverEmptyPanel)
            point(60, 500);
        else
            point_widget(c.pointer);
        // A release needs something to let go of: without this press, held would be 0 from the
        // start and the check would prove nothing.
        if (c.name == std::string("release")) key(kSelect, 1);
        EXPECT_EQ(key(c.code, c.down), c.answer);
        if (c.check) c.check(*this);
        edit_free();
        terrain_free(t);
    }
}

// The press counts overshoot on purpose. At 0.5 a press, 14 take the zoom from 1 to 8 and 22 take
// it from 8 to -3, so the remaining presses must leave the value at its limit.
TEST_F(Input, ZoomAndStrengthKeysStopAtTheirRange) {
    for (int i = 0; i < 20; i++) type('=');
    EXPECT_EQ(g_edit_panel.zoom.value, 8.0);
    for (int i = 0; i < 30; i++) type('-');
    EXPECT_EQ(g_edit_panel.zoom.value, -3.0);
    for (int i = 0; i < 50; i++) type('[');
    EXPECT_EQ(g_edit_panel.strength.value, -5.0);
}

TEST_F(Input, PanningMovesTheMapWithThePointer) {
    point(400, 300);
    key(kPan, 1);
    point(380, 310);
    ticks(1);
    // The pointer went 20 pixels left and 10 down. At 1/8 ft a pixel the view moves the opposite
    // way, to 66.5 and 62.75, so the ground stays under the pointer.
    EXPECT_FLOAT_EQ(g_editor.view_x, 64.0f + 20.0f / 8.0f);
    EXPECT_FLOAT_EQ(g_editor.view_z, 64.0f - 10.0f / 8.0f);
    key(kPan, 0);
    point(300, 300);
    ticks(1);
    EXPECT_FLOAT_EQ(g_editor.view_x, 64.0f + 20.0f / 8.0f);
}

TEST_F(Input, AHeldSliderFollowsThePointerWhileOverIt) {
    point_widget(kWidgetRadius);
    // A reference to the live slider, so each later read sees the current value.
    const MenuSlider& r = g_edit_panel.radius;
    point(r.track_x0, g_race.pointer_y);
    // The press itself sets the value, before any tick; later pointer moves take effect in
    // edit_update.
    EXPECT_EQ(key(kSelect, 1), 0);
    EXPECT_EQ(r.value, 1.0);
    point(r.track_x1 - 1, g_race.pointer_y);
    ticks(1);
    EXPECT_GT(r.value, 120.0);
    // Off the widget the drag stops.
    point(400, 300);
    ticks(1);
    EXPECT_GT(r.value, 120.0);
    key(kSelect, 0);
    EXPECT_EQ(g_editor.held, 0);
}

TEST_F(Input, ThePanelShowsEachToolsRowsAndCoversItsColumn) {
    struct Case {
        int32_t tool;
        std::vector<int32_t> rows;  // tool rows shown
    } cases[] = {
        {kToolRaise, {}},
        {kToolBillboards, {kWidgetBillboardSpacing, kWidgetHeight}},
        {kToolGradientPlacement, {kWidgetNewGradient, kWidgetCopyGradient}},
        {kToolGradientEdit, {kWidgetSegmentType, kWidgetGranularity, kWidgetSetFromTerrain, kWidgetFlatten}},
        {kToolTimingGate, {kWidgetSetSwitchPoint, kWidgetClearSwitchPoint}},
        {kToolTilemap, {kWidgetTile}},
        {kToolDecals, {kWidgetDecalSpacing, kWidgetOrientation, kWidgetHideDifferent}},
    };
    for (const Case& c : cases) {
        set_tool(c.tool);
        layout();
        // The rows from kWidgetBillboardSpacing up to "dummy" depend on the tool. A hidden one is
        // marked by a negative x0.
        for (int32_t i = kWidgetBillboardSpacing; i < kWidgetDummy; i++) {
            bool want = std::find(c.rows.begin(), c.rows.end(), i) != c.rows.end();
            EXPECT_EQ(edit_widget_rect(i)->x0 >= 0, want) << "tool " << c.tool << " widget " << i;
        }
        // Every shown row lies inside the column, below the one before.
        for (int32_t i = 1; i < kWidgetDummy; i++) {
            const WidgetRect* r = edit_widget_rect(i);
            if (r->x0 < 0) continue;
            EXPECT_GT(r->y0, 0);
            // 21 panel units of 512 / 64 = 8 pixels, so 168; the rows themselves end at 164.
            EXPECT_LE(r->x1, 21 * 512 / 64);
        }
    }
    // A 512 px window: a panel unit is 8 px; the first row 1.5 units down, rows 1.5 apart.
    auto corners = [](const WidgetRect& r) { return std::vector<int32_t>{r.x0, r.y0, r.x1, r.y1}; };
    EXPECT_EQ(corners(*edit_widget_rect(0)), (std::vector<int32_t>{4, 4, 164, 12}));
    EXPECT_EQ(corners(*edit_widget_rect(1)), (std::vector<int32_t>{4, 16, 164, 24}));
    EXPECT_EQ(corners(g_edit_panel.dummy.rect), (std::vector<int32_t>{0, 0, 160, 512}));
    // Below the rows, the pointer still hovers "dummy".
    point(100, 510);
    // Moving the pointer doesn't update hovered by itself, so the hit test is run here on the
    // rectangles of the last layout.
    edit_hover_test();
    EXPECT_EQ(g_editor.hovered, kWidgetDummy);
}

TEST_F(Input, AKeyboardToolSwitchTakesTheOldToolsRowsOutAtOnce) {
    set_tool(kToolDecals);
    layout();
    point_widget(kWidgetOrientation);
    // Remembers where the Orientation row was, to click there once the tool has changed. No
    // layout() may come between the switch and that click, or the test would no longer show that
    // the switch itself removes the row.
    int ox = g_race.pointer_x, oy = g_race.pointer_y;
    point(400, 300);
    EXPECT_EQ(type('1'), 1);  // Smooth, before the panel is drawn again
    EXPECT_EQ(g_editor.tool, kToolSmooth);
    int32_t index = g_edit_panel.orientation.index;
    point(ox, oy);
    EXPECT_EQ(key(kSelect, 1), 0);  // "dummy" now
    EXPECT_EQ(g_edit_panel.orientation.index, index);
    EXPECT_EQ(g_editor.held, kWidgetDummy + kHeldWidget);
}

// The maximum is the index of the last plain tile before the first transition, and never below 0.
// In the first case 0x000000, 0x010100 and 0x020200 have A equal to B and mask 0, while 0x000105
// has A 0, B 1 and mask 5, so the maximum is 2.
TEST_F(Input, TheTileSliderReachesThePlainTiles) {
    struct Case {
        std::vector<uint32_t> descriptors;  // per tile type: A << 16 | B << 8 | mask
        double max;
    } cases[] = {
        {{0x000000, 0x010100, 0x020200, 0x000105}, 2},
        {{0x010005}, 0},          // tile 0 is a transition
        {{0x000000, 0x010100}, 1},  // all plain: the count ends the loop
        {{}, 0},
    };
    for (const Case& c : cases) {
        edit_free();
        t->tiles.count = int32_t(c.descriptors.size());
        for (size_t i = 0; i < c.descriptors.size(); i++) t->tiles.types[i].descriptor = c.descriptors[i];
        // Above every maximum in the table, so edit_init has to pull the value down as well as set
        // the range.
        g_edit_panel.tile.value = 200;
        edit_init();
        EXPECT_EQ(g_edit_panel.tile.max, c.max);
        EXPECT_EQ(g_edit_panel.tile.value, c.max);
    }
}

}  // namespace
}  // namespace editor_test
