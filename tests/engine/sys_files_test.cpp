/*
 * Checks start-up file handling and the working-set range against real files in temporary
 * directories. The digest tests write a candidate game data file, register the digest head_hex
 * computes for the wanted bytes and look at the result of sys_init_files: 1 when a matching file
 * is found, 0 when none is. The digest and the log are process-wide state, so the StartupData
 * fixture resets both around its tests. Tests that read the log back close it first.
 */
#include "data_dirs.h"

#include "engine/rmd160.h"
#include "engine/sys_files.h"

#include "platform/vorn_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <string>

namespace {

// The expected digest: RIPEMD-160 over at most the first 1 << 20 bytes, written as 40 hex digits
// and a terminator, hence the 41.
std::string head_hex(const std::string& bytes) {
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, bytes.data(), std::min(bytes.size(), size_t(1 << 20)));
    rmd160_final(&ctx);
    char hex[41];
    rmd160_to_hex(ctx.digest, hex);
    return hex;
}

struct StartupData : DataDirs {
    void SetUp() override {
        DataDirs::SetUp();
        vorn_log_reset_for_tests();
    }
    void TearDown() override {
        sys_set_game_data_digest(nullptr);
        vorn_log_reset_for_tests();
        DataDirs::TearDown();
    }
};

TEST_F(StartupData, MakesHomeNamesLogAndFindsGameData) {
    std::string saf = make_saf({{"x", "game data"}});
    write_data("zzzz.saf", saf);
    std::string digest = head_hex(saf);
    sys_set_game_data_digest(digest.c_str());
    EXPECT_EQ(sys_init_files(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(home));
    vorn_log("after start-up\n");
    vorn_log_close();
    std::string log = xdg.read("Skarvo/lastlog.txt");
    EXPECT_NE(log.find("after start-up"), std::string::npos);
}

// A FIFO named like the game data or the log holds nothing up: the data
// check passes it by and the run goes on without a log, saying so.
TEST_F(StartupData, FifosForDataAndLogDoNotBlock) {
    std::string saf = make_saf({{"x", "game data"}});
    write_data("zzzz.saf", saf);
    std::string digest = head_hex(saf);
    sys_set_game_data_digest(digest.c_str());
    // The directory has to exist before mkfifo can make entries in it; the test above leaves that
    // to sys_init_files.
    std::filesystem::create_directories(home);
    // Opening a FIFO to read normally waits for a writer, so a plain blocking open here would hang
    // the test. The regular file in the data directory still earns the 1 below.
    ASSERT_EQ(mkfifo((home + "zzzz.saf").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((home + "lastlog.txt").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sys_init_files(), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("lastlog.txt\" (not a regular file); running without a log"), std::string::npos) << said;
}

TEST_F(StartupData, DigestCoversOnlyFirstMebibyte) {
    std::string big(5 << 20, 'b');
    // Steps of 4097 move the low byte on by one each time, so neighbouring marks differ.
    for (size_t i = 0; i < big.size(); i += 4097) big[i] = char(i);
    std::string digest = head_hex(big);
    sys_set_game_data_digest(digest.c_str());
    big[(1 << 20) + 10] ^= 1;  // past the first MiB: no matter
    write_data("zzzz.saf", big);
    EXPECT_EQ(sys_init_files(), 1);
    // The last byte covered, index 1048575; the flip above hit index 1048586.
    big[(1 << 20) - 1] ^= 1;  // inside it: refused
    write_data("zzzz.saf", big);
    EXPECT_EQ(sys_init_files(), 0);

    std::string small(1000, 's');  // a short file is digested whole
    std::string small_digest = head_hex(small);
    sys_set_game_data_digest(small_digest.c_str());
    write_data("zzzz.saf", small);
    EXPECT_EQ(sys_init_files(), 1);
}

TEST_F(StartupData, MatchInDataDirectoryCountsWhenHomeHoldsAnother) {
    write_home("zzzz.saf", "stale copy");
    write_data("zzzz.saf", "the real data");
    std::string digest = head_hex("the real data");
    sys_set_game_data_digest(digest.c_str());
    EXPECT_EQ(sys_init_files(), 1);
    // With only the stale home copy left, nothing matches the digest.
    std::remove((data.path() + "zzzz.saf").c_str());
    EXPECT_EQ(sys_init_files(), 0);
}

TEST_F(StartupData, WithoutDigestNothingMatches) {
    write_data("zzzz.saf", "");
    sys_set_game_data_digest(nullptr);
    EXPECT_EQ(sys_init_files(), 0);
}

TEST_F(StartupData, PercentInHomePathIsNoFormat) {
    TempDir odd;
    // Taken as a format string, this path would make printf-style code read and write through
    // arguments nobody passed.
    std::string root = odd.path() + "100%s%n";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    // Comes after the variable is changed, so that the home directory is worked out from the new
    // value.
    vfs_reset_for_tests();
    sys_init_files();
    vorn_log("logged\n");
    vorn_log_close();
    EXPECT_NE(read_file(root + "/Skarvo/lastlog.txt").find("logged"), std::string::npos);
}

// The rows fit one rule: total less 32 MiB, capped at 1024 MiB for min and 2016 MiB for max, with
// no range at 63 MiB. So 512 gives 480 for both, while 4096 gives 1024 and 2016.
TEST(WorkingSet, RangeFromPhysicalMemory) {
    constexpr uint64_t MiB = 1 << 20;
    struct Case {
        uint64_t total;
        int set;
        uint64_t min, max;
    } cases[] = {{63 * MiB, 0, 0, 0},       {64 * MiB, 1, 32 * MiB, 32 * MiB}, {512 * MiB, 1, 480 * MiB, 480 * MiB},
                 {4096 * MiB, 1, 1024 * MiB, 2016 * MiB}, {uint64_t(64) << 30, 1, 1024 * MiB, 2016 * MiB}};
    for (const Case& c : cases) {
        uint32_t min = 0, max = 0;
        EXPECT_EQ(sys_working_set_range(c.total, &min, &max), c.set) << c.total;
        if (c.set) {
            EXPECT_EQ(min, c.min) << c.total;
            EXPECT_EQ(max, c.max) << c.total;
        }
    }
}

TEST(WorkingSet, LogsRangeAndFailureWithoutClaimingSuccess) {
    TempDir dir;
    vorn_log_reset_for_tests();
    vorn_log_directive((dir.path() + "log").c_str());
    sys_set_working_set();
    vorn_log_close();
    std::string log = dir.read("log");
    EXPECT_NE(log.find("Setting working set range to "), std::string::npos);
    EXPECT_NE(log.find("Working set update failed\n"), std::string::npos);
    EXPECT_EQ(log.find("successfully"), std::string::npos);
    vorn_log_reset_for_tests();
}

}  // namespace
