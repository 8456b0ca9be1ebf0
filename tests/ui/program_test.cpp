// The built program on the data the build generated: it must start, run until it
// is asked to quit and shut down in order; damaged game data must stop it at once.
#include "support/child_process.h"
#include "support/sox_stat.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    pid_t pid = -1;
};

// Starts the program with its own data and home folders (and any further
// variables given); standard error goes to a file. The game draws off the
// shared virtual display: there, without a window manager, every other test's
// window takes the focus as it shows, the full-screen game steps aside for it,
// and nothing ever gives the focus back.
ProgramRun start_program(const TempDir& dir, const std::vector<std::string>& args = {},
                         const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env = {"QV_HOME=" + dir.path() + "data", "XDG_DATA_HOME=" + dir.path() + "home",
                                    "CI=true", "SDL_VIDEODRIVER=offscreen"};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    ProgramRun run;
    run.pid = child_spawn(std::string(SKARVO_GAME_DIR) + "/skarvo", args, env, "", dir.path() + "stderr.txt");
    return run;
}

int wait_exit(ProgramRun& run) {
    int status = 0;
    if (waitpid(run.pid, &status, 0) != run.pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool wait_for_log(const TempDir& dir, const std::string& text, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (dir.read("home/Skarvo/lastlog.txt").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct ProgramTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            if (std::getenv("CI")) FAIL() << "no display: run the tests under xvfb-run";
            GTEST_SKIP() << "no display";
        }
        fs::copy(std::string(SKARVO_GAME_DIR) + "/zzzz.saf", dir.path() + "data/zzzz.saf");
        fs::copy(std::string(SKARVO_GAME_DIR) + "/rabbithill", dir.path() + "data/rabbithill",
                 fs::copy_options::recursive);
    }
    TempDir dir{};
    bool made_data = fs::create_directories(dir.path() + "data");

    // Runs the game until it has started, then asks it to quit; its log.
    std::string run_until_started() {
        fs::remove(dir.path() + "home/Skarvo/lastlog.txt");
        ProgramRun run = start_program(dir, {"--nosound"});
        EXPECT_GT(run.pid, 0);
        if (run.pid <= 0) return "";
        bool started = wait_for_log(dir, "Init time\n", 120);
        kill(run.pid, SIGTERM);
        int code = wait_exit(run);
        EXPECT_TRUE(started) << dir.read("stderr.txt");
        EXPECT_EQ(code, 0) << dir.read("stderr.txt");
        return dir.read("home/Skarvo/lastlog.txt");
    }
};

TEST_F(ProgramTest, RunsOnGeneratedDataUntilAskedToQuit) {
    std::string log = run_until_started();
    size_t close = log.find("] Close\n");
    ASSERT_NE(close, std::string::npos);
    EXPECT_NE(log.find("] Done\n", close), std::string::npos);
    EXPECT_NE(log.find("] Window shutdown complete\n", close), std::string::npos);
}

TEST_F(ProgramTest, ChangedSettingsSurviveARestart) {
    dir.write("home/Skarvo/config", "video_mode=Windowed\nfov=90\nwarp_drive=on\n");
    for (int run_number = 1; run_number <= 2; run_number++) {
        std::string log = run_until_started();
        EXPECT_EQ(log.find("no setting \"warp_drive\"") != std::string::npos, run_number == 1) << log;
        std::string config = dir.read("home/Skarvo/config");
        EXPECT_NE(config.find("\nfov=90.000000\n"), std::string::npos) << run_number << config;
        EXPECT_NE(config.find("\nvideo_mode=Windowed\n"), std::string::npos) << run_number << config;
        EXPECT_NE(config.find("\ntrack=rabbithill\n"), std::string::npos) << run_number << config;
        EXPECT_EQ(config.find("warp_drive"), std::string::npos);
    }
}

// The mix of a run recorded at 88320 Hz, two unsigned bytes a frame: sox reads
// it as the run's length, and whenever a race ran, an engine is heard in it
// (a run that recorded nothing writes no file).
TEST_F(ProgramTest, RecordsTheMixOfTheRunForSox) {
    if (!sox_installed()) {
        if (std::getenv("CI")) FAIL() << "sox is not installed";
        GTEST_SKIP() << "no sox";
    }
    const std::string mix = dir.path() + "mix.raw";
    ProgramRun run = start_program(dir, {"--track", "rabbithill", "--record-audio", mix});
    ASSERT_GT(run.pid, 0);
    bool started = wait_for_log(dir, "Init time\n", 120);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(run.pid, SIGTERM);
    int code = wait_exit(run);
    ASSERT_TRUE(started) << dir.read("stderr.txt");
    EXPECT_EQ(code, 0) << dir.read("stderr.txt");
    EXPECT_NE(dir.read("home/Skarvo/lastlog.txt").find("] Opening readback audio...\n"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find("mix.raw."), std::string::npos) << "left behind: " << e.path();
    }
    if (!fs::exists(mix)) return;
    const uintmax_t bytes = fs::file_size(mix);
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(bytes % 1380, 0u);  // whole ticks
    SoxStat stat = sox_stat_u8(mix, 88320, 2);
    ASSERT_TRUE(stat.ok) << stat.text;
    EXPECT_NEAR(stat.seconds, double(bytes) / (88320 * 2), 1e-3) << stat.text;
    if (bytes >= 88320 * 2) {
        // The race's one robot idles on the grid behind the main menu, which
        // turns the engines down to a quarter: only a whisper of it reaches
        // the 8-bit mix, but the mix is not the silence of no voice at all.
        EXPECT_GT(stat.rms, 0) << stat.text;
    }
}

TEST_F(ProgramTest, TrackOptionStartsARaceBehindTheLoadingScreen) {
    ProgramRun run = start_program(dir, {"--nosound", "--track", "rabbithill"});
    ASSERT_GT(run.pid, 0);
    bool started = wait_for_log(dir, "Init time\n", 120);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(run.pid, SIGTERM);
    int code = wait_exit(run);
    ASSERT_TRUE(started) << dir.read("stderr.txt");
    EXPECT_EQ(code, 0) << dir.read("stderr.txt");
    std::string log = dir.read("home/Skarvo/lastlog.txt");
    size_t at = 0;
    for (const char* text : {"] Create World\n", "] Resetting...\n", "] Loading track...\n", "] Loading bikes...\n",
                             "MB texture memory used\n", "] Init time\n", "] Close\n", "] Deallocating track\n"}) {
        size_t p = log.find(text, at);
        ASSERT_NE(p, std::string::npos) << text << "\n" << log;
        at = p;
    }
    EXPECT_EQ(log.find("Can't place"), std::string::npos);
}

TEST_F(ProgramTest, DamagedGameDataStopsStartUpWithExitCodeOne) {
    {
        std::fstream f(dir.path() + "data/zzzz.saf", std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(100);
        char c = 0;
        f.get(c);
        f.seekp(100);
        f.put(char(c ^ 0x20));
    }
    ProgramRun run = start_program(dir);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(wait_exit(run), 1);
    std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find("Problem starting Skarvo"), std::string::npos) << err;
    EXPECT_NE(err.find("Can't find game data"), std::string::npos) << err;
    EXPECT_EQ(dir.read("home/Skarvo/lastlog.txt").find("Creating window"), std::string::npos);
}

}  // namespace
