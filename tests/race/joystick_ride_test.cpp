// A pad bound in the configuration drives the rider through the main loop: a
// virtual stick under SDL's real joystick back end, its axis steering and a
// button shifting.
#include "engine/settings.h"
#include "platform/vorn_log.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/controls.h"
#include "race/main_loop.h"
#include "race/play_state.h"

#include "support/fake_system.h"
#include "support/temp_dir.h"
#include "support/virtual_pad.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

float g_steer = 0, g_shift_max = 0;

TEST(JoystickRide, BoundStickSteersAndItsButtonShifts) {
    FakeSystem sys{1000000};
    TempDir logs;
    vorn_log_reset_for_tests();
    vorn_log_directive((logs.path() + "log.txt").c_str());
    app_hooks_reset();
    VirtualPad pad("Test Pad", 2, 4);  // plugged in before the game starts
    vorn_window_headless(1);
    VornWindow* w = vorn_gl_window_open("test", 640, 480, 16, 0, 16, 0, 0);
    ASSERT_NE(w, nullptr);
    // As the configuration file would give them.
    ASSERT_EQ(setting_set_text(setting_find("left_key"), "(0,1)Joystick1 axis 0"), 1);
    ASSERT_EQ(setting_set_text(setting_find("right_key"), "(0,-1)Joystick1 axis 0"), 1);
    ASSERT_EQ(setting_set_text(setting_find("upshift_key"), "(k)joystick-a-2"), 1);
    MainLoop L;
    L.window = w;
    bindings_resolve(w);
    menu_keys_resolve(w);
    loop_controls_init(&L);
    L.last_frame_time = loop_clock();
    L.tick_observer = [](const MainLoop& l) {
        g_steer = l.input[kCtlSteer];
        g_shift_max = std::max(g_shift_max, l.input[kCtlShift]);
    };
    g_menu = MenuState();
    g_quit = 0;
    ASSERT_NE(g_bindings[kBindLeft].axis, nullptr);
    ASSERT_NE(g_bindings[kBindUpshift].key_code, 0u);
    auto frame = [&] {
        sys.now_ms += 20;
        ASSERT_TRUE(loop_frame(&L));
    };

    frame();
    EXPECT_EQ(g_steer, 0);
    pad.axis(0, 32767);  // full one way, then the other
    frame();
    EXPECT_NEAR(g_steer, 1, 1e-4);
    pad.axis(0, -16384);
    frame();
    EXPECT_NEAR(g_steer, -0.5, 1e-4);
    pad.axis(0, 0);
    frame();
    EXPECT_EQ(g_steer, 0);

    EXPECT_EQ(g_shift_max, 0);
    pad.button(1, true);
    frame();
    frame();
    EXPECT_EQ(g_shift_max, 1);
    pad.button(1, false);
    frame();

    bindings_release_axes();
    vorn_gl_window_close(w);
    vorn_log_reset_for_tests();
}

}  // namespace
