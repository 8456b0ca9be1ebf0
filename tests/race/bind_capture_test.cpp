// Bindings in the main loop: capturing a key or a joystick axis from scripted
// events and stick positions, and the control values that axes give.
#include "engine/render_options.h"
#include "engine/settings.h"
#include "platform/vorn_devices.h"
#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"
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
#include <string>

namespace {

// A joystick with three axes whose positions the test sets.
struct FakePad {
    VornDevice dev{};
    int32_t position[3] = {};

    explicit FakePad(VornWindow* w) {
        dev.name = "Pad";
        dev.id = vorn_device_id(w, dev.name);
        dev.axis_count = 3;
        dev.user = this;
        dev.open = [](VornDevice*) { return 1; };
        dev.close = [](VornDevice*) {};
        dev.read_axis = [](VornDevice* d, int32_t i) { return static_cast<FakePad*>(d->user)->position[i]; };
        dev.destroy = [](VornDevice*) {};  // the test owns the record
        vorn_device_add(w, &dev);
        for (const char* n : {"Pad axis 0", "Pad axis 1", "Pad axis 2", "Gone axis 0"}) vorn_axis_names_add(w, n);
    }
};

struct Capture : ::testing::Test {
    FakeSystem sys{1000000};
    TempDir logs;
    VornWindow* w = nullptr;
    FakePad* pad = nullptr;
    MainLoop L;
    static float steer, throttle;

    void SetUp() override {
        vorn_log_reset_for_tests();
        vorn_log_directive((logs.path() + "log.txt").c_str());
        app_hooks_reset();
        vorn_window_headless(1);
        w = vorn_gl_window_open("test", 640, 480, 16, 0, 16, 0, 0);
        ASSERT_NE(w, nullptr);
        pad = new FakePad(w);
        L.window = w;
        bindings_resolve(w);
        menu_keys_resolve(w);
        loop_controls_init(&L);
        L.last_frame_time = loop_clock();
        L.tick_observer = [](const MainLoop& l) {
            steer = l.input[kCtlSteer];
            throttle = l.input[kCtlThrottle];
        };
        g_menu = MenuState();
        g_quit = 0;
    }
    void TearDown() override {
        g_render.debug_level = 0;
        if (g_bind_capture.binding) bind_capture_end(0);
        bindings_release_axes();
        vorn_gl_window_close(w);
        delete pad;
        vorn_log_reset_for_tests();
    }
    uint32_t code_of(const char* key) {
        uint32_t c = 0;
        EXPECT_TRUE(vorn_key_code(w, &c, key)) << key;
        return c;
    }
    // One frame of a few ticks with these events in it.
    void frame(std::initializer_list<std::pair<uint32_t, int>> events = {}) {
        int64_t at = sys.now_ms;
        for (auto [code, down] : events) {
            at++;
            vorn_event_push_at(w, code, down, int32_t(at / 1000), int32_t(at % 1000) * 1000);
        }
        sys.now_ms += 20;
        ASSERT_TRUE(loop_frame(&L));
    }
    std::string log() {
        vorn_log("\f");
        return logs.read("log.txt");
    }
};
float Capture::steer = 0, Capture::throttle = 0;

TEST_F(Capture, KeysAndAxesFromAScriptedSession) {
    ControlBinding& throttle_b = g_bindings[kBindThrottle];
    pad->position[1] = 30000;  // held off centre as the capture starts: not watched
    g_render.debug_level = 1;  // the capture's log lines
    bind_capture_start(w, &throttle_b, g_render.debug_level);
    std::string text = log();
    EXPECT_NE(text.find("Watching pots\n"), std::string::npos);
    EXPECT_NE(text.find("\tPad axis 0 Ok\n"), std::string::npos);
    EXPECT_NE(text.find("\tPad axis 1 Ignored (not centered)\n"), std::string::npos);
    EXPECT_NE(text.find("\tGone axis 0 Failed\n"), std::string::npos);

    frame({{'q', 1}});  // a typed character has no name: still waiting
    EXPECT_EQ(g_bind_capture.binding, &throttle_b);
    pad->position[1] = 32767;  // the ignored axis moving on binds nothing
    pad->position[2] = 16000;  // under half way
    frame();
    EXPECT_EQ(g_bind_capture.binding, &throttle_b);

    pad->position[0] = -20000;  // pushed negative, past half way
    pad->position[2] = 0;
    frame();
    EXPECT_EQ(g_bind_capture.binding, nullptr);
    EXPECT_NE(log().find("Done watching pots\n"), std::string::npos);
    g_render.debug_level = 0;
    EXPECT_EQ(throttle_b.key_name, "");
    EXPECT_EQ(throttle_b.key_code, 0u);
    EXPECT_EQ(throttle_b.axis_name, "Pad axis 0");
    EXPECT_TRUE(throttle_b.axis_bound);
    EXPECT_FLOAT_EQ(throttle_b.axis_min, -0.0625f);
    EXPECT_FLOAT_EQ(throttle_b.axis_max, -0.9375f);
    EXPECT_EQ(cfg_binding_text(throttle_b), "(-0.062500,-0.937500)Pad axis 0");
    EXPECT_EQ(pad->dev.open_count, 1);  // the bound axis only; the watched ones are closed
    // The captured axis drives the throttle: centred 0, full negative 1.
    for (auto [pos, value] : {std::pair{0, 0.0f}, {-32768, 1.0f}, {-16384, 0.5f}, {20000, 0.0f}}) {
        pad->position[0] = pos;
        frame();
        EXPECT_NEAR(throttle, value, 1e-6) << pos;
    }

    // Esc cancels: the binding keeps its key, the capture ends, no menu opens.
    bind_capture_start(w, &g_bindings[kBindLeft], 0);
    frame({{code_of("esc"), 1}});
    EXPECT_EQ(g_bind_capture.binding, nullptr);
    EXPECT_EQ(g_bindings[kBindLeft].key_name, "left");
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(pad->dev.open_count, 1);

    // A key replaces the axis and closes its handle.
    bind_capture_start(w, &throttle_b, 0);
    uint32_t k = code_of("k");
    frame({{k, 1}});
    EXPECT_EQ(throttle_b.key_code, k);
    EXPECT_EQ(throttle_b.key_name, vorn_key_name(w, k));
    EXPECT_EQ(throttle_b.axis, nullptr);
    EXPECT_EQ(throttle_b.axis_name, "");
    EXPECT_FALSE(throttle_b.axis_bound);
    EXPECT_EQ(pad->dev.open_count, 0);
    frame({{k, 1}});
    EXPECT_EQ(throttle, 1);
    frame({{k, 0}});
    EXPECT_EQ(throttle, 0);

    // Left and Right held together steer straight.
    uint32_t left = code_of("left"), right = code_of("right");
    frame({{left, 1}});
    EXPECT_EQ(steer, 1);
    frame({{right, 1}});
    EXPECT_EQ(steer, 0);
    frame({{left, 0}});
    EXPECT_EQ(steer, -1);
}

TEST_F(Capture, BindingsFromTheFileResolveAtStartUp) {
    // Names as the toolkit gives them and as the file may spell them.
    ASSERT_EQ(setting_set_text(setting_find("dab_key"), "(k)Right Ctrl"), 1);
    ASSERT_EQ(setting_set_text(setting_find("clutch_key"), "right_ctrl"), 1);
    ASSERT_EQ(setting_set_text(setting_find("left_key"), "(-1,1)Pad axis 2"), 1);
    ASSERT_EQ(setting_set_text(setting_find("right_key"), "(0,1)Nowhere axis 0"), 1);
    ASSERT_EQ(setting_set_text(setting_find("pause_key"), "no such key"), 1);
    bindings_resolve(w);
    EXPECT_EQ(g_bindings[kBindDab].key_code, code_of("right ctrl"));
    EXPECT_EQ(g_bindings[kBindClutch].key_code, code_of("right ctrl"));
    EXPECT_NE(g_bindings[kBindLeft].axis, nullptr);
    EXPECT_EQ(g_bindings[kBindRight].axis, nullptr);  // no such device: no value, still written back
    EXPECT_EQ(g_bindings[kBindPause].key_code, 0u);
    EXPECT_EQ(cfg_binding_text(g_bindings[kBindPause]), "(k)no such key");
    EXPECT_EQ(cfg_binding_text(g_bindings[kBindRight]), "(0.000000,1.000000)Nowhere axis 0");
    // Every built-in key name is known to the toolkit.
    settings_reset_defaults();
    bindings_resolve(w);
    for (const ControlBinding& b : g_bindings) EXPECT_NE(b.key_code, 0u) << b.label;
}

// A pad under SDL's real joystick back end (a virtual one), plugged in before
// the game starts, bound as the configuration file would bind it.
struct PadRide : Capture {
    VirtualPad stick{"Test Pad", 2, 4};  // made before the fixture opens the window
    static float shift_max;
};
float PadRide::shift_max = 0;

TEST_F(PadRide, BoundStickSteersAndItsButtonShifts) {
    ASSERT_EQ(setting_set_text(setting_find("left_key"), "(0,1)Joystick1 axis 0"), 1);
    ASSERT_EQ(setting_set_text(setting_find("right_key"), "(0,-1)Joystick1 axis 0"), 1);
    ASSERT_EQ(setting_set_text(setting_find("upshift_key"), "(k)joystick-a-2"), 1);
    bindings_resolve(w);
    ASSERT_NE(g_bindings[kBindLeft].axis, nullptr);
    ASSERT_NE(g_bindings[kBindUpshift].key_code, 0u);
    L.tick_observer = [](const MainLoop& l) {
        steer = l.input[kCtlSteer];
        shift_max = std::max(shift_max, l.input[kCtlShift]);
    };
    for (auto [pos, value] : {std::pair{0, 0.0f}, {32767, 1.0f}, {-16384, -0.5f}, {0, 0.0f}}) {
        stick.axis(0, int16_t(pos));
        frame();
        EXPECT_NEAR(steer, value, 1e-4) << pos;
    }
    EXPECT_EQ(shift_max, 0);
    stick.button(1, true);
    frame();
    frame();
    EXPECT_EQ(shift_max, 1);
    stick.button(1, false);
    frame();
}

TEST(AxisValue, RangeMapping) {
    struct Case {
        float lo, hi;
        int32_t raw;
        float value;
    } cases[] = {
        {-1, 1, 0, 0.5f},           {-1, 1, -32768, 0},       {-1, 1, 32767, 32767.0f / 65536 + 0.5f},
        {0.0625f, 0.9375f, 0, 0},   {0.0625f, 0.9375f, 2048, 0}, {0.0625f, 0.9375f, 32767, 1},
        {0.0625f, 0.9375f, 16384, 0.5f}, {-0.0625f, -0.9375f, -32768, 1}, {-0.0625f, -0.9375f, 32767, 0},
        {0, 1, -16384, 0},          {0.5f, 0.5f, 16384, 0},   {0.5f, 0.5f, 16385, 1},  // equal ends: a switch
        {0.5f, 0.5f, -32768, 0},
    };
    for (const Case& c : cases) {
        ControlBinding b;
        b.axis_min = c.lo;
        b.axis_max = c.hi;
        EXPECT_NEAR(binding_axis_value(b, c.raw), c.value, 1e-6) << c.lo << ".." << c.hi << " at " << c.raw;
    }
}

}  // namespace
