// The settings table: keys, built-in values, ranges, the setters from text and
// the bindings' text form.
#include "engine/control_binding.h"
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the settings through their table: rows are found by key, changed from text or numbers,
// and read back as text or straight from the records. g_settings and g_bindings are global, so the
// fixture resets them before and after a test, and no change leaks into the next one. Two tests do
// without the fixture: one has to look at the records before it resets them itself, the other
// parses bindings into local objects. Comparing values as text lets one table of cases cover
// numbers, choices, strings and bindings alike.
struct SettingsTable : ::testing::Test {
    void SetUp() override { settings_reset_defaults(); }
    void TearDown() override { settings_reset_defaults(); }
    static std::string value(const char* key) {
        const Setting* s = setting_find(key);
        EXPECT_NE(s, nullptr) << key;
        // EXPECT_NE records the failure but does not return, so a null row has to be caught here
        // before its text is asked for.
        return s ? setting_value_text(s) : "<none>";
    }
    // An unknown key gives -1. In the order test below, a missing later key therefore fails its
    // comparison, as no index is less than -1.
    static int index_of(const char* key) {
        auto rows = settings_table();
        for (size_t i = 0; i < rows.size(); i++)
            if (std::string(rows[i].key) == key) return int(i);
        return -1;
    }
};

TEST_F(SettingsTable, KeysAreUniqueAndInTheFilesOrder) {
    std::set<std::string> keys;
    int setup = 0, handling = 0, graphics = 0;
    for (const Setting& s : settings_table()) {
        // insert() reports false when the key is already there, which is how a duplicate shows.
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
        // The lookup must return the table's own row, not a copy or an earlier row of the same
        // key, so addresses are compared.
        EXPECT_EQ(setting_find(s.key), &s);
        // The flags are bits that one row may combine, so each is counted on its own; a comparison
        // adds 0 or 1.
        setup += (s.flags & kSettingSetupKey) != 0;
        handling += (s.flags & kSettingHandling) != 0;
        graphics += (s.flags & kSettingGraphics) != 0;
    }
    // The terms are blocks of keys, among them 40 gate slots, 52 setup keys and 16 remembered
    // server names, 167 in all. A new setting has to be added here, and to the counts below if it
    // carries one of those flags.
    EXPECT_EQ(keys.size(), 6 + 1 + 4 + 40 + 2 + 52 + 1 + 1 + 16 + 22 + 2 + 20u);
    EXPECT_EQ(setup, 52);
    EXPECT_EQ(handling, 15);
    EXPECT_EQ(graphics, 12);
    // Landmarks of the order: the gates follow the laps, the setup block the
    // time-trial switch, the bindings close the file.
    std::vector<const char*> order = {"xres", "spy", "track", "laps", "slot00", "slot39", "ghost_fade_distance",
                                      "time_trial_abort", "bike", "rider_mass_distribution", "video_mode",
                                      "server_name", "server_name_hist15", "ground_detail", "volume",
                                      "playback_mode", "message_lines", "throttle_key", "screenshot_key"};
    // Comparing neighbours is enough, because the order carries through the list; keys between two
    // landmarks are not checked.
    for (size_t i = 1; i < order.size(); i++) EXPECT_LT(index_of(order[i - 1]), index_of(order[i])) << order[i];
    EXPECT_EQ(index_of("screenshot_key"), int(settings_table().size()) - 1);
    // Stricter than the list above: nothing may stand between these two.
    EXPECT_EQ(index_of("time_trial_abort") + 1, index_of("bike"));
    EXPECT_EQ(setting_find("Laps"), nullptr);  // keys are case-sensitive
    EXPECT_EQ(setting_find(""), nullptr);
}

TEST_F(SettingsTable, BuiltInValues) {
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"xres", "640"},          {"draw_ping", "1"},          {"track", "rabbithill"},
        {"skill", "Novice"},      {"laps", "5.000000"},        {"slot16", "Empty"},
        {"slot17", "Robot"},      {"slot19", "Human"},         {"slot22", "Robot"},
        {"slot23", "Empty"},      {"bike", "450sxf(2013)"},    {"number", "999"},
        {"front_brake", "Antilock"}, {"restricted_lock", "5.000000"}, {"rider_mass_distribution", "0.330000"},
        {"video_mode", "Default Fullscreen"}, {"server_name_hist00", ""}, {"ground_texture_dim", "64x64"},
        {"use_fbo", "Yes"},       {"fov", "110.000000"},       {"playback_mode", "Playback Only"},
        {"billboard_optimize_lookahead", "8"}, {"message_lines", "5"}, {"dab_key", "(k)right ctrl"},
        {"rewind_key", "(k)\\"},  {"screenshot_key", "(k)s"},
    };
    for (const Case& c : cases) EXPECT_EQ(value(c.key), c.text) << c.key;
    EXPECT_STREQ(g_settings.fov.label, "Field Of View");
    EXPECT_EQ(g_settings.max_steering_force.step, 5);
    EXPECT_STREQ(g_settings.slots[39].label, "Gate 40");
    // The capacity counts characters, without the NUL; the setter test below relies on it when 70
    // letters are cut to 63.
    EXPECT_EQ(g_settings.name.capacity, 63);
    EXPECT_STREQ(g_bindings[kBindDab].label, "Sit/Dab");
    EXPECT_STREQ(g_settings.track.label, "Track");
}

// Code that reads a record before any reset (a tool, a fixture of its own)
// sees the built-in values, bindings included, not zeros.
TEST(SettingsAtStart, HoldTheBuiltInValuesBeforeAnyReset) {
    // Taken as text before the reset below, which overwrites the records.
    std::vector<std::string> at_start;
    for (const Setting& s : settings_table()) at_start.push_back(setting_value_text(&s));
    // The loop at the end shows only that start and reset agree, so one value is also checked
    // against a fixed number.
    EXPECT_EQ(g_settings.lens_flare.index, 1);
    settings_reset_defaults();
    size_t i = 0;
    // Both passes walk the table in the same order, so the running index pairs a row with its
    // earlier text.
    for (const Setting& s : settings_table()) EXPECT_EQ(at_start[i++], setting_value_text(&s)) << s.key;
}

TEST_F(SettingsTable, SettersFromTextClampCutAndRefuse) {
    // One character apart, to find the limit of a remembered server name: 126 is taken whole and
    // 127 is refused, whereas the name and number keys cut text that is too long.
    const std::string long127(127, 'h'), long126(126, 'h');
    struct Case {
        const char* key;
        std::string text;
        // The setter's result: 1 when the text was used, even if it was clamped or cut, and 0 when
        // it was refused and the old value stays.
        int taken;
        std::string after;
    } cases[] = {
        {"laps", "75", 1, "50.000000"},
        {"fov", "5", 1, "10.000000"},
        {"laps", "abc", 0, "5.000000"},
        {"laps", " 7 laps", 1, "7.000000"},
        {"laps", "nan", 0, "5.000000"},
        {"laps", "inf", 0, "5.000000"},
        {"laps", "1e99", 1, "50.000000"},
        {"rider_mass_distribution", "0.1", 1, "0.330000"},
        {"skill", "novice", 0, "Novice"},
        {"skill", "Expert", 1, "Expert"},
        {"skill", "Expert ", 0, "Novice"},
        {"name", std::string(70, 'n'), 1, std::string(63, 'n')},
        {"number", "12345", 1, "123"},
        {"server_name_hist03", long127, 0, ""},
        {"server_name_hist03", long126, 1, long126},
        {"xres", "abc", 0, "640"},
        {"xres", "-5", 1, "0"},
        {"xres", "99999999999", 1, "16384"},
        {"xres", "  1024x768", 1, "1024"},
        {"draw_fps", "7", 1, "1"},
        {"message_lines", "-3", 1, "0"},
        {"throttle_key", "(k)q", 1, "(k)q"},
    };
    for (const Case& c : cases) {
        // Each case starts from the built-in values. Without this, the refused "Expert " would
        // find the "Expert" of the case before it and not "Novice".
        settings_reset_defaults();
        const Setting* s = setting_find(c.key);
        ASSERT_NE(s, nullptr) << c.key;
        // The result matters where the value cannot tell: 0.1 for rider_mass_distribution is
        // raised to 0.33, which is also the built-in value, so only the 1 shows that it was taken.
        // Numbers may have leading blanks and trailing text, as "  1024x768" gives 1024, but a
        // choice must match its item exactly, case and blanks included.
        EXPECT_EQ(setting_set_text(s, c.text.c_str()), c.taken) << c.key << "=" << c.text;
        EXPECT_EQ(setting_value_text(s), c.after) << c.key << "=" << c.text;
    }
}

TEST_F(SettingsTable, NumbersStayWithinTheirRanges) {
    const Setting* laps = setting_find("laps");
    const Setting* skill = setting_find("skill");
    const Setting* xres = setting_find("xres");
    setting_set_number(laps, 1e300);
    EXPECT_EQ(g_settings.laps.value, 50);
    setting_set_number(laps, std::nan(""));
    // NaN is ignored, so the 50 from the call before stays; it neither resets the value nor clamps
    // it to an end.
    EXPECT_EQ(g_settings.laps.value, 50);
    setting_set_number(skill, 7);
    // A choice is clamped to its last item, here index 2, so that the index stays usable for the
    // item list.
    EXPECT_EQ(g_settings.skill.index, 2);
    setting_set_number(skill, -1);
    EXPECT_EQ(g_settings.skill.index, 0);
    setting_set_number(xres, -1e300);
    // -1e300 does not fit an int, and converting it unclamped would be undefined, so the range has
    // to be applied while it is still a double.
    EXPECT_EQ(g_settings.xres, 0);
    EXPECT_EQ(setting_number(skill), 0);
    // A binding has no number and a null row has no setting; both read as 0, the same as a real
    // index of 0.
    EXPECT_EQ(setting_number(setting_find("throttle_key")), 0);
    EXPECT_EQ(setting_number(nullptr), 0);
    EXPECT_STREQ(setting_text(skill), "Novice");
    // A plain number has no text of its own, so this gives null, while a choice gives its current
    // item.
    EXPECT_EQ(setting_text(laps), nullptr);
}

TEST_F(SettingsTable, ResetKeepsItemsBuiltAtStartUp) {
    // Static because the global record keeps a pointer to the array, which must stay valid after
    // the test body, when TearDown resets again.
    static const char* const modes[] = {"Default Fullscreen", "Windowed", "800x600"};
    g_settings.video_mode.items = modes;
    // The count has to go with the list: it bounds the search that finds "800x600" as the third
    // item.
    g_settings.video_mode.count = 3;
    ASSERT_EQ(setting_set_text(setting_find("video_mode"), "800x600"), 1);
    setting_set_text(setting_find("laps"), "9");
    setting_set_text(setting_find("server_name"), "elsewhere");
    settings_reset_defaults();
    // Compared by address: the reset has to leave the very same list in place and take back just
    // the chosen index.
    EXPECT_EQ(g_settings.video_mode.items, modes);
    EXPECT_EQ(g_settings.video_mode.index, 0);
    EXPECT_EQ(g_settings.laps.value, 5);
    EXPECT_STREQ(g_settings.server_name.text, "localhost");
    // A null list makes the reset put the built-in items and their count back, so later tests do
    // not see the three modes.
    g_settings.video_mode.items = nullptr;  // back to the fixed two
    settings_reset_defaults();
    EXPECT_EQ(g_settings.video_mode.count, 2);
}

TEST(BindingText, ParseAndWriteBack) {
    struct Case {
        const char* text;
        const char* key;   // NULL: no key
        const char* axis;  // NULL: no axis ("" an axis of an empty name)
        // Without an axis the range is expected to be 0 to 1. The ends may also run downwards, as
        // in (-0.0625,-0.9375), and are kept in that order.
        float lo, hi;
        const char* written;
    } cases[] = {
        {"(k)right ctrl", "right ctrl", nullptr, 0, 1, "(k)right ctrl"},
        {"right ctrl", "right ctrl", nullptr, 0, 1, "(k)right ctrl"},
        {"  (k)x", "x", nullptr, 0, 1, "(k)x"},
        {"(k)  x", "  x", nullptr, 0, 1, "(k)  x"},
        {"(-1,1)Joystick1 axis 0", nullptr, "Joystick1 axis 0", -1, 1, "(-1.000000,1.000000)Joystick1 axis 0"},
        {"(-0.0625,-0.9375)Pad Y", nullptr, "Pad Y", -0.0625f, -0.9375f, "(-0.062500,-0.937500)Pad Y"},
        {"(1,2)x)", nullptr, "x)", 1, 2, "(1.000000,2.000000)x)"},
        {"(0.5", "(0.5", nullptr, 0, 1, "(k)(0.5"},
        {"(0.5)Pad", "(0.5)Pad", nullptr, 0, 1, "(k)(0.5)Pad"},   // one number is no range
        {"(1,2)", nullptr, "", 1, 2, "(1.000000,2.000000)"},     // an axis of an empty name: kept, never fires
        {"(0,1)", nullptr, "", 0, 1, "(0.000000,1.000000)"},
        {"(1e39,2)Pad", "(1e39,2)Pad", nullptr, 0, 1, "(k)(1e39,2)Pad"},  // no infinite ends
        {"(k)(1,2)Pad", "(1,2)Pad", nullptr, 0, 1, "(k)(1,2)Pad"},
        {"(k)", nullptr, nullptr, 0, 1, ""},
        {"", nullptr, nullptr, 0, 1, ""},
    };
    for (const Case& c : cases) {
        ControlBinding b;
        // A leftover code, set so that the check for 0 below proves that parsing clears it.
        b.key_code = 99;
        cfg_binding_parse(&b, c.text);
        EXPECT_EQ(b.key_name, c.key ? c.key : "") << c.text;
        EXPECT_EQ(b.axis_name, c.axis ? c.axis : "") << c.text;
        // Both no axis and an axis of an empty name leave the name empty, so this flag alone tells
        // "(1,2)" from "".
        EXPECT_EQ(b.axis_bound, c.axis != nullptr) << c.text;
        EXPECT_EQ(b.key_code, 0u);
        EXPECT_FLOAT_EQ(b.axis_min, c.lo) << c.text;
        EXPECT_FLOAT_EQ(b.axis_max, c.hi) << c.text;
        // A binding counts as none when it has neither key nor axis; "(k)" with nothing behind it
        // is such a case.
        EXPECT_EQ(binding_is_none(b), !c.key && !c.axis);
        std::string written = cfg_binding_text(b);
        EXPECT_EQ(written, c.written) << c.text;
        // The second pass starts from the written form, not the input: "right ctrl" is written as
        // "(k)right ctrl", and from then on the text must no longer change.
        ControlBinding again;
        cfg_binding_parse(&again, written.c_str());
        EXPECT_EQ(cfg_binding_text(again), written) << c.text;
    }
    // Names are cut, so that the written line fits a line of the file.
    ControlBinding b;
    cfg_binding_parse(&b, ("(k)" + std::string(2000, 'k')).c_str());
    // The limit applies to the name alone; the "(k)" in front, like the range in front of an axis,
    // does not use any of it up.
    EXPECT_EQ(b.key_name, std::string(kBindingNameChars, 'k'));
    cfg_binding_parse(&b, ("(1,2)" + std::string(2000, 'a')).c_str());
    EXPECT_EQ(b.axis_name, std::string(kBindingNameChars, 'a'));
}

}  // namespace
