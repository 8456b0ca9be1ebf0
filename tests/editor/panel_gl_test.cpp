// The tool panel drawn for real over the map: a darkened column on the left
// of the window, the current tool's button lit, each row where its rectangle
// says, and in Tilemap Edit the picture of the tile the slider names.
#include "world/tileinfo.h"

#include "editor_gl_fixture.h"

namespace {

struct PanelGl : EditorGl {
    double mean(const std::vector<uint8_t>& px, const WidgetRect& r, int c) {
        double sum = 0;
        int n = 0;
        for (int y = r.y0 + 2; y < r.y1 - 2; y++)
            for (int x = r.x0 + 2; x < r.x1 - 2; x++, n++) sum += window_px(px, x, y)[c];
        return n ? sum / n : -1;
    }
};

TEST_F(PanelGl, TheColumnDarkensTheLeftOfTheMapAndLightsTheCurrentTool) {
    load(1);
    if (HasFatalFailure()) return;
    g_editor.tool = kToolSmooth;
    edit_draw_map();
    std::vector<uint8_t> map = read_frame("editor_map_alone");
    edit_draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> px = read_frame("editor_panel");
    // Below the rows: the column at half the map, the map side as the map drew it.
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(at(px, 40, 10)[c], at(map, 40, 10)[c] / 2, 3) << "channel " << c;
        EXPECT_EQ(at(px, 400, 10)[c], at(map, 400, 10)[c]);
        EXPECT_EQ(at(px, 21 * 512 / 64 + 8, 10)[c], at(map, 21 * 512 / 64 + 8, 10)[c]);
    }
    // The current tool's box is light, the others are not.
    double current = mean(px, *edit_widget_rect(kToolSmooth), 0);
    double other = mean(px, *edit_widget_rect(kToolRaise), 0);
    EXPECT_GT(current, other + 60) << current << " " << other;
    // Text shows in the rows: pixels well above the box around them.
    const WidgetRect& r = *edit_widget_rect(kToolRaise);
    int lit = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) lit += window_px(px, x, y)[0] > other + 60;
    EXPECT_GT(lit, 20);
}

TEST_F(PanelGl, TilemapEditShowsThePictureOfTheTileTheSliderNames) {
    load(1);
    if (HasFatalFailure()) return;
    const TileTable& tiles = g_race.terrain->tiles;
    ASSERT_GE(tiles.count, 2);
    g_editor.tool = kToolTilemap;
    // 0 dirt and 1 grass by their pictures; a value past the tile types
    // (a slider left from a larger table) names none and draws nothing.
    for (double value : {0.0, 1.75, double(tiles.count), 255.0}) {
        SCOPED_TRACE("tile " + std::to_string(value));
        g_edit_panel.tile.value = value;
        edit_draw_map();
        std::vector<uint8_t> map = read_frame("editor_tile_map");
        edit_draw();
        std::vector<uint8_t> px = read_frame("editor_tile_panel_" + std::to_string(int(value)));
        // The picture: 4 x 4 units (8 px each) half a unit in and half a unit
        // below the slider's row.
        const WidgetRect& slider = *edit_widget_rect(kWidgetTile);
        ASSERT_GE(slider.y1, 0);
        const int x0 = 8 + 4, y0 = slider.y1 + 4 + 4, side = 24;
        std::array<double, 3> got = mean_rgb(px, width, x0, height - y0 - side, side);
        std::array<double, 3> under = mean_rgb(map, width, x0, height - y0 - side, side);
        const int type = int(value);
        if (type >= tiles.count) {
            EXPECT_EQ(edit_panel_tile_type(), -1);
            for (int c = 0; c < 3; c++) EXPECT_NEAR(got[c], under[c] / 2, 3) << "channel " << c;
            continue;
        }
        EXPECT_EQ(edit_panel_tile_type(), type);
        // The tile's own image (RGBA, level 0), whole: the picture shows it all.
        const TileType& t = tiles.types[type];
        ASSERT_NE(t.image, nullptr);
        std::array<double, 3> want{};
        for (int i = 0; i < t.image_width * t.image_height; i++)
            for (int c = 0; c < 3; c++) want[c] += t.image[size_t(i) * 4 + size_t(c)];
        for (double& v : want) v /= double(t.image_width) * t.image_height;
        for (int c = 0; c < 3; c++) EXPECT_NEAR(got[c], want[c], 10) << "channel " << c;
    }
}

}  // namespace
