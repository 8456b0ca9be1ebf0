// A whole run of the program with "--editor" on the generated Rabbit Hill, in
// this process on the headless window and the virtual clock: the player tabs
// into the editor view, raises the ground twice under the pointer, undoes the
// second stroke and saves; the saved track loads again with the first stroke's
// ground.
#include "editor/editor_brush.h"
#include "editor/editor_hooks.h"
#include "editor/editor_panel.h"
#include "editor/editor_state.h"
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

#include "support/fake_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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
        g_app_hooks.menu_draw = play;
        g_app_hooks.edit_draw = draw_editor;
    }
    void TearDown() override {
        widget_set_painter(nullptr);
        app_hooks_reset();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

TEST_F(Session, ThePlayerRaisesUndoesAndSavesATrackThatLoadsAgain) {
    std::vector<std::string> args = {"skarvo", "--editor", "--track", "rabbithill", "--nosound"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int code = app_main(int(args.size()), argv.data());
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

}  // namespace
