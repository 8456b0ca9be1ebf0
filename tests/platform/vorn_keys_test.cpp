/*
 * Turns key names into codes and codes back into names, and checks the shared strings, loose
 * comparison and aliases that this rests on. A name is looked up among the system's names before
 * the built-in table, so a test that sets its own name function decides which of the two answers.
 * Keyboard codes are 0x1000 plus the key's number, and mouse buttons start at 0x2000. The name
 * function is state shared by the whole program, so the fixture removes it and resets the keys
 * after each test. The alias and string tests run without the fixture.
 */
#include "platform/vorn_keys.h"

#include "platform/vorn_events.h"
#include "platform/vorn_log.h"

#include "support/headless_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* no_system_names(int) { return ""; }

// A layout that names a few keys its own way, as a real system does.
const char* windows_like_names(int k) {
    // These are bare key numbers without the 0x1000 of a code: 0x1d here is code 0x101d, and 0x11d
    // is 0x111d.
    switch (k) {
    case 0x1d: return "Ctrl";
    case 0x11d: return "Right Control";
    case 0x3a: return "Space";  // claims the name for another key
    default: return "";
    }
}

struct KeyNames : ::testing::Test {
    void SetUp() override { vorn_keys_reset_for_tests(); }
    void TearDown() override {
        // The name function outlives the test that set it, and would answer the lookups of the
        // next one.
        vorn_key_system_names_set(nullptr);
        vorn_keys_reset_for_tests();
    }
    // Folds the result and the code into one value: a refused name gives 0. Without a window only
    // names that need no device can be looked up.
    uint32_t code(const char* name, VornWindow* w = nullptr) {
        uint32_t c = 0;
        return vorn_key_code(w, &c, name) ? c : 0;
    }
};

// The names the program's bindings and menus use, under SDL's own names.
TEST_F(KeyNames, NamesResolveWithSdlNames) {
    HeadlessWindow w;
    // Case is ignored and an underscore counts as a blank, but two blanks do not match one. Hex
    // names are key numbers up to 0x1ff, with 0x1000 added: "0x1ff" gives 0x11ff and "0x200" is
    // refused, as are "0x" without digits and "0x1dz" with a letter left over.
    struct Case {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"Space", 0x1039},       {"SPACE", 0x1039},       {" ", 0x1039},          {"left_ctrl", 0x101d},
        {"Left Ctrl", 0x101d},   {"left  ctrl", 0},       {"0x1d", 0x101d},       {"0x200", 0},
        {"0x1ff", 0x11ff},       {"0x", 0},               {"0x1dz", 0},           {"", 0},
        {"up", 0x1148},          {"down", 0x1150},        {"left", 0x114b},       {"right", 0x114d},
        {"enter", 0x101c},       {"keypad enter", 0x111c}, {"esc", 0x1001},       {"pause", 0x1045},
        {"page up", 0x1149},     {"page down", 0x1151},   {"right ctrl", 0x111d}, {"x", 0x102d},
        {"c", 0x102e},           {"v", 0x102f},             {"z", 0x102c},          {"b", 0x1030},
        {"n", 0x1031},           {"m", 0x1032},           {"Keypad *", 0x1037},   {"Num Lock", 0x1145},
        {"cursor-left", 0x2000}, {"cursor-right", 0x2002}, {"Mouse Middle", 0x2001}, {"close", 0xdead},
        {"nonsense", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(code(c.name, w), c.code) << '"' << c.name << '"';
}

TEST_F(KeyNames, TableNamesWorkWithoutSystemNames) {
    vorn_key_system_names_set(no_system_names);
    EXPECT_EQ(code("left_ctrl"), 0x101du);
    EXPECT_EQ(code(" "), 0x1039u);
    EXPECT_EQ(code("Keypad ."), 0x1053u);
    EXPECT_EQ(code("M"), 0x1032u);  // the keys where the PC puts them
    EXPECT_EQ(code("N"), 0x1031u);
    EXPECT_EQ(code(""), 0u);  // empty system names never match the empty name
    EXPECT_STREQ(vorn_key_name(nullptr, 0x101d), "Left Ctrl");
    EXPECT_STREQ(vorn_key_name(nullptr, 0x1039), "Space");  // the first row of two
    // A key with no name in either place is called by its number in hex, without the 0x1000.
    EXPECT_STREQ(vorn_key_name(nullptr, 0x11ff), "0x1ff");
    EXPECT_EQ(code(vorn_key_name(nullptr, 0x1077)), 0x1077u);  // a nameless key round-trips
}

TEST_F(KeyNames, SystemNamesComeBeforeTheTable) {
    vorn_key_system_names_set(windows_like_names);
    EXPECT_STREQ(vorn_key_name(nullptr, 0x101d), "Ctrl");
    EXPECT_STREQ(vorn_key_name(nullptr, 0x1036), "Right Shift");  // no system name: table
    // The table alone would give 0x1039. The function above names key 0x3a "Space", and system
    // names are searched first.
    EXPECT_EQ(code("Space"), 0x103au);                            // the system's claim wins
    EXPECT_EQ(code("right_control"), 0x111du);                     // loose match of a system name
    EXPECT_EQ(code("Left Ctrl"), 0x101du);                         // table still reachable
}

TEST_F(KeyNames, CodesWithoutNames) {
    HeadlessWindow w;
    EXPECT_EQ(vorn_key_name(w, 0x70), nullptr);  // a typed character
    EXPECT_EQ(vorn_key_name(w, 0x3000), nullptr);
    EXPECT_EQ(vorn_key_name(w, 0x7fff0000u), nullptr);  // no device with that id
    EXPECT_STREQ(vorn_key_name(w, 0xdead), "Close");
    EXPECT_STREQ(vorn_key_name(w, 0x2002), "Mouse Right");
}

TEST_F(KeyNames, NamesAreInterned) {
    vorn_key_system_names_set(no_system_names);
    // EXPECT_EQ on two char pointers compares addresses, not letters. A caller may therefore keep
    // the pointer and compare names by it.
    EXPECT_EQ(vorn_key_name(nullptr, 0x101d), vorn_intern("Left Ctrl"));
    // This name is made from the number, and must still be the same string on the second call.
    EXPECT_EQ(vorn_key_name(nullptr, 0x11fe), vorn_key_name(nullptr, 0x11fe));
    EXPECT_EQ(vorn_key_name(nullptr, 0x2000), vorn_intern("Mouse Left"));
}

TEST(Intern, EqualTextsShareOneStableCopy) {
    std::string text = "Joystick1 axis 0";
    const char* a = vorn_intern(text.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, text.c_str());
    // Spoiling the caller's buffer shows that the interned text is a copy of its own.
    text[0] = 'X';
    // So many new names make the store grow, and the pointer handed out first must survive that.
    for (int i = 0; i < 2000; i++) vorn_intern(("name" + std::to_string(i)).c_str());
    EXPECT_EQ(vorn_intern("Joystick1 axis 0"), a);
    EXPECT_STREQ(a, "Joystick1 axis 0");
    // Interning is exact about case, unlike the lookup of key names.
    EXPECT_NE(vorn_intern("joystick1 axis 0"), a);
}

TEST(NameCompare, LooseRule) {
    // Case is ignored, and a blank, a tab and an underscore are equal, but they are matched one
    // for one, so a doubled blank differs.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Left Ctrl", "left ctrl", true}, {"Left Ctrl", "LEFT_CTRL", true}, {"Left Ctrl", "left\tctrl", true},
        {"Left Ctrl", "left  ctrl", false}, {"Left Ctrl", "Left Ctr", false}, {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(vorn_name_compare(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
    EXPECT_LT(vorn_name_compare("a", "b"), 0);
    // When one name is the start of the other, the longer one sorts after it.
    EXPECT_GT(vorn_name_compare("Left Ctrl", "Left"), 0);
}

TEST(Alias, FirstDefinitionWinsAndTheSecondIsLogged) {
    // There is no fixture here to clear the log, so the test resets it at both ends.
    vorn_log_reset_for_tests();
    TempDir dir;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    EXPECT_EQ(vorn_alias_add("steer", "Joystick1.axis[0]"), 1);
    EXPECT_EQ(vorn_alias_add("steer", "cursor.axis[0]"), 0);
    // Refused like any second definition, but not logged, because it names the same target. The
    // last search of the log checks that.
    EXPECT_EQ(vorn_alias_add("steer", "Joystick1.axis[0]"), 0);  // the same again: quietly refused
    // Closed before the file is read, so that the lines are on disk.
    vorn_log_close();
    EXPECT_STREQ(vorn_alias_resolve("steer"), "Joystick1.axis[0]");
    EXPECT_STREQ(vorn_alias_resolve("Steer"), "Steer");  // exact, case-sensitive
    EXPECT_STREQ(vorn_alias_resolve("nothing"), "nothing");
    std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("] Second alias for 'steer' ('cursor.axis[0]') ignored\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("('Joystick1.axis[0]') ignored"), std::string::npos);
    vorn_log_reset_for_tests();
}

TEST(Alias, ResolvesOneLevelOnly) {
    vorn_alias_add("a1", "a2");
    vorn_alias_add("a2", "Space");
    EXPECT_STREQ(vorn_alias_resolve("a1"), "a2");
    uint32_t c = 0;
    EXPECT_EQ(vorn_key_code(nullptr, &c, "a2"), 1);
    EXPECT_EQ(c, 0x1039u);
    // "a1" resolves to "a2" and stops there. "a2" is an alias and not a key's name, so the lookup
    // fails, while "a2" itself reaches "Space". One level also means that a ring of aliases cannot
    // loop.
    EXPECT_EQ(vorn_key_code(nullptr, &c, "a1"), 0);
}

}  // namespace
