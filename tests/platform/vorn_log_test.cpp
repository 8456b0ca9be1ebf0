#include "platform/vorn_log.h"

#include "support/fake_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct LogTest : ::testing::Test {
    void SetUp() override {
        unsetenv("VORN_LOGFILE");
        unsetenv("VORN_LOGFILE_FLAGS");
        vorn_log_reset_for_tests();
    }
    void TearDown() override { vorn_log_reset_for_tests(); }
    TempDir dir;
    FakeSystem clock{(1 * 3600 + 2 * 60 + 5) * 1000 + 500};  // 1 h 2 min 5.5 s
};

TEST_F(LogTest, AppendDirectiveWritesBannersAndNotItself) {
    dir.write("log.txt", "old run\n");
    std::string path = dir.path() + "log.txt";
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
    setenv("VORN_LOGFILE", env_path.c_str(), 1);
    vorn_log_directive((dir.path() + "directive.txt").c_str());
    vorn_log("line\n");
    vorn_log_close();
    EXPECT_FALSE(dir.exists("directive.txt"));
    EXPECT_NE(dir.read("env.txt").find("line\n"), std::string::npos);
}

TEST_F(LogTest, FirstMessageWithoutDirectiveTurnsLoggingOff) {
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
    vorn_log("\f");
    std::string flushed = dir.read("log.txt");
    EXPECT_NE(flushed.find("] a\n"), std::string::npos);
    EXPECT_EQ(flushed.find('\f'), std::string::npos);
    vorn_log("\f\n");
    vorn_log_close();
    EXPECT_NE(dir.read("log.txt").find("] \f\n"), std::string::npos);
}

TEST_F(LogTest, HoursDoNotWrap) {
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

TEST_F(LogTest, FlagsReplaceModeButNotWithCharsetLoading) {
    dir.write("log.txt", "keep\n");
    setenv("VORN_LOGFILE_FLAGS", "a", 1);
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log_close();
    EXPECT_EQ(dir.read("log.txt").rfind("keep\n", 0), 0u);

    vorn_log_reset_for_tests();
    setenv("VORN_LOGFILE_FLAGS", "a,ccs=UTF-16", 1);
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log_close();
    EXPECT_EQ(dir.read("log.txt").find("keep"), std::string::npos);  // fell back to "w"
}

TEST_F(LogTest, NullFormatClosesForGood) {
    vorn_log_directive((dir.path() + "log.txt").c_str());
    vorn_log(nullptr);
    vorn_log("after close\n");
    EXPECT_EQ(dir.read("log.txt").find("after close"), std::string::npos);
}

}  // namespace
