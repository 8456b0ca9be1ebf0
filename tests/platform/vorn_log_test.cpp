/*
 * Checks how the log chooses its file, stamps its lines and limits its phase labels. A directive
 * names the path and opens the file, unless VORN_LOGFILE is set in the environment, which wins.
 * That choice is made once, by the directive or by the first message, and holds until a reset, so
 * tests set the environment first, then give the directive, then log. Most close the log before
 * they read the file. Phase labels go through a separate call with a byte allowance, while
 * ordinary messages are always written.
 */
#include "platform/vorn_log.h"

#include "support/fake_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <string>

namespace {

// Both variables are cleared before and after each test, since one left over from the shell or an
// earlier test would override the directive. The log is reset as well, because its choice of file
// is kept for the whole process.
struct LogTest : ::testing::Test {
    void SetUp() override {
        unsetenv("VORN_LOGFILE");
        unsetenv("VORN_LOGFILE_FLAGS");
        vorn_log_reset_for_tests();
    }
    void TearDown() override {
        unsetenv("VORN_LOGFILE");
        unsetenv("VORN_LOGFILE_FLAGS");
        vorn_log_reset_for_tests();
    }
    TempDir dir;
    FakeSystem clock{(1 * 3600 + 2 * 60 + 5) * 1000 + 500};  // 1 h 2 min 5.5 s
};

TEST_F(LogTest, AppendDirectiveWritesBannersAndNotItself) {
    dir.write("log.txt", "old run\n");
    std::string path = dir.path() + "log.txt";
    // ">>" asks for appending, so the old line stays on top. The opening banners come next, and
    // the directive itself is not logged.
    vorn_log_directive((">>" + path).c_str());
    vorn_log("hello %d\n", 7);
    vorn_log_close();
    EXPECT_EQ(dir.read("log.txt"),
              "old run\n"
              "[1:02:05.50] Logfile \"" + path + "\" opened\n"
              "[1:02:05.50] VORN 0.31\n"
              "[1:02:05.50] hello 7\n");
}

TEST_F(LogTest, DirectiveAsFormatTextIsTakenLiterally) {
    std::string path = dir.path() + "100%s.txt";
    // The directive can also come as an ordinary message: vorn_log knows it by its "VORN_LOGFILE="
    // start. Formatting it would make the "%s" in the path read an argument that was never passed.
    std::string directive = "VORN_LOGFILE=" + path;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    vorn_log(directive.c_str());  // the path is never formatted
#pragma GCC diagnostic pop
    vorn_log("x\n");
    vorn_log_close();
    EXPECT_NE(dir.read("100%s.txt").find("] x\n"), std::string::npos);
}

TEST_F(LogTest, EnvironmentPathWinsOverDirective) {
    std::string env_path = dir.path() + "env.txt";
    // Set before the directive, because that call settles the path.
    setenv("VORN_LOGFILE", env_path.c_str(), 1);
    vorn_log_directive((dir.path() + "directive.txt").c_str());
    vorn_log("line\n");
    vorn_log_close();
    EXPECT_FALSE(dir.exists("directive.txt"));
    EXPECT_NE(dir.read("env.txt").find("line\n"), std::string::npos);
}

TEST_F(LogTest, FirstMessageWithoutDirectiveTurnsLoggingOff) {
    // With no directive given yet, this message decides that the run has no log. The directive
    // after it comes too late and does not even create its file.
    vorn_log("early message\n");
    vorn_log_directive((dir.path() + "late.txt").c_str());
    vorn_log("after\n");
    vorn_log_close();
    EXPECT_FALSE(dir.exists("late.txt"));
}

TEST_F(LogTest, SinglePrefixTruncates) {
    dir.write("log.txt", "old run\n");
    vorn_log_directive((">" + dir.path() + "log.txt").c_str());
    vorn_log_close();
    EXPECT_EQ(dir.read("log.txt").find("old run"), std::string::npos);
}

TEST_F(LogTest, FormFeedAloneFlushesAndWritesNothing) {
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log("a\n");
    // The file is read before any close, so the line can only be there because of this flush.
    vorn_log("\f");
    std::string flushed = dir.read("log.txt");
    EXPECT_NE(flushed.find("] a\n"), std::string::npos);
    EXPECT_EQ(flushed.find('\f'), std::string::npos);
    // A form feed followed by anything else is a message like the others and gets its stamp.
    vorn_log("\f\n");
    vorn_log_close();
    EXPECT_NE(dir.read("log.txt").find("] \f\n"), std::string::npos);
}

TEST_F(LogTest, HoursDoNotWrap) {
    // 25 hours and 990 ms must read 25:00:00.99, not 1:00:00.99. The stamp has hundredths, so the
    // last digit of the milliseconds is dropped.
    clock.now_ms = int64_t(25) * 3600 * 1000 + 990;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log("late\n");
    vorn_log_close();
    EXPECT_NE(dir.read("log.txt").find("[25:00:00.99] late\n"), std::string::npos);
}

TEST_F(LogTest, UnwritablePathLeavesLogClosed) {
    vorn_log_directive("/nonexistent-dir/for/sure/log.txt");
    EXPECT_EQ(vorn_log("dropped\n"), 0);
}

TEST_F(LogTest, FlagsReplaceTheModeOnlyWithAPlainOne) {
    dir.write("log.txt", "keep\n");
    setenv("VORN_LOGFILE_FLAGS", "a", 1);
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log_close();
    EXPECT_EQ(dir.read("log.txt").rfind("keep\n", 0), 0u);

    // Anything else gives no log at all: never "w" over a file the user keeps.
    for (const char* flags : {"a,ccs=UTF-16", "r", "rb", "ax", "q", ""}) {
        // Without a reset the next round would keep the choice made in this one, and its flags
        // would not be looked at.
        vorn_log_reset_for_tests();
        setenv("VORN_LOGFILE_FLAGS", flags, 1);
        testing::internal::CaptureStderr();
        vorn_log_directive((dir.path() + "log.txt").c_str());
        vorn_log("dropped\n");
        vorn_log_close();
        std::string said = testing::internal::GetCapturedStderr();
        // The old text must still stand at the very start, which shows that the refused flags
        // neither emptied the file nor wrote before it.
        EXPECT_EQ(dir.read("log.txt").rfind("keep\n", 0), 0u) << flags;
        EXPECT_EQ(dir.read("log.txt").find("dropped"), std::string::npos) << flags;
        EXPECT_NE(said.find("is not a plain open mode); running without a log\n"), std::string::npos) << flags << said;
    }
}

// A log path that cannot be used: the run goes on without a log, and one line
// on standard error says so.
TEST_F(LogTest, AnUnusablePathSaysSoOnce) {
    // Writing a file inside it creates "folder", which then serves as a path that is a directory.
    dir.write("folder/x", "");
    mkfifo((dir.path() + "fifo").c_str(), 0600);
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {dir.path() + "folder", "Is a directory"},
        {dir.path() + "missing/log.txt", "No such file"},
        {"", "empty path"},
        {"/dev/full", "not a regular file"},
        {dir.path() + "fifo", "not a regular file"},  // nothing reads it: it would block for ever
    };
    for (const Case& c : cases) {
        // Each path is tried as the directive and from the environment.
        for (bool from_environment : {false, true}) {
            vorn_log_reset_for_tests();
            if (from_environment) setenv("VORN_LOGFILE", c.path.c_str(), 1);
            testing::internal::CaptureStderr();
            // A bad path in the environment does not fall back to the directive. The message below
            // must name the environment's path, even when that is empty, and not "elsewhere".
            vorn_log_directive(from_environment ? "elsewhere" : c.path.c_str());
            EXPECT_EQ(vorn_log("dropped\n"), 0);
            vorn_log_phase("Phase\n");
            vorn_log_close();
            std::string said = testing::internal::GetCapturedStderr();
            // Left set, it would override the directive in the first round of the next path.
            unsetenv("VORN_LOGFILE");
            EXPECT_EQ(said.rfind("Can't open the log file \"" + c.path + "\" (", 0), 0u) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << c.path << ": " << said;
            EXPECT_NE(said.find("running without a log\n"), std::string::npos) << said;
            // A message, a phase label and a close all follow the failed opening, and none of them
            // may complain again.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
}

TEST_F(LogTest, NullFormatClosesForGood) {
    vorn_log_directive((dir.path() + "log.txt").c_str());
    // A null format closes the log, and the next message does not open it again.
    vorn_log(nullptr);
    vorn_log("after close\n");
    EXPECT_EQ(dir.read("log.txt").find("after close"), std::string::npos);
}

// The labels of one frame as the main loop writes them, two ticks in it.
void frame_labels() {
    static const char* const frame[] = {"Create frame\n", "Show\n", "Init Viewport\n", "Draw\n", "Draw Info\n",
                                        "Draw Menu\n", "Finish\n", "Done\n", "Sound \n", "Done\n", "Time\n",
                                        "Done\n", "Pointer\n", "Simulate\n"};
    static const char* const tick[] = {"Next Tic\n", "Keys\n", "Keys Done\n", "Read Axes\n", "Update\n", "Net\n",
                                       "Tic\n"};
    for (const char* l : frame) vorn_log_phase(l);
    for (int t = 0; t < 2; t++)
        for (const char* l : tick) vorn_log_phase(l);
    // One frame makes 14 + 2 x 7 + 1 = 29 labels. At 60 frames a second that is 6,264,000 labels
    // in an hour, far too many to write out.
    vorn_log_phase("Next Frame\n");
}

// An hour at 60 frames a second on the virtual clock, with a message every
// second: every message is there, the labels of the start are there, and the
// file stays small.
TEST_F(LogTest, AnHourOfFramesStaysSmallAndKeepsEveryMessage) {
    clock.now_ms = 0;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    for (int second = 0; second < 3600; second++) {
        vorn_log("Second %d\n", second);
        for (int f = 0; f < 60; f++) {
            frame_labels();
            // Of 60 frames, 40 take 17 ms and 20 take 16 ms: 680 + 320 = 1000 ms. Each message
            // therefore falls on a whole second, and the last is stamped 0:59:59.00.
            clock.now_ms += f % 3 == 2 ? 16 : 17;
        }
    }
    vorn_log_close();
    std::string log = dir.read("log.txt");
    EXPECT_LT(log.size(), size_t(3) << 20);
    // The labels must have used up their allowance, or the size limit above would prove nothing.
    EXPECT_GT(log.size(), size_t(kLogPhaseBytes));
    int seconds = 0;
    // The bracket that ends the stamp is part of the search, so only whole logged lines are
    // counted.
    for (size_t at = log.find("] Second "); at != std::string::npos; at = log.find("] Second ", at + 1)) seconds++;
    EXPECT_EQ(seconds, 3600);
    EXPECT_NE(log.find("[0:00:00.00] Create frame\n"), std::string::npos);
    size_t note = log.find("Phase labels are no longer written");
    ASSERT_NE(note, std::string::npos);
    // The note is written once, when the allowance runs out, and no label may follow it.
    EXPECT_EQ(log.find("Phase labels are no longer", note + 1), std::string::npos);
    EXPECT_EQ(log.find("Draw Menu\n", note), std::string::npos);
    EXPECT_NE(log.find("[0:59:59.00] Second 3599\n"), std::string::npos) << log.substr(log.size() - 200);
}

// After the labels stop being written, the last ones still end the log of a
// run that crashes or ends in a fatal error.
TEST_F(LogTest, TheLastPhasesBeforeACrashAreInTheLog) {
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to plain function pointers. abort and the signal
        // depend on the log noticing the crash, while the fatal case asks for the phases itself
        // and then leaves by _Exit, which runs no exit handlers.
        void (*end)();
    } cases[] = {
        {"abort", [] { std::abort(); }},
        {"segfault", [] { std::raise(SIGSEGV); }},
        {"fatal", [] { vorn_log_last_phases("a fatal error"); std::_Exit(1); }},
    };
    for (const Case& c : cases) {
        vorn_log_reset_for_tests();
        vorn_log_directive((dir.path() + c.name + ".txt").c_str());
        // The block runs in a child process, so the parent lives on to read the file. Any exit
        // status is accepted, as only the log is judged. A written "Draw" line takes 18 bytes with
        // its stamp, so kLogPhaseBytes / 8 of them would need more than twice the allowance, and
        // the two labels after them can only come from the closing list.
        EXPECT_EXIT(
            {
                for (int64_t i = 0; i < kLogPhaseBytes / 8; i++) vorn_log_phase("Draw\n");
                vorn_log_phase("Draw Info\n");
                vorn_log_phase("Draw Menu\n");
                c.end();
            },
            [](int) { return true; }, "");
        std::string log = dir.read(std::string(c.name) + ".txt");
        size_t last = log.rfind("Last phases before ");
        ASSERT_NE(last, std::string::npos) << c.name;
        EXPECT_NE(log.find("Draw Info\n", last), std::string::npos) << c.name;
        // "] Draw Menu\n" is 12 characters. The newest label must be the very end of the file,
        // with nothing after it.
        EXPECT_EQ(log.compare(log.size() - 12, 12, "] Draw Menu\n"), 0) << c.name << log.substr(log.size() - 100);
    }
}

}  // namespace
