#include "engine/path.h"
#include "engine/race_state.h"
#include "engine/sys_files.h"
#include "engine/vfs_index.h"
#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_sound.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/app_hooks.h"
#include "race/app_main.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/play_state.h"
#include "race/startup_gl.h"
#include "world/lighting.h"

#include "support/fake_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A whole run of the program in this process: a home and a data folder of the
// test's own, a headless window and a virtual clock.
struct Program : ::testing::Test {
    TempDir xdg, data;
    FakeSystem sys{5000000};
    std::string digest;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        unsetenv("VORN_LOGFILE");
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        vorn_window_headless(1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never the machine's own sound device
        app_hooks_reset();
        path_set_folder_opener_for_tests("true", 1);
        // The game data: an archive whose digest the program is told to expect.
        data.write("zzzz.saf", "0 empty\n-\n");
        uint8_t d[20];
        ASSERT_TRUE(sys_digest_file_head((data.path() + "zzzz.saf").c_str(), d));
        static const char* hex = "0123456789abcdef";
        for (uint8_t b : d) digest += std::string{hex[b >> 4], hex[b & 15]};
        sys_set_game_data_digest(digest.c_str());
    }
    void TearDown() override {
        vorn_headless_open_hidden(0);
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }

    void add_track(const std::string& folder, const std::string& desc) {
        data.write(folder + "/terrain.hf", "x");
        if (!desc.empty()) data.write(folder + "/desc", desc);
    }
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "skarvo");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return app_main(int(args.size()), argv.data());
    }
    // Asks the run to quit as the window's close box would: each frame queues
    // a close event, and the first tick takes it.
    void quit_at_first_tick() {
        g_app_hooks.menu_draw = [] { vorn_event_push_now(g_app_window, VORN_EV_CLOSE, 1); };
    }
    std::string log() { return xdg.read("Skarvo/lastlog.txt"); }
};

// Positions of the texts in the log, in the order given; npos where missing.
std::vector<size_t> positions(const std::string& log, std::vector<std::string> texts) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string& t : texts) {
        size_t p = log.find(t, from);
        at.push_back(p);
        if (p != std::string::npos) from = p + t.size();
    }
    return at;
}

TEST_F(Program, RunsUntilCloseThenShutsDownInOrder) {
    add_track("tracks/t1", "Track One\n");
    quit_at_first_tick();
    g_lighting.far_plane = 1;  // left by an earlier run: start-up takes the defaults
    int code = run({"--password", "hunter2", "--debug"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_lighting.far_plane, lighting_defaults().far_plane);
    std::string text = log();
    for (size_t p : positions(text, {"VORN 0.31\n", "tracks/t1 -> Track One\n", "GL_VENDOR: ", "GL_EXTENSIONS: ",
                                     "Create World\n", "Init time\n", "Create frame\n", "Keys\n", "Key\n",
                                     "Next Frame\n", "Close\n", "Deallocating bikes\n", "Done\n"}))
        EXPECT_NE(p, std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "Done\n");  // the log is closed after it
    EXPECT_EQ(g_menu.screen, kMenuMain);
    EXPECT_EQ(g_app_window, nullptr);
    // The shutdown's pause of one second, on the virtual clock.
    ASSERT_FALSE(sys.sleeps.empty());
    EXPECT_EQ(sys.sleeps.back(), 999);
}

TEST_F(Program, RunsWithTheRealWindowUnderTheVirtualDisplay) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (std::getenv("CI")) FAIL() << "no display for the window tests";
        GTEST_SKIP() << "no display";
    }
    vorn_window_headless(0);
    // As a configuration file would: start-up resets the settings before reading it.
    g_app_hooks.config_read = [] { widget_option_set_by_name(&g_settings.video_mode, "Windowed"); };
    add_track("tracks/t1", "");
    quit_at_first_tick();
    EXPECT_EQ(run({"--width", "320", "--height", "240", "--glfinish"}), 0);
    std::string text = log();
    EXPECT_NE(text.find("GL_VERSION: "), std::string::npos) << text;
    EXPECT_EQ(text.find("GL_VERSION: NULL"), std::string::npos) << text;
    EXPECT_EQ(g_race.frame_width, 320);
    for (size_t p : positions(text, {"Init time\n", "Show\n", "Close\n", "Deleting OpenGL context\n", "Done\n"}))
        EXPECT_NE(p, std::string::npos) << text;
}

// The sound opens after the window and closes before it; without sound the
// game runs silent, and a recording lands in its file at shutdown.
TEST_F(Program, SoundDriverChoiceAndItsShutdown) {
    add_track("tracks/t1", "");
    const std::string recording = data.path() + "out/mix.raw";
    data.write("out/mix.raw", "the old file");
    struct Case {
        const char* audio_driver;  // SDL's
        std::vector<std::string> args;
        std::vector<std::string> lines;  // in this order in the log
    } cases[] = {
        {"dummy", {}, {"Options:\n", "Opening audio callback...\n", "Audio opened!\n", "Close\n",
                       "Closing audio\n", "Window shutdown complete\n", "Done\n"}},
        {"no-such-driver", {}, {"Opening audio callback...\n", "No audio device\n", "Opening waveOut audio...\n",
                                "No audio device\n", "No sound: running silent\n", "Done\n"}},
        {"dummy", {"--nosound"}, {"Sound off\n", "Init time\n", "Done\n"}},
        {"dummy", {"--record-audio", recording}, {"Opening readback audio...\n", "Audio opened!\n", "Done\n"}},
    };
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.audio_driver, 1);
        vorn_log_reset_for_tests();
        quit_at_first_tick();
        EXPECT_EQ(run(c.args), 0);
        std::string text = log();
        for (size_t p : positions(text, c.lines)) EXPECT_NE(p, std::string::npos) << text;
        EXPECT_FALSE(vorn_sound_is_open());
    }
    // No race ran, so no block was recorded: the old file stays, and nothing is left beside it.
    EXPECT_EQ(data.read("out/mix.raw"), "the old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path() + "out"), fs::directory_iterator{}), 1);
}

TEST_F(Program, ConnectDropsTheTrackAndOpensNoMenu) {
    add_track("tracks/t1", "");
    quit_at_first_tick();
    EXPECT_EQ(run({"--track", "tracks/t1", "--connect", "skarvo:host:19801"}), 0);
    EXPECT_EQ(g_cmdline.track, "");
    EXPECT_EQ(g_cmdline.connect, "host:19801");
    EXPECT_EQ(g_menu.screen, -1);
}

TEST_F(Program, TrackOptionSelectsTheTrackSetting) {
    add_track("tracks/b", "Bravo\n");
    add_track("tracks/a", "Alpha\n");
    add_track("rabbithill", "Rabbit Hill\n");
    quit_at_first_tick();
    EXPECT_EQ(run({"--track", "tracks/b"}), 0);
    ASSERT_EQ(g_tracks.tracks.size(), 3u);
    EXPECT_EQ(g_tracks.tracks[0].name, "Alpha");
    EXPECT_EQ(g_tracks.current, 1);

    quit_at_first_tick();  // without the option, the remembered "rabbithill"
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(g_tracks.tracks[2].folder, "rabbithill");
    EXPECT_EQ(g_tracks.current, 2);

    quit_at_first_tick();  // a folder that is no track is named in a warning
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--track", "tracks/c"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: there is no track \"tracks/c\"\n");
    EXPECT_NE(log().find("Warning: there is no track \"tracks/c\"\n"), std::string::npos);
}

// The generated game data in the test's own data folder, with its digest.
void use_generated_data(const TempDir& data) {
    namespace fs = std::filesystem;
    fs::copy_file(std::string(SKARVO_GAME_DIR) + "/zzzz.saf", data.path() + "zzzz.saf",
                  fs::copy_options::overwrite_existing);
    fs::copy(std::string(SKARVO_GAME_DIR) + "/rabbithill", data.path() + "rabbithill", fs::copy_options::recursive);
    uint8_t d[20];
    ASSERT_TRUE(sys_digest_file_head((data.path() + "zzzz.saf").c_str(), d));
    static std::string hex;
    hex.clear();
    for (uint8_t b : d) hex += std::string{"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
    sys_set_game_data_digest(hex.c_str());
}

// What the frames saw of the race, and the close asked for after enough of them.
struct RaceSeen {
    int frames = 0;
    int32_t max_tick = 0;
    int robot_in_slot_0 = 0;
    int other_bikes = 0;
};
RaceSeen g_seen;

TEST_F(Program, TrackOptionStartsARaceWithOneRobotThatTheLoopTicks) {
    use_generated_data(data);
    g_seen = RaceSeen();
    g_app_hooks.menu_draw = [] {
        g_seen.frames++;
        g_seen.max_tick = std::max(g_seen.max_tick, g_race.tick);
        g_seen.robot_in_slot_0 += g_race.bikes[0] && g_race.control_kind[0] == 2;
        for (int s = 1; s < kRiderSlots; s++) g_seen.other_bikes += g_race.bikes[s] != nullptr;
        if (g_seen.frames == 40) vorn_event_push_now(g_app_window, VORN_EV_CLOSE, 1);
    };
    EXPECT_EQ(run({"--track", "rabbithill"}), 0);
    EXPECT_EQ(g_seen.robot_in_slot_0, g_seen.frames) << "one robot from the first frame on";
    EXPECT_EQ(g_seen.other_bikes, 0);
    EXPECT_GT(g_seen.max_tick, 20) << "the main loop runs the race's ticks behind the menu";
    EXPECT_EQ(g_menu.screen, kMenuMain);
    // The headless window draws no loading screen, whose captions the log would show.
    for (size_t p : positions(log(), {"Create World\n", "Deallocating bikes\n", "MB texture memory used\n", "Init time\n",
                                      "Deallocating bikes\n", "Deallocating track\n", "Done\n"}))
        EXPECT_NE(p, std::string::npos) << log();
    EXPECT_EQ(g_race.track_folder, nullptr) << "the track goes with the world";

    // A "--track" that names no track starts no race: the menu opens on the title.
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    g_seen = RaceSeen();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--track", "nowhere"}), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_seen.robot_in_slot_0, 0);
    EXPECT_EQ(g_seen.max_tick, 0);
    EXPECT_EQ(log().find("MB texture memory used"), std::string::npos);
}

// A demo of two riders and 8 ticks given after "--": its riders ride in slots 0
// and 1 with the header's laps; past its end they hide and the race goes on.
struct DemoSeen {
    int frames = 0, replayed = 0, laps_from_header = 0, hidden_after_end = 0;
    int32_t max_tick = 0;
};
DemoSeen g_demo_seen;

TEST_F(Program, ADemoGivenOnTheCommandLinePlaysOnItsTrackToItsEnd) {
    use_generated_data(data);
    std::string demo = "QV05 2 0 3 1700\nrabbithill\ncrf450(2013)||||\n7\nkx250f(2008)||||\n8\n";
    demo += std::string(8 * 2 * 39, '\x40');
    std::string path = xdg.write("race.qvdemo", demo);
    g_demo_seen = DemoSeen();
    g_app_hooks.menu_draw = [] {
        DemoSeen& d = g_demo_seen;
        d.frames++;
        d.max_tick = std::max(d.max_tick, g_race.tick);
        d.replayed += g_race.bikes[0] && g_race.bikes[1] && !g_race.bikes[2] && g_race.control_kind[0] == 1 &&
                      g_race.control_kind[1] == 1;
        d.laps_from_header += g_race.laps == 3;
        d.hidden_after_end += g_race.tick > 10 && demo_ghost_visibility(0) == 0 && demo_ghost_visibility(1) == 0;
        if (d.frames == 40) vorn_event_push_now(g_app_window, VORN_EV_CLOSE, 1);
    };
    EXPECT_EQ(run({"--", path}), 0);
    EXPECT_EQ(g_demo_seen.replayed, g_demo_seen.frames);
    EXPECT_EQ(g_demo_seen.laps_from_header, g_demo_seen.frames);
    EXPECT_GT(g_demo_seen.max_tick, 10);
    EXPECT_GT(g_demo_seen.hidden_after_end, 0);
}

TEST_F(Program, NoTrackEndsWithCodeOne) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No tracks found\n");
    EXPECT_EQ(log().find("Init time"), std::string::npos);
}

TEST_F(Program, MissingGameDataShowsTheBoxAndFails) {
    sys_set_game_data_digest("0000000000000000000000000000000000000000");
    add_track("tracks/t1", "");
    EXPECT_EQ(run({}), 1);
    ASSERT_EQ(sys.boxes.size(), 1u);
    EXPECT_EQ(sys.boxes[0].caption, "Problem starting Skarvo");
    EXPECT_EQ(sys.boxes[0].text, "Can't find game data\n");
}

TEST_F(Program, CommandLineErrorsReturnOneBeforeAnyWindow) {
    add_track("tracks/t1", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--bikes", "2", "--lod-bias", "x"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "--bikes doesn't do anything anymore\nBad arg for --lod-bias\n");
    EXPECT_EQ(log().find("Options:"), std::string::npos);  // no window was opened
}

TEST_F(Program, OpenHomeEndsBeforeAnyWindowWithTheOpenersOutcome) {
    add_track("tracks/t1", "");
    EXPECT_EQ(run({"--open-home"}), 0);
    EXPECT_TRUE(xdg.exists("Skarvo"));
    EXPECT_EQ(log().find("Options:"), std::string::npos);

    path_set_folder_opener_for_tests("false", 1);  // a file browser that cannot start
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--open-home"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't open the home folder: the file browser could not be started\n");
}

// Each layer resets its own run state at the start of a run: a run after a
// very different one in the same process logs exactly what it logged first,
// with no reset by the test in between.
TEST_F(Program, ASecondRunInTheSameProcessStartsClean) {
    add_track("tracks/t1", "Track One\n");
    add_track("rabbithill", "Rabbit Hill\n");
    quit_at_first_tick();
    auto plain_run = [&] {
        sys.now_ms = 5000000;
        EXPECT_EQ(run({"--track", "rabbithill"}), 0);
        return log();
    };
    std::string first = plain_run();
    EXPECT_EQ(run({"--debug", "--warp", "--editor", "--nommx", "--lock-fps", "30", "--track", "tracks/t1",
                   "--draw-render-stats", "2", "--hidden-hud", "--connect", "host", "--password", "x", "--", "d.qvdemo"}),
              0);
    EXPECT_NE(log(), first);
    EXPECT_EQ(plain_run(), first);
    EXPECT_EQ(g_cmdline.connect, "");
}

TEST_F(Program, AQuitSignalDuringStartUpEndsItInOrder) {
    add_track("tracks/t1", "");
    g_app_hooks.config_read = [] { std::raise(SIGTERM); };  // the handlers are the run's already
    EXPECT_EQ(run({}), 0);
    std::string text = log();
    EXPECT_EQ(text.find("Options:"), std::string::npos) << "no window was opened";
    for (size_t p : positions(text, {"VORN 0.31\n", "Close\n", "Done\n"})) EXPECT_NE(p, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 5), "Done\n");  // the log is closed after it
    EXPECT_FALSE(vorn_quit_signal_pending());
}

// A quit signal ends the run within a second of the clock, whatever the frame-rate lock:
// a frame of 1000 s sleeps, a frame of no time runs no tick.
TEST_F(Program, AQuitSignalEndsTheRunWhateverTheFrameRateLock) {
    add_track("tracks/t1", "");
    static int sleeps;
    static int64_t signalled_ms;
    for (const char* lock : {"0.001", "1e40"}) {
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        sleeps = 0;
        signalled_ms = -1;
        sys.on_sleep = [](int64_t) {
            if (++sleeps == 40 && signalled_ms < 0) {
                signalled_ms = FakeSystem::current->now_ms;
                std::raise(SIGTERM);
            }
        };
        EXPECT_EQ(run({"--lock-fps", lock}), 0) << lock;
        sys.on_sleep = nullptr;
        ASSERT_GE(signalled_ms, 0) << lock;
        // The shutdown's own pause of one second comes on top.
        EXPECT_LT(sys.now_ms - signalled_ms, 1000 + 1000) << lock;
        EXPECT_NE(log().find("Close\n"), std::string::npos) << lock;
    }
}

TEST_F(Program, AWindowThatNeverShowsAFrameEndsWithCodeOne) {
    add_track("tracks/t1", "");
    vorn_headless_open_hidden(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open the window: it never showed a frame\n");
    EXPECT_NE(log().find("Done\n"), std::string::npos) << "shut down in order";
    EXPECT_GE(sys.now_ms, 5000000 + 10000);  // after all the waits

    // Asked to quit while it waits: an orderly end at once.
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    sys.on_sleep = [](int64_t) { std::raise(SIGINT); };
    int64_t start = sys.now_ms;
    EXPECT_EQ(run({}), 0);
    sys.on_sleep = nullptr;
    EXPECT_LT(sys.now_ms - start, 1000 + 1000);  // the shutdown's pause of a second included
    EXPECT_NE(log().find("Done\n"), std::string::npos);
}

TEST_F(Program, RecordAudioLeavesTheNamedFileAloneWhileNothingIsRecorded) {
    add_track("tracks/t1", "");
    std::string file = data.write("zzzz-copy.saf", "the player's own file\n");
    quit_at_first_tick();
    EXPECT_EQ(run({"--record-audio", file}), 0);
    EXPECT_EQ(data.read("zzzz-copy.saf"), "the player's own file\n");
}

// A pipe named for the recording (an encoder reading the mix) is written as
// it is, never waited on and never replaced by a file of its own.
TEST_F(Program, RecordAudioIntoAPipeNeverWaitsAndLeavesItAPipe) {
    add_track("tracks/t1", "");
    const std::string pipe = data.path() + "mix.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    auto still_a_pipe = [&] { return std::filesystem::is_fifo(pipe); };
    quit_at_first_tick();
    EXPECT_EQ(run({"--record-audio", pipe}), 0) << "no reader: nothing to wait for";
    EXPECT_TRUE(still_a_pipe());
    EXPECT_NE(log().find("Can't create " + pipe + "\n"), std::string::npos);

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    vfs_reset_for_tests();
    vorn_log_reset_for_tests();
    quit_at_first_tick();
    EXPECT_EQ(run({"--record-audio", pipe}), 0);
    EXPECT_TRUE(still_a_pipe());
    EXPECT_EQ(log().find("Can't "), std::string::npos) << log();
    close(reader);
}

TEST(FirstFrame, GivesUpAfter162Waits) {
    FakeSystem sys(0);
    vorn_window_headless(1);
    VornWindow* w = vorn_gl_window_open("t", 640, 480, 16, 0, 16, 0, 0);
    ASSERT_NE(w, nullptr);
    vorn_headless_set_hidden(w, 1);
    EXPECT_FALSE(startup_first_frame(w));
    EXPECT_EQ(sys.sleeps.size(), 161u);
    EXPECT_GE(sys.now_ms, 10000);

    vorn_headless_set_hidden(w, 0);
    vorn_headless_fail_next_end(w);
    EXPECT_FALSE(startup_first_frame(w));
    EXPECT_TRUE(startup_first_frame(w));
    vorn_gl_window_close(w);
}

}  // namespace
