// The editor's map drawn for real on the generated Rabbit Hill: the ground
// seen from above in its own colours, the brush circle where the brush works
// at every zoom, and the gates' symbols and numbers where the gates are.
#include "editor/editor_brush.h"
#include "engine/scan.h"
#include "world/terrain_decals.h"
#include "world/timing_gates.h"
#include "world/track_objects.h"

#include "editor_gl_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct MapGl : EditorGl {};

TEST_F(MapGl, TheGroundShowsFromAboveInItsOwnColoursWithEitherPageMethod) {
    struct Case {
        int method;
        const char* name;
    };
    for (const Case& c : {Case{1, "software_pages"}, Case{3, "normal_maps"}}) {
        SCOPED_TRACE(c.name);
        load(c.method);
        if (HasFatalFailure()) return;
        g_editor.tool = kToolSmooth;
        g_render.ground_texture_detail_level = 2;
        edit_draw_map();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(g_render.ground_texture_detail_level, 2) << "the configured detail comes back";
        std::vector<uint8_t> px = read_frame(std::string("editor_map_ground_") + c.name);
        // Every pixel is ground: browns and greens of several shades, not
        // the white of untextured ground nor the black of fog.
        int white_px = 0, earthy = 0, total = width * height;
        double sum = 0, sum2 = 0;
        for (int i = 0; i < total; i++) {
            const uint8_t* p = &px[size_t(i) * 3];
            white_px += white(p);
            earthy += p[2] < std::max(p[0], p[1]);
            double lum = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            sum += lum, sum2 += lum * lum;
        }
        double mean = sum / total;
        EXPECT_LT(white_px, total / 100);
        EXPECT_GT(earthy, total * 9 / 10);
        EXPECT_GT(mean, 50.0) << "darkened towards the fog colour";
        EXPECT_GT(std::sqrt(sum2 / total - mean * mean), 4.0) << "one flat colour";
        if (c.method == 1) {
            // Straight down on the far pages, the map's colour is the page's.
            TerrainRecord* t = g_race.terrain;
            std::vector<uint8_t> page(size_t(t->page_size) * size_t(t->page_size) * 3);
            // The far page under the middle of the window, and a 64 ft square of it.
            const float page_feet = 128 * t->cell_size;
            int column = int(g_editor.view_x / page_feet), row = int(g_editor.view_z / page_feet);
            glBindTexture(GL_TEXTURE_2D, t->far_pages[row * (1 << (t->k - 6)) + column]);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, page.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            const float x0 = g_editor.view_x, z0 = g_editor.view_z, side = 64;
            const float texel = page_feet / float(t->page_size);
            std::array<double, 3> want = mean_rgb(page, t->page_size, int((x0 - float(column) * page_feet) / texel),
                                                  int((z0 - float(row) * page_feet) / texel), int(side / texel));
            int wx, wy;
            pixel_of(x0, z0 + side, &wx, &wy);
            std::array<double, 3> got = mean_rgb(px, width, wx, height - wy, int(side / scale()));
            for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], 6.0) << "channel " << k;
        }
        edit_free();
        track_free();
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        shader_delete_all();
    }
}

TEST_F(MapGl, TheDetailSettingComesBackWhateverTheMapDraws) {
    load(1);
    if (HasFatalFailure()) return;
    for (int tool : {int(kToolRaise), int(kToolDecals), int(kToolTimingGate)}) {
        g_editor.tool = tool;
        g_render.ground_texture_detail_level = 1;
        edit_draw();
        EXPECT_EQ(g_render.ground_texture_detail_level, 1) << "tool " << tool;
    }
    // A window without area draws no map and changes nothing.
    g_race.frame_height = 0;
    edit_draw_map();
    EXPECT_EQ(g_render.ground_texture_detail_level, 1);
}

TEST_F(MapGl, TheBrushCircleLiesItsRadiusFromThePointerAtEveryZoom) {
    load(1);
    if (HasFatalFailure()) return;
    g_editor.tool = kToolRaise;
    g_edit_panel.focus.value = 0;  // the outer circle only
    struct Case {
        double zoom, radius;
    };
    const Case cases[] = {{-1, 40}, {0, 24}, {0, 64}, {1, 64}, {2, 100}, {3, 64}, {5, 16}, {8, 128}};
    for (const Case& c : cases) {
        g_edit_panel.zoom.value = c.zoom;
        g_edit_panel.radius.value = c.radius;
        edit_draw_map();
        char name[64];
        std::snprintf(name, sizeof name, "editor_map_brush_z%g_r%g", c.zoom, c.radius);
        std::vector<uint8_t> px = read_frame(name);
        const int x = g_race.pointer_x, y = g_race.pointer_y;
        // Along the four directions from the pointer, the first white pixel.
        const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : dirs) {
            int hit = -1;
            for (int r = 1; r < 200 && hit < 0; r++) {
                int qx = x + d[0] * r, qy = y + d[1] * r;
                if (qx < 0 || qy < 0 || qx >= width || qy >= height) break;
                if (white(window_px(px, qx, qy))) hit = r;
            }
            EXPECT_NEAR(hit, c.radius, 1.0) << "zoom " << c.zoom << " radius " << c.radius << " dir " << d[0] << ","
                                            << d[1];
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MapGl, TheSnapBlockOutlinesTheBlockTheSnapWorksOn) {
    load(1);
    if (HasFatalFailure()) return;
    ASSERT_FLOAT_EQ(g_race.terrain->cell_size, 2.0f);
    g_editor.tool = kToolSnap;
    g_edit_panel.zoom.value = 3;  // 0.25 ft a pixel
    // The cell (2 ft) doubled until it reaches 2^Strength.
    struct Case {
        double strength;
        float block;
    };
    for (const Case& c : {Case{-2, 2}, Case{1, 2}, Case{3.5, 16}, Case{5, 32}}) {
        g_edit_panel.strength.value = c.strength;
        edit_draw_map();
        std::vector<uint8_t> px = read_frame("editor_map_snap_" + std::to_string(int(c.block)));
        float mx, mz;
        edit_pointer_map_point(&mx, &mz);
        const float x0 = std::floor(mx / c.block) * c.block, z0 = std::floor(mz / c.block) * c.block;
        int left, right, top, bottom, y;
        pixel_of(x0, z0, &left, &top);
        pixel_of(x0 + c.block, z0 + c.block, &right, &bottom);
        y = (top + bottom) / 2;
        std::string row;
        for (int x = left - 2; x <= right + 2; x++) row += white(window_px(px, x, y)) ? '#' : '.';
        // White at the block's two sides (within a pixel), nothing between.
        SCOPED_TRACE("strength " + std::to_string(c.strength) + ": " + row);
        EXPECT_NE(row.substr(1, 3).find('#'), std::string::npos);
        EXPECT_NE(row.substr(row.size() - 4, 3).find('#'), std::string::npos);
        EXPECT_EQ(row.substr(4, row.size() - 8).find('#'), std::string::npos);
    }
}

TEST_F(MapGl, GateSymbolsAndNumbersLieWhereTheGatesAre) {
    load(1);
    if (HasFatalFailure()) return;
    ASSERT_GE(g_race.gate_count, 2);
    g_editor.tool = kToolTimingGate;
    for (int i = 0; i < 2; i++) {
        const Gate& g = g_race.gates[i];
        SCOPED_TRACE("gate " + std::to_string(i));
        // Zoom 5: the symbol unit is 1 ft, 16 px; the pick circle (half of it)
        // is drawn as a black band on a grey one, white on black when selected.
        g_editor.gate = 1;
        g_edit_panel.zoom.value = 5;
        const float u = edit_symbol_unit();
        ASSERT_FLOAT_EQ(u, 1.0f);
        const bool selected = i == g_editor.gate;
        float len = std::hypot(g.nx, g.nz);
        const float places[2][2] = {{g.x, g.z}, {g.x + g.radius * g.nx / len, g.z + g.radius * g.nz / len}};
        for (int c = 0; c < 2; c++) {
            // Centre (c 0) and handle (c 1), each in the middle of the view.
            g_editor.view_x = places[c][0], g_editor.view_z = places[c][1];
            edit_draw_map();
            std::vector<uint8_t> px = read_frame("editor_map_gate_" + std::to_string(i) + "_" + std::to_string(c));
            auto probe = [&](float dx, float dz) {
                int wx, wy;
                pixel_of(places[c][0] + dx, places[c][1] + dz, &wx, &wy);
                return window_px(px, wx, wy);
            };
            for (float d : {-1.0f, 1.0f}) {
                const uint8_t* inner = probe(0, d * u / 2);
                const uint8_t* outer = probe(0, d * 0.67f * u);
                if (selected) {
                    EXPECT_TRUE(white(inner)) << int(inner[0]) << " place " << c;
                    EXPECT_TRUE(dark(outer)) << int(outer[0]) << " place " << c;
                } else {
                    EXPECT_TRUE(dark(inner)) << int(inner[0]) << " place " << c;
                    EXPECT_NEAR(outer[0], 128, 8) << " place " << c;
                }
            }
            // Within the ring, the ground.
            const uint8_t* middle = probe(u / 8, u / 8);
            EXPECT_FALSE(dark(middle) || white(middle)) << " place " << c;
        }

        // Zoom 2 and 3 (0.5 and 0.25 ft a pixel): the number's white ink lies
        // above and to the right of the centre, within its 25 ft (no gate
        // selected: only the numbers are white).
        g_editor.gate = -1;
        int ink_height[2] = {};
        for (int z = 2; z <= 3; z++) {
            g_edit_panel.zoom.value = z;
            g_editor.view_x = g.x + 10, g_editor.view_z = g.z - 10;
            edit_draw_map();
            std::vector<uint8_t> frame = read_frame("editor_map_gate_number_" + std::to_string(i) + "_z" +
                                                    std::to_string(z));
            int cx, cy;
            pixel_of(g.x, g.z, &cx, &cy);
            const int box = int(std::lround(25 / scale()));
            int top = height, bottom = -1, inside = 0, near_outside = 0;
            for (int y = std::max(0, cy - 2 * box); y < std::min(height, cy + box); y++)
                for (int x = std::max(0, cx - box); x < std::min(width, cx + 2 * box); x++) {
                    if (!white(window_px(frame, x, y))) continue;
                    bool in = x >= cx - 2 && x < cx + box && y > cy - box - 2 && y <= cy + 2;
                    if (!in) {
                        near_outside++;
                        continue;
                    }
                    inside++;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            EXPECT_GT(inside, 20) << "zoom " << z;
            EXPECT_EQ(near_outside, 0) << "zoom " << z;
            ink_height[z - 2] = bottom - top + 1;
            EXPECT_LE(ink_height[z - 2], box + 2);
            EXPECT_GT(ink_height[z - 2], box / 2);
        }
        EXPECT_NEAR(double(ink_height[1]) / ink_height[0], 2.0, 0.1) << "25 ft at every zoom";
    }
}

// The darkest and brightest red over the pixels within r of a window pixel.
int darkest(const std::vector<uint8_t>& px, const MapGl& f, int x, int y, int r) {
    int v = 255;
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++) v = std::min(v, int(f.window_px(px, x + dx, y + dy)[0]));
    return v;
}

TEST_F(MapGl, TheProfileGraphLiesToPlusXOfTheStartWhateverTheGradientGoes) {
    load(1);
    if (HasFatalFailure()) return;
    g_edit_panel.zoom.value = 2;  // 0.5 ft a pixel
    g_editor.view_x = 700, g_editor.view_z = 600;
    g_race.pointer_x = 320, g_race.pointer_y = 256;
    ASSERT_EQ(edit_gradient_new(), 1);
    Gradient* g = edit_selected_gradient();
    // From (650, 640) back towards lower x, with a curve up to 30 ft.
    g->sx = 650, g->sz = 640, g->ex = 600, g->ez = 640;
    g->points.count = g->types.count = 0;
    const ProfilePoint points[] = {{0, 0}, {20, 30}, {50, 10}};
    const uint8_t types[] = {kSegmentLine, kSegmentCurve, kSegmentLine};
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(vorn_array_append(&g->points, &points[i]));
        ASSERT_TRUE(vorn_array_append(&g->types, &types[i]));
    }
    g_editor.tool = kToolGradientEdit;
    g_editor.point = 2;
    edit_draw_map();
    std::vector<uint8_t> graph = read_frame("editor_map_profile_graph");
    // Without a selected gradient nothing is drawn: the same as no gradients.
    g_editor.gradient = -1;
    edit_draw_map();
    std::vector<uint8_t> unselected = read_frame("editor_map_profile_unselected");
    int32_t count = g_editor.gradients.count;
    g_editor.gradients.count = 0;
    edit_draw_map();
    g_editor.gradients.count = count;
    EXPECT_EQ(read_frame("editor_map_no_gradients"), unselected);

    int x, y;
    // The graph's light backdrop over 0..50 ft and heights 0..100, at +x of the start only.
    pixel_of(650 + 25 + 1.2f, 640 - 50 - 1.2f, &x, &y);
    EXPECT_GT(int(window_px(graph, x, y)[1]), int(window_px(unselected, x, y)[1]) + 20);
    pixel_of(650 - 25 + 1.2f, 640 - 50 - 1.2f, &x, &y);
    EXPECT_EQ(int(window_px(graph, x, y)[1]), int(window_px(unselected, x, y)[1]));
    // The black outline through the points: up the last point's distance
    // from height 0 to its 10 ft, and over the curve's top near 30 ft.
    pixel_of(650 + 50, 640 - 5, &x, &y);
    EXPECT_LT(darkest(graph, *this, x, y, 1), 20);
    pixel_of(650 + 50 + 4, 640 - 5, &x, &y);
    EXPECT_GT(darkest(graph, *this, x, y, 1), 40);
    pixel_of(650 + 20, 640 - 30, &x, &y);
    EXPECT_LT(darkest(graph, *this, x, y, 1), 20);
}

TEST_F(MapGl, StatueAndBillboardSymbolsRingWhereTheirPicksTest) {
    load(1);
    if (HasFatalFailure()) return;
    g_edit_panel.zoom.value = 5;  // unit 1 ft, 16 px
    const float u = edit_symbol_unit(), h = edit_handle_distance();
    // A statue has its pick circle and its turning handle 4 units ahead
    // (forward is (-sin a, -cos a)); a billboard its pick circle.
    struct Place {
        float x, z, angle;
        bool handle;
    };
    auto statue = [&](int i) {
        const Statue& s = *track_statue(i);
        return Place{s.x, s.z, s.angle, true};
    };
    auto billboard = [&](int i) {
        const Billboard& b = *track_billboard(g_race.first_editable_billboard + i);
        return Place{b.x, b.z, 0, false};
    };
    struct Case {
        int tool;
        int count;
        std::function<Place(int)> place;
        int32_t* selection;
        int32_t first;
    };
    const Case cases[] = {{kToolStatues, g_objects.statues.count, statue, &g_editor.statue, 0},
                          {kToolBillboards, g_objects.billboards.count - g_race.first_editable_billboard, billboard,
                           &g_editor.billboard, g_race.first_editable_billboard}};
    for (const Case& c : cases) {
        ASSERT_GE(c.count, 2) << "tool " << c.tool;
        g_editor.tool = c.tool;
        *c.selection = c.first + 1;
        for (int i = 0; i < 2; i++) {
            SCOPED_TRACE("tool " + std::to_string(c.tool) + " object " + std::to_string(i));
            Place p = c.place(i);
            g_editor.view_x = p.x, g_editor.view_z = p.z;
            edit_draw_map();
            std::vector<uint8_t> px =
                read_frame("editor_map_object_" + std::to_string(c.tool) + "_" + std::to_string(i));
            const float ring[2][2] = {{p.x, p.z}, {p.x - h * std::sin(p.angle), p.z - h * std::cos(p.angle)}};
            for (int k = 0; k < (p.handle ? 2 : 1); k++) {
                // Across the ring, sideways to the forward direction.
                int x, y;
                pixel_of(ring[k][0] + std::cos(p.angle) * u / 2, ring[k][1] - std::sin(p.angle) * u / 2, &x, &y);
                const uint8_t* inner = window_px(px, x, y);
                if (c.first + i == *c.selection)
                    EXPECT_TRUE(white(inner)) << int(inner[0]) << " ring " << k;
                else
                    EXPECT_TRUE(dark(inner)) << int(inner[0]) << " ring " << k;
            }
        }
    }
}

TEST_F(MapGl, DecalSymbolsOnlyNearThePointerAndOfTheSelectedKindWhenAsked) {
    load(1);
    if (HasFatalFailure()) return;
    TerrainRecord* t = g_race.terrain;
    // Three dirt decals 0, 60 and 130 ft right of the pointer, one of grass 40 ft left.
    const char text[] = "[500 500] 0 4 1 @dirt.png\n[560 500] 0 4 1 @dirt.png\n[630 500] 0 4 1 @dirt.png\n"
                        "[460 500] 0 4 1 @grass.png\n";
    ScanMemory m = scan_memory(text);
    terrain_parse_decals(t, scan_source_memory(&m));
    ASSERT_EQ(t->decals.count, 4);
    g_editor.tool = kToolDecals;
    g_editor.decal = 0;
    g_edit_panel.zoom.value = 2;  // 0.5 ft a pixel: unit 2.56 ft, 5 px
    g_editor.view_x = 500, g_editor.view_z = 500;
    g_race.pointer_x = 320, g_race.pointer_y = 256;
    const float u = edit_symbol_unit();
    // The ring's inner tone around decal i's pick circle: 'W' white, 'D'
    // black, '-' no symbol.
    auto ring = [&](const std::vector<uint8_t>& px, int i) {
        const Decal* d = static_cast<const Decal*>(vorn_array_at(&t->decals, i));
        int white_px = 0, dark_px = 0;
        for (int k = 0; k < 16; k++) {
            float a = float(k) * 2 * float(M_PI) / 16;
            int x, y;
            pixel_of(d->x + std::sin(a) * u / 2, d->z + std::cos(a) * u / 2, &x, &y);
            if (x < 0 || y < 0 || x >= width || y >= height) return '?';
            white_px += white(window_px(px, x, y));
            dark_px += dark(window_px(px, x, y));
        }
        return white_px > 8 ? 'W' : dark_px > 8 ? 'D' : '-';
    };
    struct Case {
        int hide;
        const char* want;  // decals 0..3
    };
    for (const Case& c : {Case{0, "WD-D"}, Case{1, "WD--"}}) {
        g_edit_panel.hide_different.index = c.hide;
        edit_draw_map();
        std::vector<uint8_t> px = read_frame("editor_map_decals_" + std::to_string(c.hide));
        std::string got;
        for (int i = 0; i < 4; i++) got += ring(px, i);
        EXPECT_EQ(got, c.want) << "hide different " << c.hide;
    }
}

}  // namespace
