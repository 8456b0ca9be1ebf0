// Bike setups: the handling preset, setup keys, the push into a bike, setup
// files, the video-mode list, the graphics presets and the setup screens.
#include "engine/settings.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_window.h"
#include "race/app_hooks.h"
#include "race/controls.h"
#include "race/net_client.h"
#include "ui/cfg_display.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"
#include "ui/menu_setup.h"
#include "menu_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests here work on process-wide globals (g_settings, g_net, g_race, g_menu), so each one
// starts from built option lists and default settings. The handling preset is reached through a
// hook, which has to be installed after app_hooks_reset, or the reset would drop it. SetupFiles
// adds temporary folders to this base, while SetupMenus repeats the same steps on top of the menu
// loop.
struct Setup : ::testing::Test {
    void SetUp() override {
        app_hooks_reset();
        g_app_hooks.handling_preset_apply = cfg_handling_preset_apply;
        cfg_setup_items_build();
        settings_reset_defaults();
    }
    void TearDown() override { app_hooks_reset(); }
};

// Columns lie 20 points of stability apart and values between them are interpolated. At 99 the
// position is 4.95, so roll damping is 75 + 0.95 * (80 - 75) = 79.75 and direct steering is 1 -
// 0.95 = 0.05. Input outside 0 to 100 is clamped. The returned column is the left one of the pair,
// which is why 100 still returns 4 although its values are those of column 5.
TEST_F(Setup, HandlingPresetPointsAsATable) {
    struct Case {
        int stability, column;
        double restricted_lock, roll_damping, roll_limit_factor, direct_steering;
    } cases[] = {
        {0, 0, 45, 40, 0, 1},
        {20, 1, 15, 50, 5, 1},
        {50, 2, 7.5, 65, 21, 1},  // midway between columns 2 and 3
        {99, 4, 5, 79.75, 32, 0.05},
        {100, 4, 5, 80, 32, 0},  // column 5 exactly
        {-40, 0, 45, 40, 0, 1},
        {400, 4, 5, 80, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stability);
        EXPECT_EQ(cfg_handling_preset(c.stability), c.column);
        EXPECT_NEAR(g_settings.restricted_lock.value, c.restricted_lock, 1e-4);
        EXPECT_NEAR(g_settings.roll_damping.value, c.roll_damping, 1e-4);
        EXPECT_NEAR(g_settings.roll_limit_factor.value, c.roll_limit_factor, 1e-4);
        EXPECT_NEAR(g_settings.direct_steering.value, c.direct_steering, 1e-4);
    }
}

// A stability line writes the sliders as soon as it is read, so a slider line before it is
// overwritten and one after it stays. Only the whole part of the number counts: 60.9 is taken as
// 60, column 3 exactly, with roll damping 70. Interpolating from 60.9 itself would give 70.225 and
// fail the exact comparison.
TEST_F(Setup, StabilityLineSetsTheSlidersAndLaterLinesWin) {
    struct Case {
        const char* text;
        double roll_damping, leveling;
    } cases[] = {
        {"stability=0\n", 40, 20},
        {"stability=0\nroll_damping=33\n", 33, 20},
        {"roll_damping=33\nstability=0\n", 40, 20},
        {"stability=60.9\nleveling=3\n", 70, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to the defaults for each text, so that a slider set by the previous case cannot
        // pass for one set by this one.
        settings_reset_defaults();
        VfsFile* f = vfs_open_memory(c.text, std::strlen(c.text), 0);
        EXPECT_EQ(cfg_read_lines(f, "@setups/t", 1), 0);
        vfs_fclose(f);
        EXPECT_DOUBLE_EQ(g_settings.roll_damping.value, c.roll_damping);
        EXPECT_DOUBLE_EQ(g_settings.leveling.value, c.leveling);
    }
}

// The return value tells whether the key belongs to a setup, not whether its value was usable: an
// unknown bike still returns 1 and leaves the earlier choice alone, while video_mode returns 0. A
// bike may be named without the year in brackets.
TEST_F(Setup, SetupKeysAndBikeNames) {
    EXPECT_EQ(cfg_setup_set("bike", "kx250f"), 1);
    EXPECT_STREQ(widget_option_text(&g_settings.bike), "kx250f(2008)");
    EXPECT_EQ(cfg_setup_set("bike", "no such bike"), 1);
    EXPECT_STREQ(widget_option_text(&g_settings.bike), "kx250f(2008)");
    EXPECT_EQ(g_settings.bike_texture.index, 0);
    EXPECT_EQ(cfg_setup_set("video_mode", "Windowed"), 0);
    EXPECT_EQ(cfg_setup_set("name", "A rider with a name far longer than sixty-three characters, cut to fit it"),
              1);
    EXPECT_EQ(std::strlen(g_settings.name.text), size_t(kRiderNameChars));
    EXPECT_STREQ(cfg_bike_texture_prefix(0), "450sxfv2013-");
    EXPECT_STREQ(cfg_bike_texture_prefix(44), "yz125-");
    // 44 is the last bike, and an index past the end gives null rather than a prefix.
    EXPECT_EQ(cfg_bike_texture_prefix(45), nullptr);
}

// Takes a snapshot of the calls for the globals as they stand now, so settings must be changed
// before this runs; a later change needs a new snapshot.
std::vector<SetupCall> calls() {
    SetupCall c[kSetupCalls];
    cfg_bike_setup_calls(c);
    return {c, c + kSetupCalls};
}

// The result points into the vector passed in, so one found in a temporary must be read within the
// same expression. Null means no call has that name; the tests dereference without checking, so
// their names must match the list exactly.
const SetupCall* find(const std::vector<SetupCall>& v, const char* name) {
    for (const SetupCall& c : v)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

TEST_F(Setup, PushCallsInOrderWithTheirArguments) {
    g_settings.fork_compression_adjustment.value = 50;
    g_settings.fork_rebound_adjustment.value = 0;
    g_settings.shock_compression_adjustment.value = 100;
    g_settings.max_dab_speed.value = 15;
    widget_option_set_by_name(&g_settings.stop_wheelies, "Front Only");
    const std::vector<SetupCall> v = calls();
    const char* order[] = {"leveling", "roll_damping", "roll_limit_angle", "roll_limit_factor", "steering_damping",
                           "steering_strength", "max_steering_force", "arcade_physics", "front_abs", "rear_abs",
                           "stop_wheelies", "auto_shift", "dab_when_stopped", "direct_steering",
                           "slow_damping_speed", "slow_damping_factor", "landing_damping_falloff",
                           "landing_damping_factor", "full_lock_speed", "restricted_lock_speed",
                           "restricted_lock_angle", "auto_clutch_rpm", "front_brake_torque", "rear_brake_torque",
                           "max_dab_speed", "sprockets", "fork", "shock", "rider_springs", "rider_damping",
                           "rider_mass_split"};
    // This has to stop the test on a mismatch, because the loop below indexes order by the length
    // of v.
    ASSERT_EQ(v.size(), std::size(order));
    for (size_t i = 0; i < v.size(); i++) EXPECT_STREQ(v[i].name, order[i]) << i;
    // Expected values after conversion. Damper adjustments of 0, 50 and 100 become factors 0.5, 1
    // and 2. The dab speed goes from miles an hour to feet a second, 15 * 5280 / 3600 = 22, and
    // the roll limit from degrees to radians. An option is passed as its index, 2 for "Front
    // Only". Settings not assigned above come from the defaults.
    struct Arg {
        const char* name;
        int index;
        float value;
    } args[] = {
        {"fork", 0, 1.0f},          {"fork", 1, 0.5f},       {"fork", 2, 0.5f},  {"shock", 0, 2.0f},
        {"roll_limit_angle", 0, float(35 * M_PI / 180)},    {"max_dab_speed", 0, 22.0f},
        {"stop_wheelies", 0, 2},    {"arcade_physics", 0, 1}, {"front_abs", 0, 1}, {"rider_mass_split", 0, 0.33f},
    };
    for (const Arg& a : args) EXPECT_FLOAT_EQ(find(v, a.name)->args[a.index], a.value) << a.name << a.index;
    // The net flag overrides the rider's own setting, which is still on. The fixture does not
    // reset g_net, so the flag is put back by hand for later tests.
    g_net.no_arcade = 1;
    EXPECT_EQ(find(calls(), "arcade_physics")->args[0], 0);
    g_net.no_arcade = 0;
}

// Settings can hold values no slider would give. An infinite or huge value ends at the limit of
// its range (2 and -2 for the sprockets, 1 for the preload), and NaN, which has no nearest limit,
// becomes 0.
TEST_F(Setup, PushedValuesAreFiniteAndInRange) {
    g_settings.front_sprocket_adjustment.value = INFINITY;
    g_settings.rear_sprocket_adjustment.value = -1e30;
    g_settings.roll_damping.value = NAN;
    g_settings.fork_preload_adjustment.value = 1e9;
    const std::vector<SetupCall> v = calls();
    for (const SetupCall& c : v)
        for (int i = 0; i < c.argc; i++) EXPECT_TRUE(std::isfinite(c.args[i])) << c.name;
    EXPECT_EQ(find(v, "sprockets")->args[0], 2);
    EXPECT_EQ(find(v, "sprockets")->args[1], -2);
    EXPECT_EQ(find(v, "roll_damping")->args[0], 0);
    EXPECT_EQ(find(v, "fork")->args[3], 1);
}

// The list ends at the all-zero entry, and a null list counts as an empty one. The 16-bit mode is
// left out. Two fixed items come first, so 640x480, the second mode kept, has index 3.
TEST_F(Setup, VideoModesFromInjectedLists) {
    const VornMode two_depths[] = {{1024, 768, 32}, {800, 600, 16}, {640, 480, 32}, {0, 0, 0}};
    const VornMode none[] = {{0, 0, 0}};
    struct Case {
        const VornMode* modes;
        std::vector<std::string> items;
    } cases[] = {
        {two_depths, {"Default Fullscreen", "Windowed", "1024x768", "640x480"}},
        {none, {"Default Fullscreen", "Windowed"}},
        {nullptr, {"Default Fullscreen", "Windowed"}},
    };
    for (const Case& c : cases) {
        cfg_video_modes_build_from(c.modes);
        std::vector<std::string> items(g_settings.video_mode.items,
                                       g_settings.video_mode.items + g_settings.video_mode.count);
        EXPECT_EQ(items, c.items);
    }
    cfg_video_modes_build_from(two_depths);
    EXPECT_EQ(cfg_video_mode(3).width, 640);
    EXPECT_EQ(cfg_video_mode(1).width, 0);
    // The chosen mode is kept where it is still offered.
    widget_option_set_by_name(&g_settings.video_mode, "640x480");
    cfg_video_modes_build_from(two_depths);
    EXPECT_STREQ(widget_option_text(&g_settings.video_mode), "640x480");
    // Only two items remain, so the old index 3 would point past the end; the choice falls back to
    // the first item.
    cfg_video_modes_build_from(none);
    EXPECT_STREQ(widget_option_text(&g_settings.video_mode), "Default Fullscreen");
}

// Setting each preset and matching it back also shows that no two presets are alike, since the
// match could then return only one of them. The label is worked out from the current values: one
// slider written directly is enough to turn it to Custom.
TEST_F(Setup, GraphicsPresetsAndTheirLabel) {
    EXPECT_EQ(cfg_graphics_preset_label(), "Current Settings: Compatibility");
    for (int c = 0; c < kGraphicsPresets; c++) {
        cfg_graphics_preset(c);
        EXPECT_EQ(cfg_graphics_preset_match(), c);
    }
    cfg_graphics_preset(1);
    EXPECT_EQ(g_settings.roost_density.value, 0);
    g_settings.model_detail.value = 26;
    EXPECT_EQ(cfg_graphics_preset_label(), "Current Settings: Custom");
}

// The folders are put in the environment before the file system is reset, and it is reset again on
// the way out so that nothing it holds about them reaches the next test.
struct SetupFiles : Setup {
    TempDir xdg, home;
    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", home.path().c_str(), 1);
        vfs_reset_for_tests();
        Setup::SetUp();
    }
    void TearDown() override {
        Setup::TearDown();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

TEST_F(SetupFiles, RoundTripAndNamesStayInTheFolder) {
    cfg_setup_set("bike", "crf250(2008)");
    cfg_setup_set("stability", "40");
    cfg_setup_set("rear_sprocket_adjustment", "-1");
    cfg_setup_set("name", "Mud Pup");
    const std::string saved = cfg_setup_text();
    ASSERT_EQ(cfg_setup_save("mine"), 1);
    settings_reset_defaults();
    // Without this difference the load below would prove nothing, as the settings would match the
    // saved text anyway.
    ASSERT_NE(cfg_setup_text(), saved);
    EXPECT_EQ(cfg_setup_load("mine"), 0);
    EXPECT_EQ(cfg_setup_text(), saved);
    EXPECT_EQ(cfg_setup_load("missing"), -1);

    // A setup name must be a plain file name. Empty and overlong names, a leading dot, slashes of
    // either kind, colons and control characters are refused; inner spaces and dots are allowed.
    // Saving refuses the same names as the path function, returning 0.
    struct Case {
        const char* name;
        bool ok;
    } names[] = {{"mine", true},    {"a b.txt", true}, {"", false},      {"../config", false}, {"..", false},
                 {"a/b", false},    {"a\\b", false},   {".hidden", false}, {"c:x", false},     {"tab\there", false},
                 {"x234567890123456789012345678901234567890123456789012345678901234567", false}};
    for (const Case& c : names) {
        std::string path;
        EXPECT_EQ(cfg_setup_file_path(c.name, &path), c.ok) << c.name;
        EXPECT_EQ(cfg_setup_save(c.name), c.ok ? 1 : 0) << c.name;
    }
}

// --- The screens, driven by keys --------------------------------------------------

std::vector<Bike*> g_pushed;

// Pushes are recorded instead of applied: the hook is replaced by one that only notes the pointer.
// That hook and the race globals outlive the test, so TearDown restores them. A viewed slot of
// kRiderSlots, one past the last, means no rider is viewed.
struct SetupMenus : MenuLoop {
    // Only an address to stand for a bike. There is no Bike object in it, so it must never reach
    // the real push, which is why the recorder is installed first.
    alignas(16) static inline unsigned char fake_bike[16];
    void SetUp() override {
        MenuLoop::SetUp();
        g_app_hooks.handling_preset_apply = cfg_handling_preset_apply;
        cfg_setup_items_build();
        settings_reset_defaults();
        g_pushed.clear();
        g_menu_setup_push = [](Bike* b) { g_pushed.push_back(b); };
        g_viewed_slot = kRiderSlots;
    }
    void TearDown() override {
        g_menu_setup_push = cfg_apply_bike_setup;
        g_race.bikes[0] = nullptr;
        g_race.control_kind[0] = 0;
        g_viewed_slot = kRiderSlots;
        MenuLoop::TearDown();
    }
    // Puts a human rider (control kind 0) on the bike in slot 0 and views it.
    void ride() {
        g_race.bikes[0] = reinterpret_cast<Bike*>(fake_bike);
        g_race.control_kind[0] = 0;
        g_viewed_slot = 0;
    }
    // Clears the changed flag so that only what the next frame does counts as a change.
    void open(int screen, int row) {
        menu_set_screen(screen);
        g_menu.row = row;
        g_menu.changed = 0;
    }
};

TEST_F(SetupMenus, SliderChangesPushOnlyIntoALiveHumanBike) {
    struct Case {
        int screen, row;
        bool live, robot;
        size_t pushes;
    } cases[] = {
        {kMenuBikeSetup, 11, false, false, 0},
        {kMenuBikeSetup, 11, true, false, 1},
        {kMenuBikeSetup, 11, true, true, 0},
        {kMenuSuspension, 10, true, false, 1},
        {kMenuSuspension, 10, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        g_pushed.clear();
        // Earlier cases leave the bike in slot 0, so it is the viewed slot alone that makes a case
        // not live.
        g_viewed_slot = kRiderSlots;
        if (c.live) ride();
        // Comes after ride(), which sets the control kind back to human.
        g_race.control_kind[0] = c.robot ? 2 : 0;
        open(c.screen, c.row);
        // The two screens move different settings; the sum lets one check serve both. The setting
        // must change in every case, even where nothing is pushed.
        const double before = g_settings.auto_clutch_rpms.value + g_settings.front_sprocket_adjustment.value;
        frame({"left"});
        EXPECT_NE(g_settings.auto_clutch_rpms.value + g_settings.front_sprocket_adjustment.value, before);
        EXPECT_EQ(g_pushed.size(), c.pushes);
    }
}

// Reapplying on every small move would wipe out sliders the rider tuned by hand. From 50.4 a step
// either way leaves 50, but 0.5 can only fall to 0 and 100 cannot rise, so those two keep the
// marker. The marker 1 lies well below the 40 to 80 the preset gives.
TEST_F(SetupMenus, StabilityReappliesThePresetOnlyWhenItsIntegerPartChanges) {
    struct Case {
        double from;
        const char* key;
        bool reapplied;
    } cases[] = {{50.4, "right", true}, {50.4, "left", true}, {0.5, "left", false}, {100, "right", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        g_settings.stability.value = c.from;
        g_settings.roll_damping.value = 1;  // a marker the preset overwrites
        open(kMenuBikeSetup, 10);
        frame({c.key});
        EXPECT_EQ(g_settings.roll_damping.value != 1, c.reapplied);
    }
    open(kMenuBikeSetup, 10);
    menu_key('*');
    EXPECT_EQ(g_menu.screen, kMenuStabilitySetup);
}

TEST_F(SetupMenus, PresetLabelFollowsTheSettings) {
    open(kMenuGraphicsSetup, 2);
    // Down moves from row 2 to the next preset's row, and enter applies it.
    frame({"down", "enter"});
    draw();
    EXPECT_TRUE(drew("Current Settings: High FPS"));
    EXPECT_EQ(g_settings.roost_density.value, 0);
    open(kMenuAdvancedGraphics, 8);
    frame({"right"});
    draw();
    menu_set_screen(kMenuGraphicsSetup);
    draw();
    EXPECT_TRUE(drew("Current Settings: Custom"));
}

// A texture choice belongs to one bike, so a new bike resets it to the first and flags the rider
// info as changed. Choosing the same bike again must do neither.
TEST_F(SetupMenus, BikeChoicesAndTheRiderIdentity) {
    // Static because g_settings keeps the pointer after the test returns.
    static const char* const variants[] = {"default", "alt1"};
    g_settings.bike_texture.items = variants;
    g_settings.bike_texture.count = 2;
    g_settings.bike_texture.index = 1;
    g_net.rider_info_changed = 0;
    menu_bike_chosen(g_settings.bike.index);  // the same bike: the choice stays
    EXPECT_EQ(g_settings.bike_texture.index, 1);
    EXPECT_EQ(g_net.rider_info_changed, 0);
    const int before = g_settings.bike.index;
    open(kMenuBikeSetup, 3);
    frame({"right"});
    EXPECT_EQ(g_settings.bike.index, before + 1);
    EXPECT_EQ(g_settings.bike_texture.index, 0);
    EXPECT_EQ(g_net.rider_info_changed, 1);
    open(kMenuBikeSetup, 3);
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuChooser);
}

TEST_F(SetupMenus, ScreensDrawTheirRowsAndControlsStartACapture) {
    open(kMenuControls, 1);
    draw();
    EXPECT_TRUE(drew("Customize Controls"));
    // A typed space and other keys start nothing on a binding row.
    for (uint32_t code : {uint32_t(' '), key("space"), key("x"), key("right")}) {
        L.tick_menu_screen = g_menu.screen;  // a frame of its own, as frame() makes
        loop_dispatch_event(&L, code, 1);
        loop_dispatch_event(&L, code, 0);
        g_menu.changed = 0;
        EXPECT_EQ(g_bind_capture.binding, nullptr) << code;
        EXPECT_EQ(g_menu.row, 1) << code;
    }
    frame({"enter"});
    // Binding rows start at 1, so row 1 captures for binding 0 and row 3 for binding 2.
    EXPECT_EQ(g_bind_capture.binding, &g_bindings[0]);
    draw();
    EXPECT_TRUE(drew("<<PRESS A KEY>>"));
    // Ends the capture, which would otherwise still be waiting for a key when the next part
    // starts.
    bind_capture_end(0);
    // A click inside the third binding's row captures for it.
    open(kMenuControls, 3);
    draw();
    point_at(g_bindings[2].rect);
    frame({"cursor-left"});
    EXPECT_EQ(g_bind_capture.binding, &g_bindings[2]);
    bind_capture_end(0);
    // Row 0 leads back to the parent screen on each of these: the two screens below the bike setup
    // return to it, and the bike setup itself to the main menu.
    for (int s : {kMenuBikeSetup, kMenuSuspension, kMenuStabilitySetup, kMenuAdvancedGraphics}) {
        open(s, 0);
        draw();
        EXPECT_GT(texts.size(), 10u) << s;
        frame({"enter"});
        EXPECT_EQ(g_menu.screen, s == kMenuAdvancedGraphics ? kMenuGraphicsSetup
                                 : s == kMenuBikeSetup       ? kMenuMain
                                                             : kMenuBikeSetup);
    }
    // Switching the mode with no window records the item only.
    widget_option_set_by_name(&g_settings.video_mode, "Windowed");
    menu_video_mode_switch(nullptr);
    // 1 is the index of Windowed, right after Default Fullscreen.
    EXPECT_EQ(g_video_mode_in_use, 1);
}

}  // namespace
