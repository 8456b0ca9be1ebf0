/*
 * Drives the on-screen message ring and its log file through their public calls and checks the
 * state left in g_messages. The fixture sends the log to a temporary directory and replaces the
 * message clock with one that returns g_now, so a test moves time by assigning a variable and
 * expiry can be checked to the hundredth of a second. The ring, clock and settings are globals, so
 * SetUp sets them again before each test.
 */
#include "engine/message_log.h"
#include "engine/settings.h"

#include "platform/vorn_log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

double g_now = 0;
double test_clock() { return g_now; }

struct Messages : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        vorn_log_reset_for_tests();
        vorn_log_directive((dir.path() + "log.txt").c_str());
        util_clear_messages();
        util_set_message_clock(test_clock);
        g_settings.message_lines = 5;
        g_now = 100;
    }
    void TearDown() override {
        util_set_message_clock(nullptr);
        vorn_log_reset_for_tests();
    }
    std::string log() {
        vorn_log("\f");
        return dir.read("log.txt");
    }
};

TEST_F(Messages, RingWrapsAndVisibleCountStopsAtSetting) {
    for (int i = 0; i < 6; i++) util_print_message(("m" + std::to_string(i)).c_str());
    EXPECT_EQ(g_messages.visible, 5);
    EXPECT_EQ(g_messages.next, 6);
    // Six messages plus these 994 make 1000, which brings next back to 0; the following message
    // then overwrites "m0" and leaves "m1" in place.
    for (int i = 6; i < 1000; i++) util_print_message("filler");
    EXPECT_EQ(g_messages.next, 0);
    EXPECT_EQ(util_print_message("number 1001"), 5);
    EXPECT_STREQ(g_messages.lines[0], "number 1001");
    EXPECT_STREQ(g_messages.lines[1], "m1");

    g_settings.message_lines = 5000;  // more than the ring holds
    for (int i = 0; i < 1200; i++) util_print_message("x");
    EXPECT_EQ(g_messages.visible, 1000);
}

TEST_F(Messages, LinesStayTwoSecondsThenLeaveEveryFive) {
    util_print_message("a");
    g_now = 101;
    util_print_message("b");
    util_print_message("c");
    // The latest message sets the deadline: 101 + 2 = 103.
    EXPECT_DOUBLE_EQ(g_messages.show_until, 103);
    struct Step {
        double now;
        // The deadline itself still shows the line. The call at 103.01 drops one and the next goes
        // five seconds after that call, so 108.0 keeps two and 108.02 leaves one.
        int visible;
    } steps[] = {{102.5, 3}, {103.0, 3}, {103.01, 2}, {104, 2}, {108.0, 2}, {108.02, 1}, {113.03, 0}, {200, 0}};
    for (const Step& s : steps) {
        util_expire_messages(s.now);
        EXPECT_EQ(g_messages.visible, s.visible) << s.now;
    }
}

TEST_F(Messages, LongLinesAreCutOnScreenButLoggedWhole) {
    std::string longer(200, 'x');
    // The marker lies past the 127 characters kept on screen, so only an uncut log line can match.
    longer[150] = 'Y';
    util_print_message(longer.c_str());
    EXPECT_EQ(std::string(g_messages.lines[0]), longer.substr(0, 127));
    EXPECT_NE(log().find(longer + "\n"), std::string::npos);
}

TEST_F(Messages, LogEndsEscapesAndNeverFormatsText) {
    util_print_message("\033[31mred");
    util_print_message("ends in newline\n");
    util_print_message("100% %s %n done");
    util_printf_message("Can't open '%.950s'", "tilemap");
    std::string l = log();
    EXPECT_NE(l.find("\033[31mred\033[0m\n"), std::string::npos);
    EXPECT_NE(l.find("ends in newline\n"), std::string::npos);
    EXPECT_EQ(l.find("ends in newline\n\n"), std::string::npos);
    EXPECT_NE(l.find("100% %s %n done\n"), std::string::npos);
    EXPECT_NE(l.find("Can't open 'tilemap'\n"), std::string::npos);
    EXPECT_STREQ(g_messages.lines[1], "ends in newline\n");  // the newline stays part of the line
}

TEST_F(Messages, VisibleLinesAreTheNewestOldestFirstAcrossTheWrap) {
    for (int i = 0; i < 998; i++) util_print_message("old");
    for (const char* m : {"a", "b", "c", "d"}) util_print_message(m);  // the last two wrap to lines 0 and 1
    ASSERT_EQ(g_messages.visible, 5);
    const char* expect[] = {"old", "a", "b", "c", "d"};
    for (int k = 0; k < 5; k++) EXPECT_STREQ(util_visible_message(k), expect[k]) << k;
    EXPECT_STREQ(util_visible_message(5), "");
    EXPECT_STREQ(util_visible_message(-1), "");
    // One call removes a single line, however late it comes.
    util_expire_messages(1000);
    EXPECT_STREQ(util_visible_message(0), "a");  // the oldest left first
}

}  // namespace
