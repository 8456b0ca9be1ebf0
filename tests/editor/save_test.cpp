// Saving a track from the editor and loading it again; the switch points of
// its gates.
#include "editor/editor_hooks.h"
#include "editor/editor_save.h"
#include "editor/editor_tools.h"

#include "editor_fixture.h"
#include "race/app_hooks.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_assets.h"
#include "world/track_objects.h"

#include <cmath>

namespace editor_test {
namespace {

struct FakeAssets {
    static uint32_t texture(const char* name) { return uint32_t(std::strlen(name) + 1000); }
    static CollisionShape* shape(const char*) { return static_cast<CollisionShape*>(std::malloc(8)); }
    static void shape_free(CollisionShape* s) { std::free(s); }
    static float radius(const CollisionShape*) { return 2.0f; }
};

// Low byte first: 0x1234 becomes the bytes 34 12.
std::string u16le(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }

// In the lap rows, 100000 added to a gate index marks an entry that is no switch point. The first
// lap 0 1 2 thus has three segments, and the normal lap 0 100001 2 has two.
const char kGates[] =
    "startinggate:\n[5.000000 0.000000 5.000000] 0.500000\n"
    "checkpoints:\n8.000000 [20.000000 0.000000 20.000000] [1.000000 0.000000 0.000000]\n"
    "8.000000 [100.000000 0.000000 20.000000] [0.000000 0.000000 1.000000]\n"
    "8.000000 [60.000000 0.000000 100.000000] [-1.000000 0.000000 0.000000]\n"
    "firstlap:\n0 1 2 \nnormallap:\n0 100001 2 \n";

// The track's files the save writes, beside the height image.
const char* const kSavedFiles[] = {"billboards", "timing_gates", "terrain.hf", "shading.ppm", "shadingx2.ppm",
                                   "tilemap",    "statues",      "edinfo"};

struct Save : EditorFixture {
    // Copied when the fixture is constructed, before SetUp replaces the loaders, so TearDown can
    // put the real ones back.
    TrackAssets saved_assets = g_track_assets;

    // The fakes and editor hooks are in place before a test loads the track. Loading is left to
    // the tests, since one of them rewrites the files first.
    void SetUp() override {
        EditorFixture::SetUp();
        g_track_assets.texture_load = FakeAssets::texture;
        g_track_assets.shape_instance = FakeAssets::shape;
        g_track_assets.shape_free = FakeAssets::shape_free;
        g_track_assets.shape_radius = FakeAssets::radius;
        editor_hooks_install();
        g_track_editor_enabled = 1;
        write_track(kGates);
    }
    void TearDown() override {
        // The track is freed while the fake loaders are still installed, so memory from the fake
        // shape loader meets its matching free.
        track_free();
        g_track_editor_enabled = 0;
        g_track_hooks = TrackHooks{};
        app_hooks_reset();
        g_track_assets = saved_assets;
        EditorFixture::TearDown();
    }
    // A k = 6 track of cell 1 with two tile types, billboards (one tinted),
    // statues (one without a texture) and a course with a flagged lap entry.
    void write_track(const std::string& gates) {
        // The header is k, cell size, lowest and highest height; 129 samples a side is 2 * 2^6 +
        // 1.
        std::string hf = "6 1 -5 30\n:";
        for (int z = 0; z < 129; z++)
            for (int x = 0; x < 129; x++) hf += u16le(uint16_t(x * 400 + z * 97));
        data.write("edtrack/terrain.hf", hf);
        std::string ppm = "P6\n129 129\n255\n";
        for (int i = 0; i < 129 * 129 * 3; i++) ppm += char(i % 113);
        data.write("edtrack/shadingx2.ppm", ppm);
        data.write("edtrack/tileinfo", "texture @tile0.ppm\naddtile\ntexture @tile1.ppm\naddtile\n");
        std::string map;
        // Runs of seven equal tiles do not divide the row length of 64, so neighbouring rows
        // differ and a shifted or swapped map would show.
        for (int i = 0; i < 64 * 64; i++) map += char((i / 7) % 2);
        data.write("edtrack/tilemap", map);
        data.write("edtrack/billboards",
                   "[10.000000 0.500000 20.000000] 6.000000 0.500000 @tree.png\n"
                   "[30.250000 0.000000 40.000000] 3.000000 2.000000 #ff8000#@crowd.png\n");
        data.write("edtrack/statues",
                   "[30.000000 0.000000 40.000000] 1.500000 @fence.zm @fence.png @fence.shp\n"
                   "[70.000000 1.000000 80.000000] 4.000000 @tyre.zm null @tyre.shp\n");
        data.write("edtrack/timing_gates", gates);
        data.write("edtrack/edinfo", "add_gradient 10 20 110 20\nadd_point 0 0 0\nadd_point 1 100 5\n");
    }
    // Reads the home copy, where saves go, not the source files that write_track puts in the data
    // folder.
    std::string saved(const char* name) { return xdg.read(std::string("Skarvo/edtrack/") + name); }
    int load() {
        track_free();
        return track_load();
    }

    struct Objects {
        std::vector<std::string> lines;  // every editable billboard and statue, and the course, as text
        bool operator==(const Objects&) const = default;
    };
    // Floats are printed with %a, which is exact, so equal lines mean equal values and not just
    // equal rounded ones. Objects before the first editable index are left out.
    Objects objects() {
        Objects o;
        char buf[512];
        for (int32_t i = g_race.first_editable_billboard; i < g_objects.billboards.count; i++) {
            const Billboard* b = track_billboard(i);
            std::snprintf(buf, sizeof buf, "b %a %a %a %a %a %d %d %d %s", b->x, b->y_offset, b->z, b->height,
                          b->aspect, b->tint[0], b->tint[1], b->tint[2], b->name);
            o.lines.push_back(buf);
        }
        for (int32_t i = g_race.first_editable_statue; i < g_objects.statues.count; i++) {
            const Statue* s = track_statue(i);
            std::snprintf(buf, sizeof buf, "s %a %a %a %a %s %s %s", s->x, s->y_offset, s->z, s->angle,
                          s->model_name, s->texture_name ? s->texture_name : "-", s->shape_name);
            o.lines.push_back(buf);
        }
        o.lines.push_back(track_timing_gates_text());
        return o;
    }
};

TEST_F(Save, ASavedTrackLoadsAgainAsItWasSaved) {
    ASSERT_EQ(track_load(), 1);
    ASSERT_TRUE(edit_started());
    EXPECT_EQ(g_editor.gradients.count, 1);
    Objects loaded = objects();
    // Two billboards, two statues and one entry for the whole course.
    ASSERT_EQ(loaded.lines.size(), 5u);
    set_tool(kToolRaise);
    point_map(64, 64);
    stroke(1);
    // The second gradient, beside the one from edinfo, is what the count of 2 after the reload
    // checks.
    edit_gradient_new();
    EXPECT_EQ(type('s'), 1);
    EXPECT_EQ(status(), "Saved!");
    std::vector<float> edited = heights();
    std::vector<uint8_t> edited_shading = shading();
    float lo = *std::min_element(edited.begin(), edited.end());
    float hi = *std::max_element(edited.begin(), edited.end());
    std::vector<std::string> first;
    for (const char* name : kSavedFiles) first.push_back(saved(name));

    ASSERT_EQ(load(), 1);  // the home copy comes first
    EXPECT_TRUE(objects() == loaded);
    // Entries 0 to 2 are the first lap, so index 4 is the normal lap's second entry; its flag has
    // to survive the save.
    EXPECT_EQ(g_race.lap_entries[4], 100001);
    EXPECT_EQ(g_editor.gradients.count, 2);
    // Heights are stored in 16 bits, so a reload may be off by up to one step: a range of 35 gives
    // about 0.00053. The small addend leaves room for float rounding.
    float step = (hi - lo) / 65535.0f + 1e-6f;
    for (size_t i = 0; i < edited.size(); i++) ASSERT_NEAR(t->heights[i], edited[i], step) << i;
    EXPECT_TRUE(shading() == edited_shading);

    // Saved again as loaded, every file but the height image is the same;
    // the heights stay within a step.
    std::vector<float> reloaded = heights();
    EXPECT_EQ(type('s'), 1);
    EXPECT_EQ(status(), "Saved!");
    for (size_t i = 0; i < first.size(); i++) EXPECT_EQ(saved(kSavedFiles[i]), first[i]) << kSavedFiles[i];
    ASSERT_EQ(load(), 1);
    for (size_t i = 0; i < reloaded.size(); i++) ASSERT_NEAR(t->heights[i], reloaded[i], step) << i;
}

TEST_F(Save, AFailedSaveSaysSoAndLeavesTheWholeOldTrack) {
    ASSERT_EQ(track_load(), 1);
    type('s');
    ASSERT_EQ(status(), "Saved!");
    std::vector<std::string> before;
    for (const char* name : kSavedFiles) before.push_back(saved(name));
    std::string png = saved("terrain.png");
    // Both edits change what a save would write, so a partly finished save would show in the
    // comparisons below.
    stroke(1);
    edit_gradient_new();
    // Folders where the statues' temporary files would go make that write fail.
    xdg.write("Skarvo/edtrack/statues.tmp/blocker", "x");
    data.write("edtrack/statues.tmp/blocker", "x");
    // Clears the messages of the earlier load and save, so the one found below comes from the
    // failing save.
    util_clear_messages();
    // The key counts as handled even when the save fails; the failure shows in the status and the
    // message.
    EXPECT_EQ(type('s'), 1);
    EXPECT_EQ(status(), "Save failed!");
    EXPECT_TRUE(shown("Can't open 'statues'"));
    // The list holds files on both sides of statues, so this checks that none was replaced before
    // or after the write that failed.
    for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(saved(kSavedFiles[i]), before[i]) << kSavedFiles[i];
    EXPECT_EQ(saved("terrain.png"), png);
}

TEST_F(Save, GatesThatDidNotLoadAreNotSavedOverTheirFile) {
    const std::string broken = "checkpoints:\n8 [20 0 20] [1 0 0]\nfirstlap:\n0\n";  // no normal lap
    write_track(broken);
    ASSERT_EQ(track_load(), 1);
    // Broken gates do not fail the load; the track comes up without a course.
    EXPECT_EQ(g_race.gate_count, 0);
    type('s');
    EXPECT_EQ(status(), "Saved!");
    EXPECT_TRUE(shown("timing_gates kept as it is"));
    // The kept file is the source one: no home copy is made, which would otherwise be loaded in
    // its place.
    EXPECT_FALSE(xdg.exists("Skarvo/edtrack/timing_gates"));
    EXPECT_TRUE(xdg.exists("Skarvo/edtrack/statues"));
    EXPECT_EQ(data.read("edtrack/timing_gates"), broken);
}

TEST_F(Save, ARefusedFolderNameOrAReadOnlyTrackSavesNothing) {
    ASSERT_EQ(track_load(), 1);
    t->read_only = 1;
    type('s');
    EXPECT_EQ(status(), "Track is read-only!");
    EXPECT_FALSE(xdg.exists("Skarvo/edtrack/terrain.hf"));
    // Cleared so that the refusals below come from the folder name alone.
    t->read_only = 0;

    for (const char* folder : {"../edtrack", "/tmp/edtrack", "ed\\track", "ed\ntrack", ""}) {
        // The folder is a heap string owned by g_race, so the old one is freed and the new one is
        // a heap copy.
        std::free(g_race.track_folder);
        g_race.track_folder = strdup(folder);
        util_clear_messages();
        // The folder name is examined again here, before edinfo would be read from it.
        edit_init();
        EXPECT_TRUE(shown("refused")) << folder;
        EXPECT_EQ(g_editor.gradients.count, 0) << folder;  // no edinfo read
        EXPECT_EQ(edit_save(), 0) << folder;
        EXPECT_EQ(status(), "Save failed!") << folder;
    }
    EXPECT_FALSE(xdg.exists("Skarvo/edtrack/terrain.hf"));
    EXPECT_TRUE(edit_folder_name_ok("tracks/rabbit hill"));
}

TEST_F(Save, SwitchPointsAreSetAndClearedInBothLaps) {
    ASSERT_EQ(track_load(), 1);
    set_tool(kToolTimingGate);
    auto press = [&](int32_t widget) {
        // The layout is redone before each press, because the pointer is placed by the widget's
        // current rectangle.
        layout();
        point_widget(widget);
        key(kSelect, 1);
        key(kSelect, 0);
    };
    // The laps lie one after the other: three entries of the first lap, then three of the normal
    // lap.
    auto laps = [] { return std::vector<int32_t>(g_race.lap_entries, g_race.lap_entries + 6); };
    layout();
    EXPECT_EQ(std::string(edit_switch_point_text()), "Gate not referenced");
    press(kWidgetClearSwitchPoint);  // no gate selected: nothing
    EXPECT_EQ(laps(), (std::vector<int32_t>{0, 1, 2, 0, 100001, 2}));

    // The steps build on one another. Clearing gate 0 turns its 0 into 100000 in both laps, so the
    // segments go from 3 and 2 to 2 and 1. Setting gate 1 then removes the flag that just the
    // normal lap had, which raises its count alone to 2.
    struct Step {
        int32_t gate, widget;
        std::vector<int32_t> laps;
        int first_segments, normal_segments;
        const char* text;
    } steps[] = {
        {0, kWidgetClearSwitchPoint, {100000, 1, 2, 100000, 100001, 2}, 2, 1, "Switch Point: No"},
        {1, kWidgetSetSwitchPoint, {100000, 1, 2, 100000, 1, 2}, 2, 2, "Switch Point: Yes"},
        {1, kWidgetClearSwitchPoint, {100000, 100001, 2, 100000, 100001, 2}, 1, 1, "Switch Point: No"},
        // The last switch point of a lap stays.
        {2, kWidgetClearSwitchPoint, {100000, 100001, 2, 100000, 100001, 2}, 1, 1, "Switch Point: Yes"},
        {0, kWidgetSetSwitchPoint, {0, 100001, 2, 0, 100001, 2}, 2, 2, "Switch Point: Yes"},
    };
    for (const Step& s : steps) {
        g_editor.gate = s.gate;
        press(s.widget);
        EXPECT_EQ(laps(), s.laps) << s.gate;
        EXPECT_EQ(g_race.first_lap_segments, s.first_segments) << s.gate;
        EXPECT_EQ(g_race.normal_lap_segments, s.normal_segments) << s.gate;
        EXPECT_EQ(std::string(edit_switch_point_text()), s.text) << s.gate;
        // The line store has room for every segment the laps now end.
        int slots = (g_race.first_lap_segments + g_race.normal_lap_segments) * kLineSlotsPerSegment;
        // Touches the last slot the new counts allow, which would lie outside a store still sized
        // for fewer segments.
        g_race.line_store[slots - 1].count = 0;
        EXPECT_EQ(g_race.line_store[slots - 1].end_time, kNoLineTime);
        // Lap entry 3 is the first of the normal lap, so the segments before it are those of the
        // whole first lap.
        EXPECT_EQ(track_segments_before_gate(3), s.first_segments);
    }
    // Left from the fourth step: the successful set after it writes no status of its own.
    EXPECT_EQ(status(), "The last switch point stays!");
    EXPECT_EQ(t->modified, 1);
    // Gate 1 is still flagged in both laps here, so there is a real change to refuse.
    g_editor.gate = 1;
    t->read_only = 1;
    EXPECT_EQ(edit_switch_point(1), 0);
    EXPECT_EQ(status(), "Track is read-only!");
}

}  // namespace
}  // namespace editor_test
