/*
 * Turns a desktop mode and a raw list of found modes into a list that ends in a zero entry, then
 * picks a size from such a list for a requested one. The build tests flatten the result with
 * describe, so order, duplicates and the ending are compared in one string. The pick tests use
 * hand-written lists and pass the desktop size separately as the fallback.
 */
#include "platform/vorn_modes.h"

#include "platform/vorn_log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string describe(const std::vector<VornMode>& list) {
    std::string s;
    for (const VornMode& m : list)
        s += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bpp) + " ";
    return s;
}

TEST(ModeList, DesktopFirstUsableDepthsOnceEachThenZero) {
    vorn_log_reset_for_tests();
    TempDir dir;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    VornModeInfo desktop{1024, 768, 32, 60};
    VornModeInfo found[] = {
        {640, 480, 16, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 32, 60},
        {800, 600, 4, 60},  {640, 480, 16, 85},  {640, 480, 24, 60},
    };
    auto list = vorn_modes_build(&desktop, found, int(std::size(found)));
    // The log is closed before it is read back from the temporary directory.
    vorn_log_close();
    // Refresh rate does not count as a difference but depth does: 640x480x16 at 85 Hz is dropped
    // as a repeat, while 640x480x24 stays.
    EXPECT_EQ(describe(list), "1024x768x32 640x480x16 800x600x32 640x480x24 0x0x0 ");
    std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("] Registry mode is 1024x768x32@60hz\n"), std::string::npos);
    EXPECT_NE(log.find("] Found mode 800x600x4@60hz (ignored)\n"), std::string::npos);
    EXPECT_NE(log.find("] Found mode 640x480x16@60hz\n"), std::string::npos);
    EXPECT_EQ(log.find("1024x768x32@75hz"), std::string::npos);  // duplicates pass silently
    vorn_log_reset_for_tests();
}

TEST(ModeList, UnusableOrUnknownDesktopIsLeftOut) {
    VornModeInfo desktop{1280, 1024, 4, 60};
    VornModeInfo found[] = {{640, 480, 32, 60}};
    EXPECT_EQ(describe(vorn_modes_build(&desktop, found, 1)), "640x480x32 0x0x0 ");
    EXPECT_EQ(describe(vorn_modes_build(nullptr, nullptr, 0)), "0x0x0 ");
}

TEST(ModePick, SmallestModeThatHoldsTheRequestElseTheDesktop) {
    const VornMode list[] = {{1024, 768, 32}, {640, 480, 32}, {800, 600, 32}, {1024, 600, 16}, {0, 0, 0}};
    struct Case {
        int32_t w, h, want_w, want_h;
    } cases[] = {
        {700, 500, 800, 600},   {640, 480, 640, 480},     {800, 600, 800, 600}, {801, 600, 1024, 600},
        {900, 700, 1024, 768},  {2000, 2000, 1600, 1200}, {0, 0, 1600, 1200},   {640, 0, 1600, 1200},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both outputs are written even when no mode fits.
        int32_t w = -1, h = -1;
        // A mode must hold both sides, and the smallest width plus height wins: 801x600 rules out
        // 800x600, then 1024x600 (1624) beats 1024x768 (1792). A request with a zero side gets the
        // desktop.
        vorn_mode_pick(list, c.w, c.h, 1600, 1200, &w, &h);
        EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
    }
    int32_t w = 0, h = 0;
    vorn_mode_pick(nullptr, 700, 500, 1600, 1200, &w, &h);
    EXPECT_EQ(w, 1600);
}

TEST(ModePick, FirstOfEqualSumsWins) {
    // Both modes hold 700x500 and both sum to 1600, so list order decides.
    const VornMode list[] = {{900, 700, 32}, {800, 800, 32}, {0, 0, 0}};
    int32_t w = 0, h = 0;
    vorn_mode_pick(list, 700, 500, 1600, 1200, &w, &h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 700);
}

}  // namespace
