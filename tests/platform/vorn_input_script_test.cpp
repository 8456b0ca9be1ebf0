// Input scripts for test runs of the game: every step kind, and the lines
// that are refused with the line's number.
#include "platform/vorn_input_script.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(InputScript, ParsesEveryStepKind) {
    std::vector<VornScriptStep> steps;
    std::string error;
    // One text holds the awkward forms together: a comment, an empty line, a CR LF ending, extra
    // blanks before and inside a line, and a last line without a newline.
    ASSERT_EQ(vorn_input_script_parse("# ride\n\nwait 2 laps \nsleep 0.5\r\ndown x\nup Left\npress Return\n"
                                      "type  two  blanks \n  press   F1\nshot",
                                      &steps, &error),
              1)
        << error;
    // Ten lines give eight steps, as the comment and the empty line add none. The assert stops the
    // test here, before steps[7] could be read past the end.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, kScriptWait);
    EXPECT_EQ(steps[0].text, "2 laps");
    EXPECT_EQ(steps[1].kind, kScriptSleep);
    EXPECT_DOUBLE_EQ(steps[1].seconds, 0.5);
    EXPECT_EQ(steps[2].kind, kScriptDown);
    EXPECT_EQ(steps[2].scancode, int(SDL_SCANCODE_X));
    EXPECT_EQ(steps[3].kind, kScriptUp);
    EXPECT_EQ(steps[3].scancode, int(SDL_SCANCODE_LEFT));
    EXPECT_EQ(steps[4].scancode, int(SDL_SCANCODE_RETURN));
    EXPECT_EQ(steps[5].kind, kScriptType);
    // Only the first blank after the word is the separator. In "wait 2 laps " the trailing blank
    // is dropped, but here it stays.
    EXPECT_EQ(steps[5].text, " two  blanks ") << "typed text keeps its blanks";
    EXPECT_EQ(steps[6].kind, kScriptPress);
    EXPECT_EQ(steps[6].scancode, int(SDL_SCANCODE_F1));
    EXPECT_EQ(steps[7].kind, kScriptShot);
}

TEST(InputScript, RefusesBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"jump x\n", "line 1: not a step"},
        {"wait\n", "line 1: wait for what?"},
        {"sleep 1\nsleep -1\n", "line 2: sleep needs seconds"},
        {"sleep 3601\n", "line 1: sleep needs"},
        {"sleep 1x\n", "line 1: sleep needs"},
        {"sleep nan\n", "line 1: sleep needs"},
        {"down\n", "line 1: no key of that name"},
        {"press NoSuchKey\n", "line 1: no key of that name"},
        {"type\n", "line 1: type what?"},
        {"shot now\n", "line 1: shot takes nothing"},
    };
    for (const Case& c : cases) {
        std::vector<VornScriptStep> steps;
        std::string error;
        EXPECT_EQ(vorn_input_script_parse(c.text, &steps, &error), 0) << c.text;
        // rfind from position 0 gives 0 only when the message starts with c.error, so a case may
        // name just its beginning.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(steps.empty()) << c.text;
    }
    std::vector<VornScriptStep> steps;
    std::string error;
    // With "type " in front the line is five characters over kScriptMaxLine.
    EXPECT_EQ(vorn_input_script_parse("type " + std::string(kScriptMaxLine, 'a') + "\n", &steps, &error), 0);
    EXPECT_EQ(error, "line 1: line too long");
    // Each line here is empty, so only the total size can be the reason, and the message has no
    // line number.
    EXPECT_EQ(vorn_input_script_parse(std::string(kScriptMaxBytes + 1, '\n'), &steps, &error), 0);
    EXPECT_EQ(error, "script too large");
}

}  // namespace
