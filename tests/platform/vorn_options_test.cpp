/*
 * Sets VORN_OPTIONS to bracketed name:value text and checks what the boolean and integer lookups
 * make of it. The text is cached after its first use, so the fixture's options() must change the
 * variable first and then reset the cache. Log output goes to a temporary file, where the tests
 * look for the message about unrecognized values.
 */
#include "platform/vorn_options.h"

#include "platform/vorn_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct OptionsTest : ::testing::Test {
    void SetUp() override {
        unsetenv("VORN_LOGFILE");
        vorn_log_reset_for_tests();
        vorn_log_directive((dir.path() + "log.txt").c_str());
    }
    void TearDown() override {
        vorn_log_reset_for_tests();
        vorn_options_reset_for_tests();
        unsetenv("VORN_OPTIONS");
    }
    void options(const char* text) {
        setenv("VORN_OPTIONS", text, 1);
        vorn_options_reset_for_tests();
    }
    std::string log() {
        vorn_log("\f");
        return dir.read("log.txt");
    }
    TempDir dir;
};

TEST_F(OptionsTest, BooleanValues) {
    // Values are case-sensitive and need the closing bracket: "Yes" and an unclosed "yes" both
    // give the default. An absent name gives the default too.
    struct Case {
        const char* text;
        int dflt, expected;
        bool warns;
    } cases[] = {
        {"[threaded:yes]", 0, 1, false}, {"[threaded:on]", 0, 1, false},  {"[threaded:no]", 1, 0, false},
        {"[threaded:off]", 1, 0, false}, {"[threaded:Yes]", 0, 0, true},  {"[threaded:yes", 0, 0, true},
        {"", 1, 1, false},               {"[other:yes]", 0, 0, false},
    };
    for (const Case& c : cases) {
        options(c.text);
        EXPECT_EQ(vorn_option_bool("threaded", c.dflt), c.expected) << c.text;
    }
    EXPECT_NE(log().find("unrecognized setting for threaded\n"), std::string::npos);
}

TEST_F(OptionsTest, PrefixOfAnotherNameDoesNotMatch) {
    options("[dinputsticksonly:off]");
    EXPECT_EQ(vorn_option_bool("dinput", 1), 1);
    EXPECT_EQ(vorn_option_bool("dinputsticksonly", 1), 0);
}

TEST_F(OptionsTest, IntegerValues) {
    // Unlike a boolean, a number is accepted without its closing bracket. A value too large for an
    // int stops at 2147483647, and a leading space or letter gives the default.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"[sound-rate:44100]", 44100}, {"[sound-rate:-5]", -5},      {"[sound-rate:44100", 44100},
        {"[sound-rate:]", 22050},      {"[sound-rate:x1]", 22050},   {"[sound-rate:99999999999]", 2147483647},
        {"[sound-rate: 7]", 22050},
    };
    for (const Case& c : cases) {
        options(c.text);
        EXPECT_EQ(vorn_option_int("sound-rate", 22050), c.expected) << c.text;
    }
    EXPECT_NE(log().find("unrecognized setting for sound-rate\n"), std::string::npos);
}

TEST_F(OptionsTest, TextIsReadOnce) {
    options("[sound-channels:8]");
    EXPECT_EQ(vorn_option_int("sound-channels", 16), 8);
    setenv("VORN_OPTIONS", "[sound-channels:4]", 1);
    // Still 8, because the variable was changed without resetting the cached text.
    EXPECT_EQ(vorn_option_int("sound-channels", 16), 8);
}

}  // namespace
