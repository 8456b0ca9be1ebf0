// A whole run of the program with "--editor" on the generated Rabbit Hill, in
// this process on the headless window and the virtual clock: the player tabs
// into the editor view, raises the ground twice under the pointer, undoes the
// second stroke and saves; the saved track loads again with the first stroke's
// ground.
#include "editor/editor_brush.h"
#include "editor/editor_hooks.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
#include "editor/editor_tools.h"
#include "editor/editor_view.h"
#include "engine/menu_keys.h"
#include "engine/race_state.h"
#include "engine/sys_files.h"
#include "engine/vfs_index.h"
#include "engine/widget.h"
#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/app_main.h"
#include "race/play_state.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track.h"
#include "world/track_objects.h"

#include "support/fake_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void no_push() {}
void no_translate(float, float, float) {}
void no_scale(float) {}
void no_quad(float, float, float, float, float, float, float, float) {}
void no_solid(float, float, float, float, float, float, float) {}
void no_text(float, float, float, float, const char*) {}
const WidgetPainter kNoPainter = {no_push, no_push, no_translate, no_scale, no_quad, no_solid, no_text};

// What the player does, frame by frame, and what the script saw.
struct Script {
    int frame = 0;
    float x = 0, z = 0;           // the map point raised
    float before = 0, once = 0, twice = 0;  // its height before and after each stroke
    bool in_editor = false;
    int editor_frames = 0;        // frames drawn in the editor view
    int start = 0;                // the first frame of the strokes
    std::string status_after_undo, status_after_save;
};
Script g_script;

void push(uint32_t code, int down = 1) { vorn_event_push_now(g_app_window, code, down); }

void draw_editor() {
    g_script.editor_frames++;
    edit_draw();
}

// Runs once a frame (the menus' drawing hook, after the view): Tab until the
// editor view shows, then the strokes.
void play() {
    Script& s = g_script;
    ++s.frame;
    if (s.frame > 40) push(VORN_EV_CLOSE);
    if (s.editor_frames == 0) {
        // The main menu opens first: Esc closes it.
        if (s.frame % 2 == 0) push(g_menu.screen != -1 ? g_menu_keys.esc : '\t');
        return;
    }
    if (!s.start) s.start = s.frame;
    switch (s.frame - s.start) {
    case 0:
        s.in_editor = edit_started();
        vorn_headless_set_cursor(g_app_window, g_race.frame_width * 3 / 4, g_race.frame_height / 2);
        break;
    case 1:
        edit_pointer_map_point(&s.x, &s.z);
        s.before = terrain_height(s.x, s.z);
        push(VORN_EV_MOUSE_LEFT, 1);
        break;
    case 5: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 6:
        s.once = terrain_height(s.x, s.z);
        push(VORN_EV_MOUSE_LEFT, 1);
        break;
    case 10: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 11:
        s.twice = terrain_height(s.x, s.z);
        push(8);  // Backspace
        break;
    case 12:
        s.status_after_undo = g_editor.status ? g_editor.status : "";
        push('s');
        break;
    case 13:
        s.status_after_save = g_editor.status ? g_editor.status : "";
        push(VORN_EV_CLOSE);
        break;
    default: break;
    }
}

// The second session: the player shapes a jump with a gradient, paints a
// tile, moves a gate and places a statue, then saves.
struct ToolScript {
    int frame = 0, start = 0;
    bool in_editor = false;
    float sx = 0, sz = 0;              // the new gradient's start
    float jump_x = 0, jump_z = 0;      // the top of the jump
    float ground = 0, raised = 0;      // its height before and after
    float top = 0;                     // the profile there
    float tile_x = 0, tile_z = 0;      // the painted tile's centre
    int tile = -1;                     // the tile painted there
    float gate_x = 0, gate_z = 0;      // gate 0 after the move
    float gate_from_x = 0;
    float statue_x = 0, statue_z = 0;  // the placed statue
    int statues_before = 0, statues_after = 0;
    std::string status_after_save;
};
ToolScript g_tools;

// The window pixel over map point (x, z).
void cursor_to_map(float x, float z) {
    float span = g_terrain.world_size / std::exp2(edit_zoom());
    float h = float(g_race.frame_height);
    int px = int(std::lround((x - g_editor.view_x) / span * h)) + g_race.frame_width / 2;
    int py = int(std::lround((z - g_editor.view_z) / span * h)) + g_race.frame_height / 2;
    vorn_headless_set_cursor(g_app_window, px, py);
}
void cursor_to_widget(int32_t i) {
    const WidgetRect* r = edit_widget_rect(i);
    vorn_headless_set_cursor(g_app_window, (r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2);
}
// Panning: the view centred on a map point, the pointer over it.
void look_at(float x, float z) {
    g_editor.view_x = x;
    g_editor.view_z = z;
    cursor_to_map(x, z);
}
int tile_under(float x, float z) {
    const TerrainRecord* t = &g_terrain;
    int side = 1 << t->k;
    int c = std::clamp(int(x / t->tile_size), 0, side - 1), r = std::clamp(int(z / t->tile_size), 0, side - 1);
    return t->tile_map[r * side + c];
}

void play_tools() {
    ToolScript& s = g_tools;
    ++s.frame;
    if (s.frame > 120) push(VORN_EV_CLOSE);
    if (g_script.editor_frames == 0) {
        if (s.frame % 2 == 0) push(g_menu.screen != -1 ? g_menu_keys.esc : '\t');
        return;
    }
    if (!s.start) s.start = s.frame;
    const float cell = g_terrain.cell_size;
    switch (s.frame - s.start) {
    case 0: s.in_editor = edit_started(); break;
    // A gradient: New Gradient, then a point raised 6 ft in its middle.
    case 1: push('7'); break;
    case 2: cursor_to_widget(kWidgetNewGradient); break;
    case 3: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 4: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 5:
        if (const Gradient* g = edit_selected_gradient()) {
            s.sx = g->sx;
            s.sz = g->sz;
        }
        // Off the panel: a key typed over it goes to the panel.
        cursor_to_map(s.sx + 25, s.sz);
        break;
    case 6: push('8'); break;
    case 7: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 8: cursor_to_map(s.sx + 25, s.sz - 6); break;
    case 10: push(VORN_EV_MOUSE_LEFT, 0); break;
    // Gradient Linear Add over its middle: the jump.
    case 11: push('4'); break;
    case 12:
        s.jump_x = s.sx + 25;
        s.jump_z = s.sz;
        s.ground = terrain_height(s.jump_x, s.jump_z);
        s.top = edit_gradient_profile_eval(25);
        cursor_to_map(s.jump_x, s.jump_z);
        break;
    case 13: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 15: push(VORN_EV_MOUSE_LEFT, 0); break;
    // A tile of the other plain material 40 ft to the side.
    case 16:
        s.raised = terrain_height(s.jump_x, s.jump_z);
        cursor_to_widget(int32_t(kWidgetTool0) + int32_t(kToolTilemap));
        break;
    case 17: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 18: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 19: {
        // The centre of a tile: an odd sample in each direction.
        s.tile_x = (std::floor(s.jump_x / (2 * cell)) * 2 + 1) * cell;
        s.tile_z = (std::floor((s.jump_z + 40) / (2 * cell)) * 2 + 1) * cell;
        s.tile = tile_under(s.tile_x, s.tile_z) == 0 ? 1 : 0;
        g_edit_panel.tile.value = s.tile;
        g_edit_panel.radius.value = 1;
        cursor_to_map(s.tile_x, s.tile_z);
        break;
    }
    case 20: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 21: push(VORN_EV_MOUSE_LEFT, 0); break;
    // Gate 0 moved 40 pixels along +x.
    case 22: push('9'); break;
    case 23:
        s.gate_from_x = g_race.gates[0].x;
        look_at(g_race.gates[0].x, g_race.gates[0].z);
        break;
    case 24: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 25: cursor_to_map(g_race.gates[0].x + 40 * edit_map_scale(), g_race.gates[0].z); break;
    case 27:
        push(VORN_EV_MOUSE_LEFT, 0);
        s.gate_x = g_race.gates[0].x;
        s.gate_z = g_race.gates[0].z;
        break;
    // A copy of the first trackside statue 20 ft beside it.
    case 28: cursor_to_widget(int32_t(kWidgetTool0) + int32_t(kToolStatues)); break;
    case 29: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 30: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 31: {
        const Statue* st = track_statue(g_race.first_editable_statue);
        s.statues_before = g_objects.statues.count;
        look_at(st->x, st->z);
        break;
    }
    case 32: push(VORN_EV_MOUSE_LEFT, 1); break;
    case 33: push(VORN_EV_MOUSE_LEFT, 0); break;
    case 34:
        s.statue_x = g_editor.view_x + 20;
        s.statue_z = g_editor.view_z;
        cursor_to_map(s.statue_x, s.statue_z);
        break;
    case 35: push('d'); break;
    case 36:
        s.statues_after = g_objects.statues.count;
        push('s');
        break;
    case 37:
        s.status_after_save = g_editor.status ? g_editor.status : "";
        push(VORN_EV_CLOSE);
        break;
    default: break;
    }
}

// The race on the saved track: what the first frames saw.
struct RaceSeen {
    int frames = 0, max_tick = 0;
    float gate_x = 0, height = 0;
    int statues = 0, tile = -1;
};
RaceSeen g_seen;

struct Session : ::testing::Test {
    TempDir xdg;
    FakeSystem sys{5000000};
    std::string digest;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        unsetenv("VORN_LOGFILE");
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        vorn_window_headless(1);
        app_hooks_reset();
        editor_hooks_install();
        widget_set_painter(&kNoPainter);
        // The program expects the digest of the data it was built with; this one
        // is the build's generated data.
        uint8_t d[20];
        ASSERT_TRUE(sys_digest_file_head(SKARVO_GAME_DIR "/zzzz.saf", d));
        static const char* hex = "0123456789abcdef";
        for (uint8_t b : d) digest += std::string{hex[b >> 4], hex[b & 15]};
        sys_set_game_data_digest(digest.c_str());
        g_script = Script{};
        g_tools = ToolScript{};
        g_seen = RaceSeen{};
        g_app_hooks.menu_draw = play;
        g_app_hooks.edit_draw = draw_editor;
    }
    // The program with these options (after its name).
    static int run(std::vector<std::string> args) {
        args.insert(args.begin(), "skarvo");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return app_main(int(args.size()), argv.data());
    }
    void TearDown() override {
        widget_set_painter(nullptr);
        app_hooks_reset();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

TEST_F(Session, ThePlayerRaisesUndoesAndSavesATrackThatLoadsAgain) {
    int code = run({"--editor", "--track", "rabbithill", "--nosound"});
    for (auto& m : sys.boxes) ADD_FAILURE() << m.caption << ": " << m.text;
    ASSERT_EQ(code, 0);
    const Script& s = g_script;
    ASSERT_TRUE(s.in_editor) << s.frame << " frames, " << s.editor_frames << " in the editor";
    // Strength 3: 8 ft a stroke inside the inner radius.
    EXPECT_NEAR(s.once, s.before + 8.0f, 1e-3f);
    EXPECT_NEAR(s.twice, s.before + 16.0f, 1e-3f);
    EXPECT_EQ(s.status_after_undo, "Undo!");
    EXPECT_EQ(s.status_after_save, "Saved!");

    // The home copy of the track loads with the first stroke's ground.
    ASSERT_TRUE(xdg.exists("Skarvo/rabbithill/terrain.hf"));
    TerrainRecord* t = &g_terrain;
    ASSERT_EQ(terrain_load(t, "@rabbithill", 1), 1);
    float step = (t->max_height - t->min_height) / 65535.0f + 1e-4f;
    EXPECT_NEAR(terrain_height_of(t, s.x, s.z), s.once, step);
    terrain_free(t);
}

TEST_F(Session, ThePlayerShapesAJumpPaintsMovesAGatePlacesAStatueAndRacesIt) {
    g_app_hooks.menu_draw = play_tools;
    ASSERT_EQ(run({"--editor", "--track", "rabbithill", "--nosound"}), 0);
    for (auto& m : sys.boxes) ADD_FAILURE() << m.caption << ": " << m.text;
    const ToolScript& s = g_tools;
    ASSERT_TRUE(s.in_editor);
    // The profile's top is 6 ft (to a pixel): inside the brush the ground rose
    // by it (to the slope of the profile over a cell, between the samples).
    EXPECT_NEAR(s.top, 6.0f, 1.1f);
    EXPECT_NEAR(s.raised, s.ground + s.top, 0.6f);
    EXPECT_GT(s.gate_x, s.gate_from_x + 10);
    EXPECT_EQ(s.statues_after, s.statues_before + 1);
    EXPECT_EQ(s.status_after_save, "Saved!");

    // A race on the saved track: the robot rides the changed ground.
    app_hooks_reset();
    editor_hooks_install();
    g_app_hooks.menu_draw = [] {
        g_seen.frames++;
        g_seen.max_tick = std::max(g_seen.max_tick, g_race.tick);
        if (g_seen.frames == 1) {
            g_seen.gate_x = g_race.gate_count > 0 ? g_race.gates[0].x : 0;
            g_seen.height = terrain_height(g_tools.jump_x, g_tools.jump_z);
            g_seen.statues = g_objects.statues.count;
            g_seen.tile = tile_under(g_tools.tile_x, g_tools.tile_z);
        }
        if (g_seen.frames == 40) vorn_event_push_now(g_app_window, VORN_EV_CLOSE, 1);
    };
    ASSERT_EQ(run({"--track", "rabbithill", "--nosound"}), 0);
    EXPECT_GT(g_seen.max_tick, 20);
    EXPECT_NEAR(g_seen.gate_x, s.gate_x, 1e-3f);
    float step = 0.05f;  // the saved heights' 16-bit step on this track, and more
    EXPECT_NEAR(g_seen.height, s.raised, step);
    EXPECT_EQ(g_seen.statues, s.statues_after);
    EXPECT_EQ(g_seen.tile, s.tile);
}

}  // namespace
