/*
 * Feeds argument lists to the command-line parser and checks the exit code, the message text and
 * the option fields that result. The `OptMatch` tests step a cursor over a hand-made argument
 * array, while the `CmdLine` tests go through `parse`, which runs the whole parser on freshly
 * built targets. A code of -1 means that the run goes on, 0 that it ends without an error and 1
 * that the arguments were refused. A message can come with -1 too, as a warning. The draw options
 * are the exception to the fresh targets: they land in the global settings, so their test resets
 * those first.
 */
#include "race/app_hooks.h"
#include "race/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns what the parser writes to. A new one is made for each parse, so a field that no option
// touched still holds its default. `mmx` starts at 1 because the option for it can only be seen to
// work by clearing it.
struct Parsed {
    int code = 0;
    std::string err;
    RenderOptions render;
    CmdLineOptions opts;
    LoopOptions loop;
    int mmx = 1;
};

// `args` is taken by value because argv needs writable characters, and the strings must stay alive
// and unmoved while the parser holds pointers into them.
Parsed parse(std::vector<std::string> args) {
    Parsed p;
    std::vector<char*> argv;
    std::string prog = "skarvo";
    argv.push_back(prog.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CmdLineTargets t{&p.render, &p.opts, &p.loop, &p.mmx};
    // The closing null pointer is in the array but not in the count, as in the argv that main
    // receives.
    p.code = app_parse_cmdline(int(argv.size()) - 1, argv.data(), t, &p.err);
    return p;
}

TEST(OptMatch, FlagMatchesOnlyItsExactName) {
    std::string a0 = "--fugly=1", a1 = "--fugly";
    char* argv[] = {a0.data(), a1.data()};
    OptCursor c{2, argv, 0};
    // Without a place for a value the option is a plain flag. "--fugly=1" is then no match, and
    // the cursor must not move.
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 0);
    EXPECT_EQ(c.remaining, 2);
    // The pointer and the count have to move together, since the count is what tells the matcher
    // where the arguments end.
    c.argv++;
    c.remaining--;
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 1);
    EXPECT_EQ(c.remaining, 0);
    // With nothing left the matcher must return 0 from the count alone: this array has no closing
    // null pointer.
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 0);
}

TEST(OptMatch, ValueFormsAndEndOfOptions) {
    std::string a[] = {"--erode", "5", "--erode=", "--erode", "--", "--erode"};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data()};
    const char* v = nullptr;

    // A separate value is consumed along with its name, so one match takes the count from 2 to 0.
    OptCursor c{2, argv, 0};
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_STREQ(v, "5");
    EXPECT_EQ(c.remaining, 0);

    // An equals sign with nothing after it gives an empty string, which differs from the null
    // pointer of a missing value.
    c = {1, argv + 2, 0};
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_STREQ(v, "");

    // The array does go on after this name, but a count of 1 hides the rest, so "--" must not be
    // taken as the value. `v` held an empty string before, so the null shows that the matcher
    // wrote to it.
    c = {1, argv + 3, 0};  // the name given last has no value
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_EQ(v, nullptr);

    c = {2, argv + 4, 0};  // "--" is consumed, then nothing matches any more
    EXPECT_EQ(app_opt_match(&c, "--erode", &v), 0);
    // The mark stays in the cursor, which is why the second call leaves the "--erode" behind it
    // alone.
    EXPECT_EQ(c.end_of_options, 1);
    EXPECT_EQ(c.remaining, 1);
    EXPECT_EQ(app_opt_match(&c, "--erode", &v), 0);
    EXPECT_EQ(c.remaining, 1);
}

TEST(CmdLine, ClampsAndConversions) {
    using Field = double (*)(const Parsed&);
    const Field erode = [](const Parsed& p) { return double(p.render.erode_strength); };
    // The argument is divided by 1000 and then held at 1: 250 gives 0.25, while 2500 would give
    // 2.5 and ends as 1.
    const Field lag = [](const Parsed& p) { return double(p.opts.fake_lag); };
    const Field lod_scale = [](const Parsed& p) { return double(p.render.lod_scale); };
    const Field lock = [](const Parsed& p) { return double(p.loop.lock_fps); };
    const Field roost = [](const Parsed& p) { return double(p.render.roost_frequency); };
    const Field detail = [](const Parsed& p) { return double(p.render.texture_detail_level); };
    // --texture-detail writes both levels and --ground-texture-detail only this one, so 3 followed
    // by -3 leaves 3 for the general level and a clamped 0 here.
    const Field ground = [](const Parsed& p) { return double(p.render.ground_texture_detail_level); };
    const Field chase_y = [](const Parsed& p) { return double(p.loop.chase_center[1]); };
    const Field chase_z = [](const Parsed& p) { return double(p.loop.chase_center[2]); };
    struct Case {
        std::vector<std::string> args;
        Field field;
        float expected;
    } cases[] = {
        {{"--erode=250"}, erode, 100},
        {{"--erode=-1"}, erode, 0},
        {{"--fake-lag", "2500"}, lag, 1},
        {{"--fake-lag", "250"}, lag, 0.25f},
        {{"--fake-loss", "150"}, [](const Parsed& p) { return double(p.opts.fake_loss); }, 100},
        {{"--roostfrequency", "5000"}, roost, 1000},
        {{"--roostfrequency", "99999999999"}, roost, 1000},
        {{"--lod-scale", "0"}, lod_scale, 0.000001f},
        {{"--lod-scale", "1e9"}, lod_scale, 1000000},
        {{"--lod-scale", "1e999"}, lod_scale, 1000000},  // saturates, then clamps
        {{"--texture-detail", "7"}, detail, 4},
        {{"--texture-detail", "7"}, ground, 4},          // both levels
        {{"--texture-detail", "3", "--ground-texture-detail", "-3"}, detail, 3},
        {{"--texture-detail", "3", "--ground-texture-detail", "-3"}, ground, 0},
        {{"--detail", "0.5x"}, [](const Parsed& p) { return double(p.render.terrain_detail); }, 0.5f},  // leading part
        {{"--lock-fps", "30"}, lock, 30},
        {{"--lock-fps", "0.5"}, lock, 0.5f},
        {{"--lock-fps", "1e-40"}, lock, 0.001f},  // else an endless frame
        {{"--lock-fps", "0"}, lock, 0},           // no lock
        {{"--lock-fps", "-5"}, lock, -5},         // no lock either
        {{"--lock-fps", "10000"}, lock, 10000},
        {{"--chase-center=1,-2.5,3"}, chase_y, -2.5f},
        {{"--chase-center=1,-2.5,3"}, chase_z, 3},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        std::string args;
        for (const std::string& a : c.args) args += a + " ";
        // A number out of range is pulled to the nearest limit and is no error, so the code stays
        // -1 for the whole table.
        EXPECT_EQ(p.code, -1) << args;
        EXPECT_FLOAT_EQ(float(c.field(p)), c.expected) << args;
    }
}

// A lock too high to move the frame clock is held at the fastest one with a
// warning, and the run goes on; a lock in range says nothing.
TEST(CmdLine, ATooHighFrameRateLockIsHeldWithAWarning) {
    // These exceed the limit in three ways: 20000 is an ordinary number, 1e40 is too large for a
    // float, and 1e999 is too large even for a double.
    for (const char* fps : {"20000", "1e40", "1e999"}) {
        Parsed p = parse({"--lock-fps", fps});
        EXPECT_EQ(p.code, -1) << fps;
        EXPECT_EQ(p.loop.lock_fps, 10000) << fps;
        EXPECT_EQ(p.err, "Warning: --lock-fps above 10000 frames a second; locked at 10000\n") << fps;
    }
    EXPECT_EQ(parse({"--lock-fps", "60"}).err, "");
}

// Covers empty text, a lone sign, words, a missing value and a chase centre with too few or
// non-finite parts. A written "inf" or "nan" is refused, although a number that overflows, such as
// 1e999, is accepted and clamped.
TEST(CmdLine, BadNumbersFailWithTheirMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--texture-detail="}, "Bad arg for --texture-detail\n"},
        {{"--ground-texture-detail", "x"}, "Bad arg for --ground-texture-detail\n"},
        {{"--roostfrequency", "+"}, "Bad arg for --roostfrequency\n"},
        {{"--erode", "nan"}, "Bad arg for --erode\n"},
        {{"--detail=inf"}, "Bad arg for --detail\n"},
        {{"--max-detail-distance", "-"}, "Bad arg for --max-detail-distance\n"},
        {{"--lod-scale", "-inf"}, "Bad arg for --lod-scale\n"},
        {{"--lod-bias", "abc"}, "Bad arg for --lod-bias\n"},
        {{"--lock-fps"}, "Bad arg for --lock-fps\n"},  // given last: no value
        {{"--fake-lag", "NAN"}, "Bad arg for --fake-lag\n"},
        {{"--fake-loss", ""}, "Bad arg for --fake-loss\n"},
        {{"--chase-center", "1,2"}, "Bad arg for --chase-center\n"},
        {{"--chase-center", "1,inf,2"}, "Bad arg for --chase-center\n"},
        {{"--chase-center"}, "Bad arg for --chase-center\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.code, 1) << c.args[0];
        EXPECT_EQ(p.err, c.message) << c.args[0];
    }
}

TEST(CmdLine, UnknownOptionsAndFiles) {
    // The flag takes no value, so this spelling matches no option and is reported whole.
    Parsed p = parse({"--fugly=1"});
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.err, "bad option '--fugly=1'\n");

    p = parse({"a.qvdemo", "b.qvdemo"});
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.err, "Too many files!\n");

    p = parse({"--", "-x.qvdemo"});
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.opts.demo_file, "-x.qvdemo");

    p = parse({"--", "--track", "x"});  // after "--" both are files
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(p.err, "Too many files!\n");

    // Options before "--" still count, and with nothing after it no demo file is set.
    p = parse({"--fugly", "--"});
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.render.plain_shading, 1);
    EXPECT_EQ(p.opts.demo_file, "");
}

TEST(CmdLine, TextOptions) {
    // When an option is repeated the last value wins.
    EXPECT_EQ(parse({"--track", "a", "--track", "b"}).opts.track, "b");
    // A leading "skarvo:" is cut off and the rest, port included, is kept as it stands.
    EXPECT_EQ(parse({"--connect", "skarvo:h:1234"}).opts.connect, "h:1234");
    EXPECT_EQ(parse({"--connect=host"}).opts.connect, "host");
    EXPECT_EQ(parse({"--password", "s3cret"}).opts.password, "s3cret");
    EXPECT_EQ(parse({"--record-audio", "out.raw"}).opts.record_audio, "out.raw");

    // Given last, these act as though they were not there.
    for (const char* name : {"--track", "--record-audio", "--bikes", "--connect", "--password"}) {
        // This is milder than --lock-fps or --chase-center, which fail when their value is
        // missing.
        Parsed p = parse({name});
        EXPECT_EQ(p.code, -1) << name;
        EXPECT_EQ(p.err, "") << name;
        EXPECT_EQ(p.opts.track, "") << name;
        EXPECT_EQ(p.opts.record_audio, "") << name;
    }
    // The option still takes its value and leaves a message, but parsing goes on to --warp. Text
    // in `err` is therefore no sign of failure; only the code is.
    Parsed b = parse({"--bikes", "3", "--warp"});
    EXPECT_EQ(b.code, -1);
    EXPECT_EQ(b.err, "--bikes doesn't do anything anymore\n");
    EXPECT_EQ(b.loop.warp, 1);
}

TEST(CmdLine, UncheckedIntegersKeepTheOldValueOnNonsense) {
    EXPECT_EQ(parse({"--width", "800", "--height=600"}).render.window_width, 800);
    EXPECT_EQ(parse({"--width", "800", "--height=600"}).render.window_height, 600);
    // Width and height keep their defaults of 640 and 480 for text, negative and oversized values,
    // whereas the depth turns text into 0.
    EXPECT_EQ(parse({"--width", "abc"}).render.window_width, 640);
    EXPECT_EQ(parse({"--width", "-5"}).render.window_width, 640);
    EXPECT_EQ(parse({"--height", "99999999"}).render.window_height, 480);
    EXPECT_EQ(parse({"--depth", "24"}).loop.colour_depth, 24);
    EXPECT_EQ(parse({"--depth", "junk"}).loop.colour_depth, 0);  // a decimal prefix: junk reads as 0
    EXPECT_EQ(parse({"--depth", "24bit"}).loop.colour_depth, 24);
    EXPECT_EQ(parse({"--depth"}).loop.colour_depth, 16);  // given last: no change
    EXPECT_EQ(parse({"--depth", "4096"}).loop.colour_depth, 16);  // would spill into the window flags
    EXPECT_EQ(parse({"--rotate-lineup", "x"}).opts.rotate_lineup, 0);
    EXPECT_EQ(parse({"--rotate-lineup", "-7"}).opts.rotate_lineup, -7);
    EXPECT_EQ(parse({"--draw-render-stats", "3z"}).opts.draw_render_stats, 3);
    EXPECT_EQ(parse({"--width"}).code, -1);
}

TEST(CmdLine, DrawOptionsSetTheSettings) {
    app_hooks_reset();
    // Starts at 1, so the 0 further down can only come from the junk value.
    EXPECT_EQ(app_setting("draw_ping"), 1);
    EXPECT_EQ(parse({"--draw-fps", "1", "--draw-time=1", "--draw-ping", "junk"}).code, -1);
    EXPECT_EQ(app_setting("draw_fps"), 1);
    EXPECT_EQ(app_setting("draw_time"), 1);
    EXPECT_EQ(app_setting("draw_ping"), 0);  // decimal prefix: junk reads as 0
}

TEST(CmdLine, FlagsReachTheirTargets) {
    Parsed p = parse({"--fugly", "--nosound", "--novertexarrays", "--learn", "--super-debug", "--practice",
                      "--warp", "--record-video", "--editor", "--hidden-pause", "--hidden-hud", "--accurate-skip",
                      "--glfinish", "--print-orientation", "--nommx"});
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.render.plain_shading, 1);
    EXPECT_EQ(p.render.vertex_arrays_off, 1);
    EXPECT_EQ(p.render.debug_level, 2);
    EXPECT_EQ(p.render.practice, 1);
    EXPECT_EQ(p.opts.nosound, 1);
    EXPECT_EQ(p.opts.learn, 1);
    EXPECT_EQ(p.opts.record_video, 1);
    EXPECT_EQ(p.opts.editor, 1);
    EXPECT_EQ(p.opts.accurate_skip, 1);
    EXPECT_EQ(p.opts.print_orientation, 1);
    EXPECT_EQ(p.loop.warp, 1);
    // The two hidden options clear a "shown" field, just as --nommx clears `mmx`; the others set
    // theirs.
    EXPECT_EQ(p.loop.caption_shown, 0);
    EXPECT_EQ(p.loop.hud_shown, 0);
    EXPECT_EQ(p.loop.glfinish, 1);
    EXPECT_EQ(p.mmx, 0);
    // The two options write the same field, so the later one decides.
    EXPECT_EQ(parse({"--learn", "--nolearn"}).opts.learn, 0);
}

TEST(CmdLine, OpenHomeEndsTheParseWithCodeZero) {
    // The unknown option behind it would give code 1 if it were reached, so code 0 shows that
    // parsing stops at --open-home.
    Parsed p = parse({"--open-home", "--no-such-option"});
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.opts.open_home, 1);  // the caller opens the folder
}

}  // namespace
