#include "race/app_hooks.h"
#include "race/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    int code = 0;
    std::string err;
    RenderOptions render;
    CmdLineOptions opts;
    LoopOptions loop;
    int mmx = 1;
};

Parsed parse(std::vector<std::string> args) {
    Parsed p;
    std::vector<char*> argv;
    std::string prog = "skarvo";
    argv.push_back(prog.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    CmdLineTargets t{&p.render, &p.opts, &p.loop, &p.mmx};
    p.code = app_parse_cmdline(int(argv.size()) - 1, argv.data(), t, &p.err);
    return p;
}

TEST(OptMatch, FlagMatchesOnlyItsExactName) {
    std::string a0 = "--fugly=1", a1 = "--fugly";
    char* argv[] = {a0.data(), a1.data()};
    OptCursor c{2, argv, 0};
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 0);
    EXPECT_EQ(c.remaining, 2);
    c.argv++;
    c.remaining--;
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 1);
    EXPECT_EQ(c.remaining, 0);
    EXPECT_EQ(app_opt_match(&c, "--fugly", nullptr), 0);
}

TEST(OptMatch, ValueFormsAndEndOfOptions) {
    std::string a[] = {"--erode", "5", "--erode=", "--erode", "--", "--erode"};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data()};
    const char* v = nullptr;

    OptCursor c{2, argv, 0};
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_STREQ(v, "5");
    EXPECT_EQ(c.remaining, 0);

    c = {1, argv + 2, 0};
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_STREQ(v, "");

    c = {1, argv + 3, 0};  // the name given last has no value
    ASSERT_EQ(app_opt_match(&c, "--erode", &v), 1);
    EXPECT_EQ(v, nullptr);

    c = {2, argv + 4, 0};  // "--" is consumed, then nothing matches any more
    EXPECT_EQ(app_opt_match(&c, "--erode", &v), 0);
    EXPECT_EQ(c.end_of_options, 1);
    EXPECT_EQ(c.remaining, 1);
    EXPECT_EQ(app_opt_match(&c, "--erode", &v), 0);
    EXPECT_EQ(c.remaining, 1);
}

TEST(CmdLine, ClampsAndConversions) {
    EXPECT_EQ(parse({"--erode=250"}).render.erode_strength, 100.0f);
    EXPECT_EQ(parse({"--erode=-1"}).render.erode_strength, 0.0f);
    EXPECT_EQ(parse({"--fake-lag", "2500"}).opts.fake_lag, 1.0f);
    EXPECT_FLOAT_EQ(parse({"--fake-lag", "250"}).opts.fake_lag, 0.25f);
    EXPECT_EQ(parse({"--fake-loss", "150"}).opts.fake_loss, 100);
    EXPECT_EQ(parse({"--roostfrequency", "5000"}).render.roost_frequency, 1000);
    EXPECT_EQ(parse({"--roostfrequency", "99999999999"}).render.roost_frequency, 1000);
    EXPECT_EQ(parse({"--lod-scale", "0"}).render.lod_scale, 0.000001f);
    EXPECT_EQ(parse({"--lod-scale", "1e9"}).render.lod_scale, 1000000.0f);
    EXPECT_EQ(parse({"--lod-scale", "1e999"}).render.lod_scale, 1000000.0f);  // saturates, then clamps
    Parsed td = parse({"--texture-detail", "7"});
    EXPECT_EQ(td.render.texture_detail_level, 4);
    EXPECT_EQ(td.render.ground_texture_detail_level, 4);
    Parsed g = parse({"--texture-detail", "3", "--ground-texture-detail", "-3"});
    EXPECT_EQ(g.render.texture_detail_level, 3);
    EXPECT_EQ(g.render.ground_texture_detail_level, 0);
    EXPECT_FLOAT_EQ(parse({"--detail", "0.5x"}).render.terrain_detail, 0.5f);  // leading part
    EXPECT_FLOAT_EQ(parse({"--lock-fps", "30"}).loop.lock_fps, 30.0f);
    EXPECT_FLOAT_EQ(parse({"--lock-fps", "0.5"}).loop.lock_fps, 0.5f);
    EXPECT_FLOAT_EQ(parse({"--lock-fps", "1e-40"}).loop.lock_fps, 0.001f);  // else an endless frame
    EXPECT_EQ(parse({"--lock-fps", "0"}).loop.lock_fps, 0.0f);               // no lock
    EXPECT_EQ(parse({"--lock-fps", "-5"}).loop.lock_fps, -5.0f);             // no lock either
    Parsed cc = parse({"--chase-center=1,-2.5,3"});
    EXPECT_EQ(cc.code, -1);
    EXPECT_FLOAT_EQ(cc.loop.chase_center[1], -2.5f);
    EXPECT_FLOAT_EQ(cc.loop.chase_center[2], 3.0f);
}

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

    p = parse({"--fugly", "--"});
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.render.plain_shading, 1);
    EXPECT_EQ(p.opts.demo_file, "");
}

TEST(CmdLine, TextOptions) {
    EXPECT_EQ(parse({"--track", "a", "--track", "b"}).opts.track, "b");
    EXPECT_EQ(parse({"--connect", "skarvo:h:1234"}).opts.connect, "h:1234");
    EXPECT_EQ(parse({"--connect=host"}).opts.connect, "host");
    EXPECT_EQ(parse({"--password", "s3cret"}).opts.password, "s3cret");
    EXPECT_EQ(parse({"--record-audio", "out.raw"}).opts.record_audio, "out.raw");

    // Given last, these act as though they were not there.
    for (const char* name : {"--track", "--record-audio", "--bikes", "--connect", "--password"}) {
        Parsed p = parse({name});
        EXPECT_EQ(p.code, -1) << name;
        EXPECT_EQ(p.err, "") << name;
        EXPECT_EQ(p.opts.track, "") << name;
        EXPECT_EQ(p.opts.record_audio, "") << name;
    }
    Parsed b = parse({"--bikes", "3", "--warp"});
    EXPECT_EQ(b.code, -1);
    EXPECT_EQ(b.err, "--bikes doesn't do anything anymore\n");
    EXPECT_EQ(b.loop.warp, 1);
}

TEST(CmdLine, UncheckedIntegersKeepTheOldValueOnNonsense) {
    EXPECT_EQ(parse({"--width", "800", "--height=600"}).render.window_width, 800);
    EXPECT_EQ(parse({"--width", "800", "--height=600"}).render.window_height, 600);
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
    EXPECT_EQ(p.loop.caption_shown, 0);
    EXPECT_EQ(p.loop.hud_shown, 0);
    EXPECT_EQ(p.loop.glfinish, 1);
    EXPECT_EQ(p.mmx, 0);
    EXPECT_EQ(parse({"--learn", "--nolearn"}).opts.learn, 0);
}

TEST(CmdLine, OpenHomeEndsTheParseWithCodeZero) {
    Parsed p = parse({"--open-home", "--no-such-option"});
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(p.err, "");
}

}  // namespace
