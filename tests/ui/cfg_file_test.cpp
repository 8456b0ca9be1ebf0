// The configuration file: every setting written and read back, the forgiving
// reader's line rules, damaged files, and a write that fails.
#include "engine/message_log.h"
#include "engine/settings.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"
#include "race/app_hooks.h"
#include "race/discovery.h"
#include "ui/cfg_file.h"
#include "ui/cfg_setup.h"
#include "ui/menu_bindings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Config : ::testing::Test {
    TempDir xdg, data, logs;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
        vorn_log_reset_for_tests();
        vorn_log_directive((logs.path() + "log.txt").c_str());
        util_clear_messages();
        app_hooks_reset();
        cfg_setup_items_build();
    }
    void TearDown() override {
        g_tracks = TrackList();
        g_settings.track.items = nullptr;
        g_settings.track.count = 0;
        app_hooks_reset();
        vorn_log_reset_for_tests();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    std::string log() {
        vorn_log("\f");
        return logs.read("log.txt");
    }
    // Reads configuration text over the built-in values; the problems found.
    static int read(const std::string& text) {
        settings_reset_defaults();
        VfsFile* f = vfs_open_memory(text.data(), text.size(), 0);
        int problems = cfg_read_stream(f);
        vfs_fclose(f);
        return problems;
    }
    static std::string value(const char* key) { return setting_value_text(setting_find(key)); }
};

// Some other value for every setting, within its range.
void change_every_setting() {
    int n = 0;
    for (const Setting& s : settings_table()) {
        n++;
        std::string v;
        switch (s.kind) {
        case kSettingInteger:
            v = std::to_string(int(setting_number(&s) == s.max ? s.min : s.max));
            break;
        case kSettingSlider:
            v = std::to_string(setting_number(&s) == s.max ? s.min : s.max);
            break;
        case kSettingOption: {
            const MenuOption* o = static_cast<const MenuOption*>(s.record);
            v = o->items[o->count - 1 == o->index ? 0 : o->count - 1];
            break;
        }
        case kSettingText:
        case kSettingHistory:
        case kSettingTrack:
            v = "text " + std::to_string(n) + " =x";
            break;
        case kSettingBinding:
            v = n % 2 ? "(k)key " + std::to_string(n) : "(-0.0625,-0.9375)Joystick1 axis " + std::to_string(n);
            break;
        }
        // The stability line keeps the handling preset out of it here: no preset is installed.
        ASSERT_EQ(setting_set_text(&s, v.c_str()), 1) << s.key << "=" << v;
    }
}

TEST_F(Config, EverySettingSurvivesAWriteAndARead) {
    for (bool changed : {false, true}) {
        settings_reset_defaults();
        if (changed) change_every_setting();
        std::string first = cfg_text();
        std::vector<std::string> values;
        for (const Setting& s : settings_table()) values.push_back(setting_value_text(&s));
        EXPECT_EQ(read(first), 0) << log();
        EXPECT_EQ(cfg_text(), first);
        size_t i = 0;
        for (const Setting& s : settings_table())
            if (!(s.flags & kSettingReadOnly)) EXPECT_EQ(setting_value_text(&s), values[i++]) << s.key;
            else i++;
    }
    // The file's own form of a few lines.
    std::string text = cfg_text();
    for (const char* line : {"\nlaps=", "\nslot19=", "\nserver_name_hist00=", "\ndab_key=(-0.062500,-0.937500)"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("use_fbo="), std::string::npos);  // read, never written
}

TEST_F(Config, TheCallsWriteAndReadTheHomeFolder) {
    setting_set_text(setting_find("fov"), "90");
    cfg_write();
    EXPECT_EQ(xdg.read("Skarvo/config"), cfg_text());
    settings_reset_defaults();
    cfg_read();
    EXPECT_EQ(g_settings.fov.value, 90);
    EXPECT_EQ(g_messages.visible, 0);  // a clean file leaves no message

    std::filesystem::remove(xdg.path() + "Skarvo/config");
    settings_reset_defaults();
    cfg_read();  // no file: the built-in values, silently
    const std::string after = cfg_text();
    settings_reset_defaults();
    EXPECT_EQ(after, cfg_text());
    EXPECT_EQ(log().find("Warning"), std::string::npos);
}

TEST_F(Config, LineRules) {
    const std::string long_name(200, 'n');
    struct Case {
        std::string text;
        const char* key;
        std::string expected;
        int problems;
    } cases[] = {
        {"", "laps", "5.000000", 0},
        {"laps\n\nxres 800\n", "laps", "5.000000", 2},
        {"laps=75\n", "laps", "50.000000", 0},
        {"fov=5\n", "fov", "10.000000", 0},
        {"laps=abc\n", "laps", "5.000000", 1},
        {"skill=novice\n", "skill", "Novice", 1},
        {"skill=Expert\n", "skill", "Expert", 0},
        {" laps=3\n", "laps", "5.000000", 1},
        {"laps =3\n", "laps", "5.000000", 1},
        {"laps=3\r\n", "laps", "3.000000", 0},
        {"laps=3", "laps", "3.000000", 0},  // a last line without its line feed
        {"server_name=a=b\r\r\n", "server_name", "a=b", 0},
        {"server_name=" + long_name + "\n", "server_name", long_name.substr(0, 127), 0},
        {"use_fbo=No\n", "render_texture", "Hardware/Copy", 0},
        {"use_fbo=Yes\n", "render_texture", "Hardware/Direct", 0},
        {"use_fbo=No\nrender_texture=Shaders/Copy\n", "render_texture", "Shaders/Copy", 0},
        {"use_fbo=maybe\n", "render_texture", "Software", 1},
        {"server_name_hist03=" + std::string(127, 'h') + "\n", "server_name_hist03", "", 1},
        {"server_name_hist15=h:19801\n", "server_name_hist15", "h:19801", 0},
        {"dab_key=(k)right ctrl\n", "dab_key", "(k)right ctrl", 0},
        {"throttle_key=\n", "throttle_key", "", 0},
        {"ground_texture_distance=12\n", "laps", "5.000000", 0},
        {"warp_drive=on\n", "laps", "5.000000", 1},
        {"laps=3\nlaps=4\n", "laps", "4.000000", 1},
        {"bike=kx250f\n", "bike", "kx250f(2008)", 0},
        {"bike=crf250(2008)\n", "bike", "crf250(2008)", 0},
        {"bike=unicycle\n", "bike", "450sxf(2013)", 1},
        {"laps=3\0\n"s, "laps", "5.000000", 1},
        {"track=dunes\n", "track", "dunes", 0},
        {"xres=-640\nyres=1e9\n", "xres", "0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.text), c.problems) << c.text << log();
        EXPECT_EQ(value(c.key), c.expected) << c.text;
    }
    // A binding with neither a key nor an axis has no line, and comes back as its built-in key.
    read("throttle_key=\n");
    EXPECT_EQ(cfg_text().find("throttle_key"), std::string::npos);
    EXPECT_EQ(read(cfg_text()), 0);
    EXPECT_EQ(value("throttle_key"), "(k)x");
    // Keys that name nothing are not written back.
    read("warp_drive=on\n");
    EXPECT_EQ(cfg_text().find("warp_drive"), std::string::npos);
    EXPECT_NE(log().find("Warning: @config line 1: there is no setting \"warp_drive\""), std::string::npos);
}

TEST_F(Config, OverLongLinesAreCutAndTheirRestCannotSetAnything) {
    // The 1023 characters of a line are its line; what follows is not read as
    // a line of its own, so a tail cannot smuggle in another key.
    std::string line = "server_name=" + std::string(1011, 's') + "xres=123\n";
    ASSERT_EQ(line.size(), 1024u + 8);
    EXPECT_EQ(read(line + "laps=7\n"), 1);
    EXPECT_EQ(value("xres"), "640");
    EXPECT_EQ(value("laps"), "7.000000");
    EXPECT_EQ(value("server_name"), std::string(127, 's'));
    EXPECT_NE(log().find("line 1: longer than 1023 characters"), std::string::npos);
}

TEST_F(Config, TheHandlingPresetFollowsAStabilityLine) {
    // A stand-in preset that sets Roll Damping from Stability.
    g_app_hooks.handling_preset_apply = [] { g_settings.roll_damping.value = 40 + g_settings.stability.value / 2.5; };
    EXPECT_EQ(read("stability=0\nroll_damping=55\n"), 0);
    EXPECT_EQ(value("roll_damping"), "55.000000");
    EXPECT_EQ(read("roll_damping=55\nstability=0\n"), 0);
    EXPECT_EQ(value("roll_damping"), "40.000000");
    EXPECT_EQ(read("stability=x\n"), 1);  // refused: no preset
    EXPECT_EQ(value("roll_damping"), "80.000000");
    // Bike Graphics go back to the first item with every bike line, their
    // choices rebuilt for the bike (no data here: the built-in one only).
    static const char* const graphics[] = {"default", "red"};
    g_settings.bike_texture.items = graphics;
    g_settings.bike_texture.count = 2;
    EXPECT_EQ(read("bike_texture=red\nbike=crf450(2013)\n"), 0);
    EXPECT_EQ(value("bike_texture"), "default");
    EXPECT_EQ(g_settings.bike_texture.count, 1);
    EXPECT_EQ(read("bike=crf450(2013)\nbike_texture=red\n"), 1);
    EXPECT_EQ(cfg_setup_set("bike", "nothing"), 1);
    EXPECT_EQ(cfg_setup_set("laps", "3"), 0);
    EXPECT_EQ(cfg_setup_text().find("laps"), std::string::npos);
    EXPECT_EQ(cfg_setup_text().substr(0, 4), "bike");
}

TEST_F(Config, ADamagedFileLoadsWhatItCanAndWarns) {
    change_every_setting();
    const std::string whole = cfg_text();
    const std::string cut = whole.substr(0, whole.size() / 2);
    const size_t kept = cut.rfind('\n');
    // Every complete line before the cut applies; the cut line may apply in part.
    read(cut);
    std::string again = cfg_text();
    EXPECT_EQ(again.substr(0, kept), whole.substr(0, kept));

    const size_t log_before = log().size();
    std::mt19937 rng(7);
    std::string noise(20000, '\0');
    for (char& c : noise) c = char(rng());
    int problems = read(noise + "\n" + whole);
    EXPECT_GT(problems, 0);
    EXPECT_EQ(cfg_text(), whole);  // the good lines after the noise still apply
    std::string text = log().substr(log_before);
    EXPECT_NE(text.find("more problems not listed"), std::string::npos);
    // The log lists the first problems only, each line short and printable.
    size_t listed = 0;
    for (size_t p = text.find("Warning: @config line"); p != std::string::npos;
         p = text.find("Warning: @config line", p + 1)) {
        listed++;
        size_t end = text.find('\n', p);
        EXPECT_LT(end - p, 200u);
    }
    EXPECT_LE(listed, size_t(kCfgWarningsListed));

    // cfg_read names the count on screen.
    xdg.write("Skarvo/config", "laps=abc\nfov=90\n");
    settings_reset_defaults();
    cfg_read();
    EXPECT_EQ(g_settings.fov.value, 90);
    ASSERT_EQ(g_messages.visible, 1);
    EXPECT_NE(std::string(util_visible_message(0)).find("1 problem in @config"), std::string::npos);
}

TEST_F(Config, AFailedWriteKeepsTheOldFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    xdg.write("Skarvo/config", "laps=9\n");
    // Where the temporary would go, in the home and the data folder, stands
    // something that is no file to write.
    std::filesystem::create_symlink("/dev/full", xdg.path() + "Skarvo/config.tmp");
    std::filesystem::create_symlink("/dev/full", data.path() + "config.tmp");
    cfg_write();
    EXPECT_EQ(xdg.read("Skarvo/config"), "laps=9\n");
    EXPECT_FALSE(data.exists("config"));
    EXPECT_NE(log().find("Warning: can't write @config"), std::string::npos);
}

TEST_F(Config, TrackIsWrittenAsTheChosenTracksFolder) {
    EXPECT_EQ(read("track=dunes\n"), 0);
    EXPECT_NE(cfg_text().find("\ntrack=dunes\n"), std::string::npos);  // no track list yet
    g_tracks.tracks = {{"tracks/alpha", "Alpha"}, {"rabbithill", "Rabbit Hill"}};
    g_tracks.names = {"Alpha", "Rabbit Hill"};
    g_settings.track.items = g_tracks.names.data();
    g_settings.track.count = 2;
    g_settings.track.index = 1;
    EXPECT_NE(cfg_text().find("\ntrack=rabbithill\n"), std::string::npos);
}

TEST(BindingRow, ShowsKeyAxisOrNone) {
    ControlBinding b;
    b.key_name = "right ctrl";
    EXPECT_EQ(menu_binding_text(b, true), "<<PRESS A KEY>>");
    EXPECT_EQ(menu_binding_text(b, false), "right ctrl");
    b.key_name.clear();
    EXPECT_EQ(menu_binding_text(b, false), "None");
    b.axis_bound = true;
    b.axis_name = "";
    EXPECT_EQ(menu_binding_text(b, false), " (Positive)");
    b.axis_name = "Joystick1 axis 2";
    b.axis_min = -0.0625f, b.axis_max = -0.9375f;
    EXPECT_EQ(menu_binding_text(b, false), "Joystick1 axis 2 (Negative)");
    b.axis_min = -1, b.axis_max = 1;
    EXPECT_EQ(menu_binding_text(b, false), "Joystick1 axis 2 (Positive)");
    b.axis_name = std::string(2000, 'a');
    EXPECT_EQ(menu_binding_text(b, false), std::string(1000, 'a') + " (Positive)");
}

}  // namespace
