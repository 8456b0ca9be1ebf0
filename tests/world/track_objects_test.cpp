/*
 * Checks the trackside objects: reading billboards, statues and flaggers from text, writing them
 * back, finding a statue's textures, and the grid, culling and turning of statues. Most tests pass
 * text to a reader or add statues directly, then look at g_objects, with the fixture's fake assets
 * standing in for real loading. The text writers start at the first editable index in g_race, so a
 * test that saves marks that index before it reads. The statue grid is filled by
 * statue_grid_rebuild, which has to run after statues change and before the grid is examined.
 */
#include "world_fixture.h"

#include "world/statue_draw.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <cmath>

namespace {

using TrackObjectsTest = WorldFixture;

// Takes the present counts as the first editable indices, so objects added later are written by
// the text functions and those already there are left out.
void editable_from_start() {
    g_race.first_editable_billboard = g_objects.billboards.count;
    g_race.first_editable_statue = g_objects.statues.count;
}

TEST_F(TrackObjectsTest, BillboardTintPrefixParsesAndRoundTrips) {
    editable_from_start();
    // The prefix needs six hex digits and a closing #: ff8000 gives 255, 128, 0, and alpha stays
    // 255. The second name has no such prefix, so the # and digits remain part of the name and the
    // tint stays white.
    read_text("\n[ 1 2 3 ] 4 0.5 #ff8000#tree.png\n[ 5 0 6 ] 7 1 #12345tree.png\n[ 8 1 9 ] 2 2 missing.png\n",
              track_billboards_read);
    ASSERT_EQ(g_objects.billboards.count, 3);
    const Billboard* b = track_billboard(0);
    EXPECT_EQ(b->tint[0], 255);
    EXPECT_EQ(b->tint[1], 128);
    EXPECT_EQ(b->tint[2], 0);
    EXPECT_EQ(b->tint[3], 255);
    EXPECT_STREQ(b->name, "tree.png");
    EXPECT_FLOAT_EQ(b->y, 12.0f);  // ground 10 + offset 2
    EXPECT_STREQ(track_billboard(1)->name, "#12345tree.png");
    EXPECT_EQ(track_billboard(1)->tint[1], 255);
    // A texture that did not load keeps its name for the next save.
    EXPECT_EQ(track_billboard(2)->texture, 0u);
    std::string text = track_billboards_text();
    EXPECT_NE(text.find("#ff8000#tree.png\n"), std::string::npos);
    EXPECT_NE(text.find(" missing.png\n"), std::string::npos);
    EXPECT_EQ(g_objects.billboard_scratch.count, 3);
    track_objects_init();
    // The mark is a count, so it is set after the init and before the read; the text written next
    // then holds just the billboards of this read.
    editable_from_start();
    read_text(text, track_billboards_read);
    EXPECT_EQ(track_billboards_text(), text);
}

TEST_F(TrackObjectsTest, StatuesKeepNamesShapesAndFacing) {
    track_statue_add(1, 0, 1, 0, nullptr, nullptr, "@fixed.shp");  // not editable
    editable_from_start();
    read_text(
        "[ 10 1 20 ] 0.5 null tex.png @fence.shp\n"
        "[ 30 0 40 ] 4.0 tree.zm tree.png null\n"
        "[ 50 0 60 ] -7 wall.zm wall.png @missing.shp\n",
        track_statues_read);
    // The fixed statue has index 0, so the three from the text are 1 to 3.
    ASSERT_EQ(g_objects.statues.count, 4);
    const Statue* a = track_statue(1);
    EXPECT_EQ(a->model, nullptr);
    EXPECT_EQ(a->texture, 0u);  // no model, so no texture
    EXPECT_NE(a->shape, nullptr);
    EXPECT_FLOAT_EQ(a->y, 11.0f);
    const Statue* b = track_statue(2);
    // The 4.0 in this entry does not turn the statue: it becomes a facing distance of 16, and the
    // orientation starts out unrotated.
    EXPECT_FLOAT_EQ(b->facing_distance, 16.0f);
    EXPECT_EQ(b->orientation[0][0], 1.0f);
    EXPECT_EQ(b->orientation[0][2], 0.0f);
    EXPECT_EQ(track_statue(3)->shape, nullptr);
    EXPECT_TRUE(shown("Warning: missing shape file @missing.shp"));
    std::string text = track_statues_text();
    EXPECT_EQ(text.find("fixed"), std::string::npos);
    EXPECT_NE(text.find("null tex.png @fence.shp\n"), std::string::npos);
    EXPECT_NE(text.find("tree.zm tree.png null\n"), std::string::npos);
    EXPECT_NE(text.find("wall.zm wall.png null\n"), std::string::npos);  // the missing shape collides with nothing
}

TEST_F(TrackObjectsTest, FlaggersReadInOrderAndClampTheirGates) {
    // The gate numbers are clamped against this count, so it must be set before the read. With
    // three gates the range is -1 to 2: -9 becomes -1 and 7 becomes 2.
    g_race.gate_count = 3;
    read_text(
        "[ 1 0 1 ] [ 9 0 1 ] 6 0.5 start1.png s2 s3 s4 s5\n"
        "[ 2 0 2 ] 5 0.5 lap1.png l2 l3 l4\n"
        "[ 3 0 3 ] 5 0.5 -9 0 2 7 wave_a.png wave_b.png\n"
        "[ 4 0 4 ] 5 0.5 1 1 1 1 only_one_name\n",
        track_flaggers_read);
    // Put back before the first ASSERT, which could leave the test early with a count of 3 and no
    // gates behind it.
    g_race.gate_count = 0;
    EXPECT_FLOAT_EQ(g_objects.start_flagger.walk_time, 1.0f);  // left out
    EXPECT_FLOAT_EQ(g_objects.start_flagger.b[0], 9.0f);
    EXPECT_EQ(g_objects.start_flagger.billboard, 0);
    EXPECT_EQ(g_objects.lap_flagger.billboard, 1);
    ASSERT_EQ(g_objects.flaggers.count, 1);
    const ExtraFlagger* e = vorn_array_items<ExtraFlagger>(&g_objects.flaggers);
    EXPECT_EQ(e->gates[0], -1);
    EXPECT_EQ(e->gates[3], 2);
    EXPECT_EQ(g_objects.billboards.count, 3);  // the incomplete last entry adds nothing
}

TEST_F(TrackObjectsTest, BadObjectFilesReadNothingAndNeverCrash) {
    const char* cases[] = {"", "\xff[ 1 2 3 ] 4 5 x", "[ nan 0 0 ] 1 1 x", "[ 1e39 0 0 ] 1 1 x", "[ 1 2 3 ] 4",
                           "[[[[[[[[[[", "null null null"};
    for (const char* c : cases) {
        read_text(c, track_billboards_read);
        read_text(c, track_statues_read);
        read_text(c, track_flaggers_read);
    }
    // Nothing is reset between the texts, so these zeros cover all 21 reads. Flaggers add
    // billboards too, so a flagger accepted by mistake would show here.
    EXPECT_EQ(g_objects.billboards.count, 0);
    EXPECT_EQ(g_objects.statues.count, 0);
}

TEST_F(TrackObjectsTest, StatueGridCoversTheMiddleThreeQuarters) {
    float w = t->world_size;
    EXPECT_EQ(statue_grid_cell(w / 2 - 0.01f), 3);
    EXPECT_EQ(statue_grid_cell(w / 2), 4);
    // The grid starts at w/8 and its eight cells are 3w/32 wide. 3w/8 lies w/4 past the start, or
    // 2.67 cells, hence cell 2. Positions outside go to the nearest edge cell.
    EXPECT_EQ(statue_grid_cell(3 * w / 8), 2);
    EXPECT_EQ(statue_grid_cell(w / 10), 0);
    // Converting NaN or 1e30 to int is undefined in C++, so both have to be settled while still
    // floats.
    EXPECT_EQ(statue_grid_cell(NAN), 0);
    EXPECT_EQ(statue_grid_cell(1e30f), 7);
    int32_t s = track_statue_add(w / 2, 0, 3 * w / 8, 0, nullptr, nullptr, "@box.shp");
    track_statue_add(w / 2, 0, w / 2, 0, nullptr, nullptr, nullptr);  // no shape: not in the grid
    statue_grid_rebuild();
    EXPECT_EQ(g_objects.statue_grid[2][3].count, 1);
    EXPECT_EQ(g_objects.statue_grid[2][4].count, 1);
    EXPECT_EQ(*vorn_array_items<int32_t>(&g_objects.statue_grid[2][4]), s);
    int total = 0;
    for (auto& row : g_objects.statue_grid)
        for (auto& cell : row) total += cell.count;
    // The shapeless statue stands where four cells meet, so it would raise this total if it were
    // entered.
    EXPECT_EQ(total, 2);
}

// Normal and specular maps: by the texture's name (its "-repeat" form for a
// repeating texture), then by the model's name; the first that loads.
TEST_F(TrackObjectsTest, StatueMapsAreFoundByTextureThenModel) {
    // Static because the loaders are plain function pointers: a lambda converted to one cannot
    // capture locals. A file's texture id is its place in kFiles plus one.
    static std::vector<std::string> asked;
    static const char* const kFiles[] = {"@fence-repeat.png", "@fence_spec-repeat.ppm", "@wall_norm.ppm",
                                         "@rock.png", "@rock_norm.png", "@rock_spec.seq"};
    asked.clear();
    g_track_assets.texture_load = [](const char* name) -> uint32_t {
        asked.push_back(name);
        for (uint32_t i = 0; i < 6; i++)
            if (std::strcmp(name, kFiles[i]) == 0) return i + 1;
        return 0;
    };
    // A statue without a model gets no texture, so the loader must return something other than
    // null.
    g_track_assets.model_load = [](const char*) { return reinterpret_cast<ModelPart*>(&asked); };
    const Statue* fence = track_statue(track_statue_add(1, 0, 1, 0, "@wall.zm", "@fence-repeat.png", nullptr));
    EXPECT_EQ(fence->texture, 1u);
    EXPECT_EQ(fence->normal_map, 3u);
    EXPECT_EQ(fence->specular_map, 2u);
    const std::vector<std::string> normal_search = {"@fence-repeat.png",      "@fence_norm-repeat.seq",
                                                    "@fence_norm-repeat.png", "@fence_norm-repeat.ppm",
                                                    "@wall_norm.seq",         "@wall_norm.png",
                                                    "@wall_norm.ppm"};
    // Only the first seven requests belong to the texture and the normal map; the search for the
    // specular map follows them.
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 7), normal_search);
    const Statue* rock = track_statue(track_statue_add(2, 0, 2, 0, "@rock.zm", "@rock.png", nullptr));
    EXPECT_EQ(rock->normal_map, 5u);
    EXPECT_EQ(rock->specular_map, 6u);
}

TEST_F(TrackObjectsTest, SuffixedTextureNeedsTheEnding) {
    EXPECT_NE(track_load_texture_suffixed("@bike.png", ".png", "_norm.png"), 0u);
    // The fake loader accepts any name without "missing" in it, so 0 here means the name was
    // refused for its ending.
    EXPECT_EQ(track_load_texture_suffixed("@bike.png", ".jpg", "_norm.png"), 0u);
    EXPECT_EQ(track_load_texture_suffixed("@missing.png", ".png", "_norm.png"), 0u);
}

}  // namespace

namespace {

// Every (cell, statue) pair of the grid, to compare with what it should hold.
std::vector<std::pair<int, int32_t>> grid_entries() {
    std::vector<std::pair<int, int32_t>> e;
    for (int z = 0; z < kStatueGridCells; z++)
        for (int x = 0; x < kStatueGridCells; x++) {
            const DynArray& cell = g_objects.statue_grid[z][x];
            for (int32_t i = 0; i < cell.count; i++) e.push_back({z * 8 + x, vorn_array_items<int32_t>(&cell)[i]});
        }
    // Sorted so that comparisons do not depend on the order in which a cell received its statues.
    std::sort(e.begin(), e.end());
    return e;
}

}  // namespace

TEST_F(TrackObjectsTest, StatueGridFollowsAddsMovesAndRemovals) {
    const float w = t->world_size;
    const int32_t a = track_statue_add(w / 2, 0, 3 * w / 8, 0, nullptr, nullptr, "@box.shp");   // cells x 3-4, z 2
    const int32_t b = track_statue_add(w / 16, 0, w / 16, 0, nullptr, nullptr, "@box.shp");     // the corner cell
    const int32_t c = track_statue_add(7 * w / 8, 0, w / 2, 0, nullptr, nullptr, "@box.shp");   // x 7, z 3-4
    statue_grid_rebuild();
    using E = std::vector<std::pair<int, int32_t>>;
    EXPECT_EQ(grid_entries(), (E{{0, b}, {2 * 8 + 3, a}, {2 * 8 + 4, a}, {3 * 8 + 7, c}, {4 * 8 + 7, c}}));

    // Moved, then the first removed with the last taking its index (as the editor deletes).
    track_statue(b)->x = 3 * w / 4;  // cell 6 in x
    statue_grid_rebuild();
    EXPECT_EQ(grid_entries(), (E{{6, b}, {2 * 8 + 3, a}, {2 * 8 + 4, a}, {3 * 8 + 7, c}, {4 * 8 + 7, c}}));
    // Statue a's shape is freed before the copy overwrites the pointer to it. Lowering the count
    // then drops c's old slot, leaving a single owner for the shape that both slots now point to.
    g_track_assets.shape_free(track_statue(a)->shape);
    *track_statue(a) = *track_statue(c);
    g_objects.statues.count--;
    statue_grid_rebuild();
    EXPECT_EQ(grid_entries(), (E{{6, b}, {3 * 8 + 7, a}, {4 * 8 + 7, a}}));
    // A rebuild of an unchanged list gives the same grid, not a second copy.
    statue_grid_rebuild();
    EXPECT_EQ(grid_entries().size(), 3u);
}

TEST_F(TrackObjectsTest, StatuesAreCulledByDetailAndTurnToAFarEye) {
    Statue s{};
    s.x = 100, s.y = 0, s.z = 0;
    struct Cull {
        float eye_x;
        int detail;
        bool culled;
    };
    // The limits at detail 1 and 5 fit 20 ft times the detail squared: 20 and 500. Details 11 and
    // 50 keep the statue well beyond what that would give, 2420 and 50000 ft.
    for (const Cull& k : {Cull{100 + 19, 1, false}, Cull{100 + 21, 1, true}, Cull{100 + 499, 5, false},
                          Cull{100 + 501, 5, true}, Cull{100 + 5000, 11, false}, Cull{100 + 1e6f, 50, false}}) {
        const float eye[3] = {k.eye_x, 0, 0};
        EXPECT_EQ(statue_culled(s, eye, k.detail), k.culled) << k.eye_x << " at detail " << k.detail;
    }

    // Facing distance 16 (bias 0, scale 1): turned once the eye is 16 ft away or more.
    s.facing_distance = 16;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) s.orientation[r][c] = r == c ? 1.0f : 0.0f;
    const float far_eye[3] = {100, 0, 20};  // along +z
    EXPECT_EQ(statue_face_eye(&s, far_eye, 0, 1), 1);
    // Its forward axis (third column) points at the eye, up stays up.
    EXPECT_NEAR(s.orientation[2][2], 1, 1e-6f);
    EXPECT_NEAR(s.orientation[1][1], 1, 1e-6f);
    EXPECT_NEAR(s.orientation[0][0], 1, 1e-6f);
    const float side_eye[3] = {100 + 30, 0, 0};  // along +x
    // The eye along +z left the matrix at identity, so this is the case that shows a real turn.
    // Forward becomes (1, 0, 0), and up x forward gives a right axis of (0, 0, -1), stored in the
    // first column.
    EXPECT_EQ(statue_face_eye(&s, side_eye, 0, 1), 1);
    EXPECT_NEAR(s.orientation[0][2], 1, 1e-6f);
    EXPECT_NEAR(s.orientation[2][0], -1, 1e-6f);  // right = up x forward
    // Closer than 16 ft it keeps the last turn.
    const float near_eye[3] = {100, 0, -10};
    EXPECT_EQ(statue_face_eye(&s, near_eye, 0, 1), 0);
    EXPECT_NEAR(s.orientation[0][2], 1, 1e-6f);
}
