#include "bike/bike.h"
#include "bike/drivetrain.h"
#include "bike/engine_sound.h"
#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "platform/vorn_events.h"
#include "platform/vorn_keys.h"
#include "platform/vorn_mixer.h"
#include "platform/vorn_sound.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/main_loop.h"
#include "race/net_client.h"
#include "race/play_state.h"
#include "race/standings.h"
#include "race/view_state.h"
#include "world/terrain.h"

#include "loop_fixture.h"
#include "support/fake_system.h"
#include "support/sox_stat.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Loop : ::testing::Test {
    FakeSystem sys{1000000};
    VornWindow* w = nullptr;
    MainLoop L;
    std::vector<float> throttle;  // the throttle control of every tick
    static Loop* self;

    void SetUp() override {
        self = this;
        app_hooks_reset();
        w = loop_open_window(&L);
        ASSERT_NE(w, nullptr);
        L.tick_observer = [](const MainLoop& l) { self->throttle.push_back(l.input[kCtlThrottle]); };
        g_viewed_slot = 0;
    }
    void TearDown() override {
        loop_close_window(w);
        g_race.track_folder = nullptr;
    }

    // A frame whose drawing took ms of the clock.
    bool frame_after(int64_t ms) {
        sys.now_ms += ms;
        return loop_frame(&L);
    }
    uint32_t code_of(const char* key) {
        uint32_t c = 0;
        EXPECT_TRUE(vorn_key_code(w, &c, key)) << key;
        return c;
    }
    // An event stamped ms after the given clock time (ms).
    void push_at(int64_t at_ms, uint32_t code, int down) {
        vorn_event_push_at(w, code, down, int32_t(at_ms / 1000), int32_t(at_ms % 1000) * 1000);
    }
    // Pretends a track is loaded with the local human in slot 0.
    void ride() {
        static char folder[] = "tracks/t";
        g_race.track_folder = folder;
        g_race.control_kind[0] = 0;
    }
};
Loop* Loop::self = nullptr;

TEST_F(Loop, TicksFollowTheElapsedTimeWhateverTheFrameTimes) {
    double start = L.last_frame_time;
    for (int64_t ms : {0, 3, 17, 40, 100, 1, 64, 9, 33, 120, 2, 8})
        ASSERT_TRUE(frame_after(ms));
    double elapsed = L.last_frame_time - start;
    EXPECT_NEAR(L.total_elapsed, elapsed, 1e-9);
    EXPECT_EQ(L.ticks_run, int64_t(std::ceil(L.due_time * 128 - 1e-9)));
    EXPECT_NEAR(double(L.ticks_run) / 128, elapsed, 1.0 / 128);

    // A stall of 0.5 s advances 16 ticks only.
    int64_t before = L.ticks_run;
    double due = L.due_time;
    ASSERT_TRUE(frame_after(500));
    EXPECT_DOUBLE_EQ(L.due_time - due, 0.125);
    EXPECT_NEAR(double(L.ticks_run - before), 16, 1);
}

TEST_F(Loop, EventsGoToTheTickWhoseDueTimeCoversTheirStamp) {
    int64_t t0 = sys.now_ms;
    uint32_t x = code_of("x");
    push_at(t0 + 10, x, 1);   // due in tick 2 (15.6 ms)
    push_at(t0 + 30, x, 0);   // tick 4 (31.25 ms)
    push_at(t0 + 47, x, 1);   // tick 7 (54.7 ms), the frame's last
    ASSERT_TRUE(frame_after(50));
    EXPECT_EQ(throttle, (std::vector<float>{0, 1, 1, 0, 0, 0, 1}));

    // The last tick of a frame takes every pending event, also one stamped later.
    throttle.clear();
    push_at(sys.now_ms + 5000, x, 0);
    ASSERT_TRUE(frame_after(30));
    ASSERT_FALSE(throttle.empty());
    EXPECT_EQ(throttle.back(), 0);
    EXPECT_EQ(throttle.front(), 1);
}

TEST_F(Loop, FrameRateLockAdvancesExactlyOneFrameAndSleepsTheRest) {
    L.opt.lock_fps = 30;
    for (int i = 0; i < 60; i++) {
        int64_t before_ms = sys.now_ms;
        int64_t ticks = L.ticks_run;
        double due = L.due_time;
        ASSERT_TRUE(frame_after(5));
        EXPECT_NEAR(L.due_time - due, 1.0 / 30, 1e-12);
        int64_t ran = L.ticks_run - ticks;
        EXPECT_TRUE(ran == 4 || ran == 5) << ran;
        EXPECT_GE(sys.now_ms - before_ms, 33);  // slept to the frame time
    }
    EXPECT_NEAR(L.due_time, 60.0 / 30, 1e-9);
}

TEST_F(Loop, WarpRunsAHundredTicksOfflineOnly) {
    L.opt.warp = 1;
    ASSERT_TRUE(frame_after(1));
    EXPECT_EQ(L.ticks_run, 100);
    ASSERT_TRUE(frame_after(40));
    EXPECT_EQ(L.ticks_run, 200);

    g_net.socket = 3;  // online the frame's own time counts, stretched to the server
    g_net.estimated_server_tick = g_race.tick + 1;
    int64_t before = L.ticks_run;
    ASSERT_TRUE(frame_after(20));
    EXPECT_NEAR(double(L.ticks_run - before), 20 * 0.128, 1);
    g_net.socket = -1;
}

TEST_F(Loop, MenuOverTheOwnRideStopsRaceTicksOfflineOnly) {
    ride();
    int tick = g_race.tick;
    ASSERT_TRUE(frame_after(20));
    EXPECT_GT(g_race.tick, tick);

    menu_set_screen(kMenuMain);
    tick = g_race.tick;
    ASSERT_TRUE(frame_after(20));
    EXPECT_EQ(g_race.tick, tick);

    g_net.server_name = "server";
    ASSERT_TRUE(frame_after(20));
    EXPECT_GT(g_race.tick, tick);
    g_net.server_name.clear();
}

TEST_F(Loop, ReleaseAfterTheMenuClosedZeroesTheControl) {
    ride();
    uint32_t x = code_of("x"), esc = code_of("esc");
    menu_set_screen(kMenuMain);
    push_at(sys.now_ms + 1, x, 1);  // pressed while the menu is open
    ASSERT_TRUE(frame_after(20));
    EXPECT_EQ(L.controls[2].value, 1);  // the table follows the key behind the menu
    push_at(sys.now_ms + 1, esc, 1);
    push_at(sys.now_ms + 2, x, 0);
    ASSERT_TRUE(frame_after(20));
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(L.controls[2].value, 0);
    EXPECT_EQ(throttle.back(), 0);
}

TEST_F(Loop, EscTogglesTheMainMenuAndGlobalKeysNeedNoMenu) {
    ride();
    uint32_t esc = code_of("esc"), pause = code_of("pause");
    push_at(sys.now_ms + 1, esc, 1);
    ASSERT_TRUE(frame_after(10));
    EXPECT_EQ(g_menu.screen, kMenuMain);
    push_at(sys.now_ms + 1, pause, 1);  // goes to the menu, not to the pause
    push_at(sys.now_ms + 2, esc, 1);
    ASSERT_TRUE(frame_after(10));
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(L.paused, 0);

    push_at(sys.now_ms + 1, pause, 1);
    ASSERT_TRUE(frame_after(10));
    EXPECT_EQ(L.paused, 1);
    int tick = g_race.tick;
    ASSERT_TRUE(frame_after(30));
    EXPECT_EQ(g_race.tick, tick);  // paused: no race ticks
    push_at(sys.now_ms + 1, code_of("."), 1);  // the step key runs exactly one
    ASSERT_TRUE(frame_after(10));
    EXPECT_EQ(g_race.tick, tick + 1);

    g_net.server_name = "server";  // online the pause key does nothing and pause clears
    push_at(sys.now_ms + 1, pause, 1);
    ASSERT_TRUE(frame_after(10));
    EXPECT_EQ(L.paused, 0);
    g_net.server_name.clear();
}

TEST_F(Loop, ScreenChangeLatchAndConsoleKey) {
    ride();
    static std::vector<int> keys;
    keys.clear();
    g_app_hooks.menu_key = [](int code) {
        if (g_menu.changed) return;  // as the menus do: the latch eats the key
        keys.push_back(code);
    };
    uint32_t t = code_of("t"), down = code_of("down");
    push_at(sys.now_ms + 1, t, 1);     // opens the console line
    push_at(sys.now_ms + 2, down, 1);  // same tick: the screen changed, so latched
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(g_menu.screen, kMenuConsole);
    EXPECT_TRUE(keys.empty());
    push_at(sys.now_ms + 1, down, 1);  // next frame: the latch is clear
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(keys, (std::vector<int>{int(down)}));
}

TEST_F(Loop, KeyCaptureTakesTheNextNamedKeyAndEscCancels) {
    uint32_t q = code_of("q"), esc = code_of("esc");
    ControlBinding& b = g_bindings[kBindThrottle];
    g_bind_capture.binding = &b;
    push_at(sys.now_ms + 1, 'q', 1);  // a typed character has no name: still waiting
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(g_bind_capture.binding, &b);
    push_at(sys.now_ms + 1, q, 1);
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(g_bind_capture.binding, nullptr);
    EXPECT_EQ(b.key_code, q);
    EXPECT_EQ(b.key_name, vorn_key_name(w, q));

    g_bind_capture.binding = &b;
    push_at(sys.now_ms + 1, esc, 1);  // cancels, and is used up: no menu opens
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(g_bind_capture.binding, nullptr);
    EXPECT_EQ(b.key_code, q);
    EXPECT_EQ(g_menu.screen, -1);
}

TEST_F(Loop, CapturedKeyStartsReleasedEvenWithTheOldKeyHeld) {
    uint32_t x = code_of("x"), q = code_of("q");
    push_at(sys.now_ms + 1, x, 1);  // throttle held on its old key
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(throttle.back(), 1);
    g_bind_capture.binding = &g_bindings[kBindThrottle];
    push_at(sys.now_ms + 1, q, 1);
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(g_bindings[kBindThrottle].key_code, q);
    EXPECT_EQ(throttle.back(), 0);
    push_at(sys.now_ms + 1, x, 0);  // the old key's release: no longer this control's
    push_at(sys.now_ms + 2, q, 1);
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(throttle.back(), 1);
    push_at(sys.now_ms + 1, q, 0);
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(throttle.back(), 0);
}

TEST_F(Loop, PreviousAndNextBikeFollowTheStandings) {
    ride();
    uint32_t prev = code_of("["), next = code_of("]");
    auto press = [&](uint32_t c) {
        push_at(sys.now_ms + 1, c, 1);
        ASSERT_TRUE(frame_after(5));
    };
    press(next);  // empty standings: nothing changes
    EXPECT_EQ(g_viewed_slot, 0);

    int slots[] = {3, 7, 5, 9};
    for (int i = 0; i < 4; i++) g_standings[i] = {slots[i], 10 - i, 100 * i};
    g_standings_count = 4;
    for (int s : slots) g_race.control_kind[s] = 2;
    g_viewed_slot = 5;
    press(prev);
    EXPECT_EQ(g_viewed_slot, 7);
    press(next);
    press(next);
    press(next);  // stays on the last
    EXPECT_EQ(g_viewed_slot, 9);

    g_viewed_slot = 0;  // the player's own view, absent from the standings
    press(prev);
    EXPECT_EQ(g_viewed_slot, 0);
    g_settings.spy = 1;
    press(prev);  // with spy on: from "absent" (the count) to the last row
    EXPECT_EQ(g_viewed_slot, 9);
    g_standings_count = 0;
}

TEST_F(Loop, CloseEventEndsTheLoopAndFailedSwapToo) {
    push_at(sys.now_ms + 1, VORN_EV_CLOSE, 1);
    EXPECT_TRUE(frame_after(10));
    EXPECT_EQ(g_quit, 1);
    EXPECT_FALSE(frame_after(10));

    g_quit = 0;
    vorn_headless_fail_next_end(w);
    EXPECT_FALSE(frame_after(10));
}

TEST_F(Loop, EachFrameSetsTheProjectionForItsSizeAndFieldOfView) {
    g_race.frustum_hx = g_race.frustum_hy = 0;
    ASSERT_TRUE(frame_after(5));
    float hx = std::tan(55.0f * float(M_PI) / 180.0f);  // the "fov" setting of 110 degrees
    EXPECT_NEAR(g_race.frustum_hx, hx, 1e-5);
    EXPECT_NEAR(g_race.frustum_hy, hx * 0.75f, 1e-5);
}

// Only a windowed frame's size is the window size to keep (the "xres" and
// "yres" settings), whatever mode start-up opened: the menus switch the
// window between full screen and windowed while the game runs.
TEST_F(Loop, AWindowedFrameKeepsItsSizeAfterEveryModeSwitch) {
    const RenderOptions saved = g_render;
    L.windowed = 0;  // as if start-up had opened it full screen
    g_render.window_width = g_render.window_height = 1;
    ASSERT_TRUE(frame_after(20));
    EXPECT_EQ(g_render.window_width, 640) << "the window is windowed now";
    EXPECT_EQ(g_render.window_height, 480);
    vorn_window_set_mode(w, 800, 600, VORN_WINDOW_FULLSCREEN);
    ASSERT_TRUE(frame_after(20));  // its ticks make the switch
    ASSERT_TRUE(frame_after(20));
    ASSERT_EQ(vorn_window_fullscreen(w), 1);
    EXPECT_NE(g_race.frame_width, 640) << "a full-screen frame";
    EXPECT_EQ(g_render.window_width, 640);
    EXPECT_EQ(g_render.window_height, 480);
    vorn_window_set_mode(w, 700, 500, 0);
    ASSERT_TRUE(frame_after(20));
    ASSERT_TRUE(frame_after(20));
    EXPECT_EQ(g_race.frame_width, 700);
    EXPECT_EQ(g_render.window_width, 700);
    EXPECT_EQ(g_render.window_height, 500);
    g_render = saved;
}

TEST_F(Loop, ScreenshotsNumberOnFromTheHighestInTheData) {
    TempDir xdg, data;
    setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
    setenv("QV_HOME", data.path().c_str(), 1);
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    vorn_log_directive((data.path() + "log.txt").c_str());
    xdg.write("Skarvo/screenshot007.png", "an older one");
    ride();
    uint32_t s = code_of("s");
    for (int shot = 0; shot < 2; shot++) {
        push_at(sys.now_ms + 1, s, 1);
        push_at(sys.now_ms + 2, s, 0);
        ASSERT_TRUE(frame_after(5));
        EXPECT_FALSE(xdg.exists(shot ? "Skarvo/screenshot009.png" : "Skarvo/screenshot008.png"));
        ASSERT_TRUE(frame_after(5));  // the next frame drawn is the one saved
    }
    for (const char* name : {"@screenshot008.png", "@screenshot009.png"}) {
        uint8_t* pixels = nullptr;
        char* tag = nullptr;
        int32_t pw = 0, ph = 0, channels = 0;
        ASSERT_EQ(img_read_png(name, &pixels, &pw, &ph, &channels, &tag), 1) << name;
        EXPECT_EQ(pw, 640);
        EXPECT_EQ(ph, 480);
        EXPECT_EQ(channels, 3);
        std::free(pixels);
        std::free(tag);
    }
    EXPECT_EQ(xdg.read("Skarvo/screenshot007.png"), "an older one");
    EXPECT_STREQ(g_messages.lines[(g_messages.next + kMessageRingLines - 1) % kMessageRingLines],
                 "Saved \"screenshot009.png\"");
    vorn_log_close();
    EXPECT_NE(data.read("log.txt").find("] Saved \"screenshot008.png\"\n"), std::string::npos);
    vorn_log_reset_for_tests();
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

TEST_F(Loop, HiddenWindowStillRunsTheTicks) {
    vorn_headless_set_hidden(w, 1);
    int64_t frames = vorn_headless_frames(w);
    ASSERT_TRUE(frame_after(50));
    EXPECT_EQ(vorn_headless_frames(w), frames);
    EXPECT_GE(L.ticks_run, 6);
}

TEST_F(Loop, TitleViewWithoutTrackAndTabCycle) {
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(L.view, kViewTitle);
    ride();
    g_race.control_kind[0] = 1;  // watching a replay: every view is allowed
    static int bike;              // any non-null bike pointer will do for the choice
    g_race.bikes[0] = reinterpret_cast<Bike*>(&bike);
    L.paused = 1;                 // and no race tick may ride the stand-in
    ASSERT_TRUE(frame_after(5));
    EXPECT_EQ(L.view, kViewRider);
    for (int expect : {kViewChase, kViewFree, kViewRider}) {
        push_at(sys.now_ms + 1, '\t', 1);
        ASSERT_TRUE(frame_after(5));
        EXPECT_EQ(L.view, expect);
    }
    g_race.bikes[0] = nullptr;
}

}  // namespace

// The rider view looks from the viewed rider's head, and the engines are
// heard from there, with the rider body's velocity.
TEST_F(Loop, RiderViewIsSeenAndHeardFromTheRidersHead) {
    TerrainRecord terrain{};
    ASSERT_EQ(terrain_create(&terrain, 6, 2.0f), 1);
    g_race.terrain = &terrain;
    PhysWorld* world = phys_world_create();
    Bike* bike = bike_create(world, "cr250(2007)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    g_race.bikes[0] = bike;
    dBodyID rider = bike->bodies[kBodyRider];
    dBodySetLinearVel(rider, 3, 0, -4);
    ride();
    ASSERT_TRUE(frame_after(16));
    ASSERT_EQ(L.view, kViewRider);
    const dReal* p = dBodyGetPosition(rider);
    const dReal* r = dBodyGetRotation(rider);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(g_view_state.eye[i], p[i] + r[i * 4 + 1] * 0.5 - r[i * 4 + 2] * 0.4, 1e-4) << i;
        for (int j = 0; j < 3; j++) EXPECT_NEAR(g_view_state.rotation[i * 3 + j], r[i * 4 + j], 1e-6);
    }
    EXPECT_FLOAT_EQ(g_view_state.listener_velocity[0], 3);
    EXPECT_FLOAT_EQ(g_view_state.listener_velocity[2], -4);
    g_race.bikes[0] = nullptr;
    bike_free(bike);
    phys_world_destroy(world);
    phys_close();
    g_race.terrain = nullptr;
    terrain_free(&terrain);
}

// "--record-audio": each race tick appends one read-back block of 690 stereo
// frames at 88320 Hz; the riders' engines are in it at the main loop's gain,
// and sox reads the file as unsigned 8-bit stereo of the run's length.
TEST_F(Loop, RecordingTakesOneBlockOfTheMixEveryRaceTick) {
    TempDir dir;
    const std::string path = dir.path() + "mix.raw";
    L.sound = vorn_sound_open_readback(w, kAudioRate, kAudioFramesPerTick);
    ASSERT_NE(L.sound, nullptr);
    L.sound_open = 1;
    L.audio_file = vfs_fopen_replace(path.c_str());
    ASSERT_NE(L.audio_file, nullptr);
    engsnd_set_sound(L.sound);
    PhysWorld* world = phys_world_create();
    Bike* bike = bike_create(world, "cr250(2007)", 0, "1", nullptr, nullptr, nullptr, nullptr);
    g_race.bikes[0] = bike;
    engsnd_slot_init(0, bike, nullptr);
    ASSERT_TRUE(engsnd_active(0));
    bike->engine_speed = 6000 / kRadPerSecToRpm;
    ride();

    int64_t ticks = L.ticks_run;
    for (int i = 0; i < 64; i++) ASSERT_TRUE(frame_after(16));
    const int64_t riding = L.ticks_run - ticks;
    const VornVoice* voice = engsnd_slot(0)->voice;
    EXPECT_EQ(voice->volume, 32767);  // heard from its own rider
    // Paused, the engine falls silent and no race tick records anything.
    L.paused = 1;
    ASSERT_TRUE(frame_after(16));
    EXPECT_EQ(voice->volume, 0);
    L.paused = 0;

    EXPECT_EQ(vfs_fclose_replace(L.audio_file), 1);
    L.audio_file = nullptr;
    engsnd_slot_free(0);
    engsnd_set_sound(nullptr);
    vorn_sound_close(L.sound);
    L.sound = nullptr;
    g_race.bikes[0] = nullptr;
    bike_free(bike);
    phys_world_destroy(world);
    phys_close();

    const std::string mix = read_file(path);
    ASSERT_EQ(mix.size(), size_t(riding) * 1380);
    ASSERT_GT(riding, 120);
    int loud = 0;
    for (size_t i = 0; i < mix.size(); i++) loud += std::abs(int(uint8_t(mix[i])) - 128) > 8;
    EXPECT_GT(loud, int(mix.size() / 20));  // silent only until the first sound made plays

    if (!sox_installed()) {
        if (std::getenv("CI")) FAIL() << "sox is not installed";
        GTEST_SKIP() << "no sox";
    }
    SoxStat stat = sox_stat_u8(path, 88320, 2);
    ASSERT_TRUE(stat.ok) << stat.text;
    EXPECT_NEAR(stat.seconds, double(riding) / 128, 1e-3) << stat.text;
    EXPECT_GT(stat.rms, 0.01) << stat.text;
}
