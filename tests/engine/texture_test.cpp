// The texture manager's rules through a recording driver: what reaches the
// driver (levels, sizes, flags, border colour), the caches, links, generations
// and animations. The data lives in a data directory of the test's own.
#include "data_dirs.h"

#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/render_options.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "platform/vorn_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- The recording driver ----

struct RecLevel {
    int32_t w, h;
    std::string bytes;
};
// What the driver was told about one texture. A destroyed texture keeps its record with the flag
// set, so tests can still ask about it after a purge.
struct RecTexture {
    int32_t channels;
    int flags;
    float border[4];
    std::vector<RecLevel> levels;
    int replacements = 0;
    bool destroyed = false;
};

// Records by texture id. Ids start at 1 because 0 is the manager's answer for no texture. The
// fixture clears the map but not the counter, so an id from one test does not come back in the
// next.
std::map<uint32_t, RecTexture> g_rec;
uint32_t g_rec_next = 0;

uint32_t rec_create(int32_t channels, int flags, const float border[4]) {
    RecTexture t{channels, flags, {border[0], border[1], border[2], border[3]}, {}};
    g_rec[++g_rec_next] = t;
    return g_rec_next;
}
// Insists that levels arrive in order, finest first, with no gap. The pixels are copied as w * h *
// channels tightly packed bytes, and that byte count is returned; the memory figures the tests
// expect are sums of it.
uint64_t rec_level(uint32_t texture, int level, const uint8_t* pixels, int32_t w, int32_t h, int32_t channels, int) {
    RecTexture& t = g_rec.at(texture);
    EXPECT_EQ(size_t(level), t.levels.size());
    const size_t n = size_t(w) * size_t(h) * size_t(channels);
    t.levels.push_back({w, h, std::string(reinterpret_cast<const char*>(pixels), n)});
    return n;
}
void rec_finish(uint32_t) {}
// A replacement has to fit a level that was already uploaded, at the same size. Only level 0 adds
// to the count, so one frame change counts once however many levels it rewrites.
void rec_replace(uint32_t texture, int level, const uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    RecTexture& t = g_rec.at(texture);
    ASSERT_LT(size_t(level), t.levels.size());
    ASSERT_EQ(t.levels[size_t(level)].w, w);
    ASSERT_EQ(t.levels[size_t(level)].h, h);
    t.levels[size_t(level)].bytes.assign(reinterpret_cast<const char*>(pixels), size_t(w) * size_t(h) * size_t(channels));
    if (level == 0) t.replacements++;
}
void rec_destroy(uint32_t texture) { g_rec.at(texture).destroyed = true; }

// The initialisers go by position: create, level, finish, replace, destroy.
const TexDriver kRecorder = {rec_create, rec_level, rec_finish, rec_replace, rec_destroy};

// ---- Image files ----

// An RGB PNG whose pixel (x, y) (top row first) is f(x, y).
template <class F>
std::string png_rgb(int w, int h, F f) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // For h = 3 the top row, y = 0, goes to buffer row 2 and comes out first in the file.
            uint8_t* p = &px[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3];  // the writer takes the bottom row first
            f(x, y, p);
        }
    TempDir tmp;
    std::string path = tmp.path() + "x.png";
    EXPECT_EQ(img_write_png_rgb(path.c_str(), px.data(), w, h), 1);
    // Read back while tmp is still alive; the caller gets the bytes and can write them under a
    // name of its own.
    return read_file(path);
}
std::string png_solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return png_rgb(w, h, [=](int, int, uint8_t* p) { p[0] = r, p[1] = g, p[2] = b; });
}

// A Z7 image of one colour: the first pixel, then no change from its prediction.
std::string z7_solid(int w, int h, const uint8_t rgba[4]) {
    std::string s = "Z7 " + std::to_string(w) + " " + std::to_string(h) + "\n";
    // The zero bytes after the first pixel mean no difference from the prediction. A 4 x 2 image
    // is 4 colour bytes and 28 zeros.
    std::string data(size_t(w) * size_t(h) * 4, '\0');
    std::memcpy(data.data(), rgba, 4);
    return s + data;
}

// Gives each test an empty manager, the recording driver and a white texture on disk. The render
// options are copied when the fixture is built and put back at the end, because some tests change
// the detail level or the compression mode.
struct TextureManager : DataDirs {
    RenderOptions saved = g_render;

    void SetUp() override {
        DataDirs::SetUp();
        g_rec.clear();
        tex_reset_for_tests();
        tex_set_driver(&kRecorder);
        util_clear_messages();
        // Broken links fall back on this image, so it has to be there before a test loads one.
        write_data("colors/white.png", png_solid(8, 8, 255, 255, 255));
    }
    void TearDown() override {
        // The manager is reset while the recorder is still set, so that a destroy call made by the
        // reset has a driver to go to.
        tex_reset_for_tests();
        tex_set_driver(nullptr);
        g_render = saved;
        DataDirs::TearDown();
    }
    // Looks for a part of the text in the whole message ring, not just the newest line, so an old
    // message can satisfy it. A test that repeats a message has to clear the ring first.
    static bool shown(const std::string& part) {
        for (int i = 0; i < kMessageRingLines; i++)
            if (std::string(g_messages.lines[i]).find(part) != std::string::npos) return true;
        return false;
    }
    static const RecTexture& rec(uint32_t id) { return g_rec.at(id); }
    uint32_t white() { return tex_load(kTexWhite); }
};

TEST_F(TextureManager, LoadsOnceAndFindsOtherCaseWithAWarning) {
    write_data("a.png", png_solid(4, 4, 10, 20, 30));
    const uint32_t a = tex_load("@a.png");
    ASSERT_NE(a, 0u);
    // With the file gone, the loads below can succeed only from the cache.
    std::remove((data.path() + "a.png").c_str());
    EXPECT_EQ(tex_load("@a.png"), a);  // not read again
    // The leading '!' is not part of the name a texture is cached under, so both spellings share
    // one record.
    EXPECT_EQ(tex_load("!@a.png"), a);
    EXPECT_FALSE(shown("case mismatch"));
    EXPECT_EQ(tex_load("@A.PNG"), a);
    EXPECT_TRUE(shown("Warning: case mismatch on '@A.PNG'"));
    EXPECT_EQ(g_rec.size(), 1u);  // read and uploaded once
    EXPECT_STREQ(tex_name_by_tid(a), "@a.png");
    EXPECT_EQ(tex_name_by_tid(a + 100), nullptr);
    EXPECT_EQ(tex_load("@missing.png"), 0u);
    EXPECT_EQ(tex_load(""), 0u);
    EXPECT_EQ(tex_load(nullptr), 0u);
}

TEST_F(TextureManager, PurgeFreesWhatTheLastTrackLoadDidNotUse) {
    for (const char* n : {"menu.png", "one.png", "both.png", "two.png"}) write_data(n, png_solid(4, 4, 1, 2, 3));
    const uint32_t menu = tex_load("@menu.png");  // before the first track load: kept for good

    tex_new_generation();
    const uint32_t one = tex_load("@one.png"), both = tex_load("@both.png");
    tex_purge();
    // A 4 x 4 RGB chain has 16 + 4 + 1 = 21 pixels, or 63 bytes; two of them make 126. The menu
    // texture, loaded before the first generation, is not in the sum.
    EXPECT_EQ(tex_memory_bytes(), 2 * (4 * 4 + 2 * 2 + 1) * 3u);

    tex_new_generation();
    // A new generation sets the counter to zero although nothing has been freed yet. A texture is
    // counted again when the new generation asks for it, as both.png is next.
    EXPECT_EQ(tex_memory_bytes(), 0u);
    EXPECT_EQ(tex_load("@both.png"), both);
    const uint32_t two = tex_load("@two.png");
    EXPECT_EQ(tex_load("@menu.png"), menu);
    tex_purge();
    EXPECT_TRUE(rec(one).destroyed);
    EXPECT_FALSE(rec(both).destroyed);
    EXPECT_FALSE(rec(two).destroyed);
    EXPECT_FALSE(rec(menu).destroyed);
    EXPECT_EQ(tex_name_by_tid(one), nullptr);
    EXPECT_EQ(tex_memory_bytes(), 2 * (4 * 4 + 2 * 2 + 1) * 3u);  // both and two; the permanent one counts no more

    // Two generations go by without a load, so both.png and two.png fall out of use. The menu
    // texture is just as unused and has to survive all the same.
    tex_new_generation();
    tex_new_generation();
    tex_purge();
    EXPECT_TRUE(rec(both).destroyed);
    EXPECT_FALSE(rec(menu).destroyed);
    EXPECT_EQ(tex_load("@menu.png"), menu);
}

// Alias files, their chains and their faults.
TEST_F(TextureManager, LinksFollowChainsAndEndAtWhite) {
    write_data("c.png", png_solid(4, 4, 200, 0, 0));
    write_data("chain-a.png", "LINK @chain-b.png\n");
    // The tab, the extra blanks, the '!' and the carriage return must not spoil the target name.
    write_data("chain-b.png", "LINK\t  !@c.png  \r\n");
    write_data("self.png", "LINK @self.png\n");
    write_data("loop-a.png", "LINK @loop-b.png\n");
    write_data("loop-b.png", "LINK @loop-a.png\n");
    write_data("escape.png", "LINK @../outside.png\n");
    write_data("absolute.png", "LINK /etc/hostname\n");
    write_data("lost.png", "LINK @nowhere.png\n");
    // Twenty links, deep0 to deep19, lead to a real image at deep20. Starting at deep0, sixteen
    // are followed and deep16 is refused, so the image is not reached.
    for (int i = 0; i < 20; i++)
        write_data("deep" + std::to_string(i) + ".png", "LINK @deep" + std::to_string(i + 1) + ".png\n");
    write_data("deep20.png", png_solid(4, 4, 0, 0, 200));

    const uint32_t c = tex_load("@c.png");
    EXPECT_EQ(tex_load("@chain-a.png"), c);
    std::remove((data.path() + "chain-a.png").c_str());
    EXPECT_EQ(tex_load("@chain-a.png"), c);  // the link now names the record
    EXPECT_EQ(tex_name_by_tid(c), std::string("@c.png"));

    const uint32_t w = white();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(tex_load("@self.png"), w);
    EXPECT_EQ(tex_load("@loop-a.png"), w);
    EXPECT_EQ(tex_load("@loop-b.png"), w);

    // A target that climbs out of the data directory is refused with a warning, and the link shows
    // white instead.
    EXPECT_EQ(tex_load("@escape.png"), w);
    EXPECT_TRUE(shown("Warning: Bad texture link in '@escape.png'"));
    EXPECT_EQ(tex_load("@absolute.png"), w);

    // A failed target gives 0 once, then white.
    EXPECT_EQ(tex_load("@lost.png"), 0u);
    EXPECT_EQ(tex_load("@lost.png"), w);

    EXPECT_EQ(tex_load("@deep0.png"), w);
    EXPECT_TRUE(shown("Warning: Texture links nested too deep at '@deep16.png'"));
    // On its own deep5 is only fifteen links from the image and would reach it. White here shows
    // that the failed walk from deep0 rewrote the links it had passed.
    EXPECT_EQ(tex_load("@deep5.png"), w);  // every link of the chain now names white
}

TEST_F(TextureManager, AWhiteTextureInALinkLoopEndsWithoutATexture) {
    write_data("colors/white.png", "LINK @other.png\n");
    write_data("other.png", "LINK @colors/white.png\n");
    // The fallback itself is part of the loop, so there is no white to end at. The load has to
    // give 0 rather than chase white for ever, and nothing may reach the driver.
    EXPECT_EQ(tex_load("@other.png"), 0u);
    EXPECT_EQ(tex_load(kTexWhite), 0u);
    EXPECT_EQ(g_rec.size(), 0u);
}

TEST_F(TextureManager, SidesBecomePowersOfTwoByNearestNeighbour) {
    // Pixel (x, y) holds x and y, so each target pixel shows its source.
    write_data("odd.png", png_rgb(100, 50, [](int x, int y, uint8_t* p) { p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7; }));
    const uint32_t t = tex_load("@odd.png");
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(shown("Warning: Non power of 2 texture '@odd.png'"));
    const RecTexture& r = rec(t);
    // 128 x 64 halves to 64 x 32, 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1: eight levels,
    // with the short side held at 1.
    ASSERT_EQ(r.levels.size(), 8u);
    EXPECT_EQ(r.levels[0].w, 128);
    EXPECT_EQ(r.levels[0].h, 64);
    EXPECT_EQ(r.levels[7].w, 1);
    EXPECT_EQ(r.levels[7].h, 1);
    for (auto [x, y] : {std::pair{0, 0}, {127, 63}, {64, 32}, {5, 60}}) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(r.levels[0].bytes.data()) + (size_t(y) * 128 + size_t(x)) * 3;
        // The source column is the target column scaled down and truncated: 127 * 100 / 128 = 99,
        // the last column, and 5 gives 3. Rows go the same way, 60 * 50 / 64 = 46.
        EXPECT_EQ(p[0], x * 100 / 128) << x << "," << y;
        EXPECT_EQ(p[1], y * 50 / 64) << x << "," << y;
    }
}

TEST_F(TextureManager, DetailDropsFinestLevelsWhileBothSidesAreAbove128) {
    struct Case {
        const char* name;
        int w, h, detail;
        int want_w, want_h;
    };
    // The detail number is the most levels that may be dropped, and dropping stops once a side is
    // at 128. So 1024 x 256 at detail 3 loses only one level, 512 x 512 at detail 1 stops at 256,
    // and 256 x 128 loses none. A leading '!' keeps full size.
    const Case cases[] = {
        {"@big.png", 512, 512, 2, 128, 128},   {"@wide.png", 256, 128, 2, 256, 128},
        {"!@full.png", 512, 512, 2, 512, 512}, {"@long.png", 1024, 256, 3, 512, 128},
        {"@few.png", 512, 512, 1, 256, 256},   {"@none.png", 512, 512, 0, 512, 512},
    };
    for (const Case& c : cases) {
        // Skips the "@" or "!@" mark, which belongs to the request and not to the file name.
        write_data(c.name + (c.name[0] == '!' ? 2 : 1), png_solid(c.w, c.h, 9, 9, 9));
        // Set before the load, because the levels to drop are chosen then. A fresh name in each
        // case keeps the cache from answering with an earlier detail.
        g_render.texture_detail_level = c.detail;
        const uint32_t t = tex_load(c.name);
        ASSERT_NE(t, 0u) << c.name;
        const RecTexture& r = rec(t);
        EXPECT_EQ(r.levels[0].w, c.want_w) << c.name;
        EXPECT_EQ(r.levels[0].h, c.want_h) << c.name;
        EXPECT_EQ(r.levels.back().w * r.levels.back().h, 1) << c.name;
    }
}

TEST_F(TextureManager, FormatByFirstWordWrapByNameCompressionByTagAndSetting) {
    const uint8_t rgba[4] = {1, 2, 3, 4};
    // The content is Z7 under a .png name: the first word of the file decides the reader, not the
    // extension. The fourth channel shows which reader ran.
    write_data("z7-repeat.png", z7_solid(4, 4, rgba));
    // One real pixel, 5 6 7, then zero differences for the other fifteen. The P6 file below holds
    // plain bytes instead, so its first byte is simply 0x40.
    write_data("z6-hrepeat.ppm", "Z6 4 4\n" + std::string("\x05\x06\x07", 3) + std::string(15 * 3, '\0'));
    write_data("p6-vrepeat.ppm", "P6\n2 2\n255\n" + std::string(12, '\x40'));
    write_data("tagged.png", png_solid(4, 4, 1, 1, 1));
    // The tags sit beside the image in a file named after it with .info added; the text is also
    // handed back whole by tex_info_by_tid.
    write_data("tagged.png.info", "[compress] [numberbackground:1,0,0]");
    write_data("plain.png", png_solid(4, 4, 1, 1, 1));
    struct Case {
        const char* name;
        int channels, flags;
        uint8_t first;
    };
    const Case cases[] = {
        {"@z7-repeat.png", 4, kTexRepeatS | kTexRepeatT, 1},
        {"@z6-hrepeat.ppm", 3, kTexRepeatS, 5},
        {"@p6-vrepeat.ppm", 3, kTexRepeatT, 0x40},
        {"@tagged.png", 3, kTexCompress, 1},
        {"@plain.png", 3, 0, 1},
    };
    for (const Case& c : cases) {
        const uint32_t t = tex_load(c.name);
        ASSERT_NE(t, 0u) << c.name;
        EXPECT_EQ(rec(t).channels, c.channels) << c.name;
        EXPECT_EQ(rec(t).flags, c.flags) << c.name;
        EXPECT_EQ(uint8_t(rec(t).levels[0].bytes[0]), c.first) << c.name;
    }
    EXPECT_STREQ(tex_info_by_tid(tex_load("@tagged.png")), "[compress] [numberbackground:1,0,0]");
    EXPECT_EQ(tex_info_by_tid(tex_load("@plain.png")), nullptr);

    // The setting: No clears the tag's choice, Always sets it.
    for (auto [mode, name, want] : {std::tuple{0, "@tagged.png", 0}, {2, "@plain.png", kTexCompress}}) {
        // Drops the cached records, so the file is loaded again under the new mode; a cached
        // texture would still carry the flags of the first load.
        tex_reset_for_tests();
        g_render.texture_compression = mode;
        EXPECT_EQ(rec(tex_load(name)).flags & kTexCompress, want) << mode;
    }
}

TEST_F(TextureManager, BorderColourIsTheCommonestEdgeCell) {
    // Red edges around a green middle: red, whatever the middle holds.
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            bool edge = x == 0 || y == 0 || x == 15 || y == 7;
            uint8_t* p = &rgb[(size_t(y) * 16 + size_t(x)) * 3];
            p[0] = edge ? 255 : 0, p[1] = edge ? 0 : 255, p[2] = 0;
        }
    float border[4];
    tex_border_colour(rgb.data(), 16, 8, 3, border);
    EXPECT_EQ(border[0], 1.0f);
    EXPECT_EQ(border[1], 0.0f);
    EXPECT_EQ(border[2], 0.0f);
    // The fourth component is 0 for RGB data too, though the other three are taken from the edge.
    EXPECT_EQ(border[3], 0.0f);

    // Cells are value * 7 / 255: 145 falls in cell 3, 146 in cell 4. The top row
    // wins over the bottom one by its corners only when the left column is like it.
    for (int x = 0; x < 16; x++) std::memset(&rgb[size_t(x) * 3], 146, 3);
    // Together with the top row this makes 23 of the 44 edge pixels 146 and leaves 21 red. The top
    // row alone would be 16 against 28.
    for (int y = 1; y < 8; y++) std::memset(&rgb[size_t(y) * 16 * 3], 146, 3);
    tex_border_colour(rgb.data(), 16, 8, 3, border);
    // The colour given back is the cell number over 7, not the pixel value: 146 becomes 4 / 7,
    // about 0.571, where 146 / 255 would be about 0.573.
    EXPECT_EQ(border[0], 4.0f / 7);
    EXPECT_EQ(border[1], 4.0f / 7);

    // Four channels give a border of zeros, even though these pixels are opaque red.
    const uint8_t rgba[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    tex_border_colour(rgba, 2, 2, 4, border);
    for (float c : border) EXPECT_EQ(c, 0.0f);

    // What the driver is given.
    const uint32_t t = tex_upload_single(rgb.data(), 16, 8, 3);
    EXPECT_EQ(rec(t).border[0], 4.0f / 7);
    EXPECT_EQ(rec(t).levels.size(), 1u);
}

// Builds a .seq file: the magic word, then frames, images, ticks per frame and the loop flag, then
// the table naming an image for each frame, then the images themselves. Nothing is checked here,
// so tests can pass counts that do not fit the body.
std::string seq(int frames, int images, int ticks, int loop, const std::string& table, const std::string& body) {
    return "ANIM1\n" + std::to_string(frames) + " " + std::to_string(images) + " " + std::to_string(ticks) + " " +
           std::to_string(loop) + "\n" + table + "\n" + body;
}

TEST_F(TextureManager, AnimationShowsEachFrameForItsTicks) {
    // Images inline (Z7) and from files (PNG); blue shows image 1.
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    write_data("frame0.png", png_solid(4, 2, 255, 0, 0));
    write_data("frame1.png", png_solid(4, 2, 0, 0, 255));
    write_data("loop.seq", seq(2, 2, 4, 1, "0 1", "PNG @frame0.png\nPNG  @frame1.png \r\n"));
    // The table may be split by newlines as well as blanks. This one does not loop and carries its
    // images inline with four channels.
    write_data("once.seq", seq(2, 2, 4, 0, "0\n1", z7_solid(4, 2, red) + z7_solid(4, 2, blue)));
    const uint32_t loop = tex_load("@loop.seq"), once = tex_load("@once.seq");
    ASSERT_NE(loop, 0u);
    ASSERT_NE(once, 0u);
    ASSERT_EQ(rec(loop).levels.size(), 3u);  // 4 x 2, 2 x 1, 1 x 1
    // Byte 2 is the blue of the first pixel for three and four channels alike: 0 for the red
    // image, 255 for the blue one.
    auto colour = [](uint32_t t, int level) { return uint8_t(rec(t).levels[size_t(level)].bytes[2]); };

    struct Step {
        int tick;
        uint8_t loop_blue, once_blue;
    };
    // The frame is tick / 4. The looping one takes it modulo 2: tick 8 is frame 2, so red again,
    // 13 is frame 3, so blue, and 104 is frame 26, so red. The other stays on its last frame from
    // tick 4 on. Jumps such as 13 to 100 must land right without the ticks between.
    const Step steps[] = {{0, 0, 0}, {3, 0, 0}, {4, 255, 255}, {7, 255, 255}, {8, 0, 255}, {13, 255, 255}, {100, 255, 255}, {104, 0, 255}};
    for (const Step& s : steps) {
        tex_anim_step(s.tick);
        EXPECT_EQ(colour(loop, 0), s.loop_blue) << s.tick;
        EXPECT_EQ(colour(loop, 2), s.loop_blue) << "the last level of a non-square chain, tick " << s.tick;
        EXPECT_EQ(colour(once, 0), s.once_blue) << s.tick;
    }
    // Only changes reach the driver.
    const int replaced = rec(loop).replacements;
    // 105 / 4 is still frame 26, so no upload may follow.
    tex_anim_step(105);
    EXPECT_EQ(rec(loop).replacements, replaced);

    // Paused it holds; started again it counts from its start tick.
    tex_anim_pause(loop);
    // Running, tick 108 would be frame 27 and blue; the paused texture keeps its red.
    tex_anim_step(108);
    EXPECT_EQ(colour(loop, 0), 0);
    tex_anim_step(112);
    EXPECT_EQ(colour(loop, 0), 0);
    tex_anim_start(loop, 200);
    // One tick before its start the animation stays on red. Four ticks after the start, at 204, it
    // has moved on to frame 1.
    tex_anim_step(199);
    EXPECT_EQ(colour(loop, 0), 0);
    tex_anim_step(204);
    EXPECT_EQ(colour(loop, 0), 255);
}

TEST_F(TextureManager, BadAnimationsFailWithTheirMessage) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const std::string z = z7_solid(2, 2, red);
    write_data("rgb.png", png_solid(2, 2, 1, 1, 1));
    write_data("big.png", png_solid(4, 2, 1, 1, 1));
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    };
    // Each row breaks one rule. Where a second image is at fault the first is sound, as with the 4
    // x 2 picture after a 2 x 2 one, or RGB after RGBA. The huge counts have to be refused by
    // their own message, not by running out of data.
    const Case cases[] = {
        {"cut.seq", "ANIM1\n2 2", "EOF while reading .seq"},
        {"zero.seq", seq(0, 1, 4, 0, "", z), "Invalid .seq counts"},
        {"ticks.seq", seq(1, 1, 0, 0, "0", z), "Invalid .seq counts"},
        {"index.seq", seq(2, 1, 4, 0, "0 1", z), "Invalid .seq frame table"},
        {"many.seq", seq(100000, 1, 4, 0, "0", z), "Too many .seq frames"},
        {"images.seq", seq(1, 1000000, 4, 0, "0", z), "Too many .seq frames or images"},
        {"word.seq", seq(1, 2, 4, 0, "0", z + "GIF x\n"), "Error reading .seq frame 1"},
        {"short.seq", seq(1, 2, 4, 0, "0", z), "EOF while reading .seq"},
        {"data.seq", seq(1, 1, 4, 0, "0", "Z7 2 2\n\x01\x02"), "EOF while reading .seq"},
        {"escape.seq", seq(1, 1, 4, 0, "0", "PNG @../rgb.png\n"), "Can't read @../rgb.png"},
        {"plain.seq", seq(1, 1, 4, 0, "0", "PNG rgb.png\n"), "Can't read rgb.png"},
        {"size.seq", seq(1, 2, 4, 0, "0", z + "PNG @big.png\n"), "Width/height mismatch reading .seq"},
        {"depth.seq", seq(1, 2, 4, 0, "0", z + "PNG @rgb.png\n"), "Depth mismatch reading .seq"},
    };
    for (const Case& c : cases) {
        write_data(c.file, c.bytes);
        // Several rows expect the same words, so a message left by an earlier row would hide a
        // missing one.
        util_clear_messages();
        EXPECT_EQ(tex_load(("@" + std::string(c.file)).c_str()), 0u) << c.file;
        EXPECT_TRUE(shown(c.message)) << c.file << ": " << g_messages.lines[0];
    }
    // Even files whose first image was good have created no texture: the driver hears nothing of
    // an animation that fails.
    EXPECT_EQ(g_rec.size(), 0u);
}

TEST_F(TextureManager, CpuImagesAreRgbaPowersOfTwoAndCached) {
    write_data("ground.png", png_solid(6, 3, 10, 20, 30));
    tex_new_generation();  // a track's image, not a permanent one
    uint8_t* px = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_EQ(img_load_cached("@ground.png", &px, &w, &h), 1);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // The block holds the whole mip chain after the 8 x 4 image: 32 + 8 + 2 + 1 = 43 pixels, so
    // the last one starts at byte 42 * 4 = 168.
    const size_t last = (img_mip_chain_pixels(8, 4) - 1) * 4;
    EXPECT_EQ(px[0], 10);
    // The PNG has no alpha; the loader fills in 255, and the smallest level has it too.
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[last + 2], 30);
    EXPECT_EQ(px[last + 3], 255);
    EXPECT_STREQ(img_name_by_data(px), "@ground.png");

    uint8_t* again = nullptr;
    ASSERT_EQ(img_load_cached("@Ground.png", &again, &w, &h), 1);
    EXPECT_EQ(again, px);
    EXPECT_TRUE(shown("Warning: case mismatch on '@Ground.png'"));
    EXPECT_EQ(img_load_cached("@none.png", &again, &w, &h), 0);

    tex_new_generation();
    ASSERT_EQ(img_load_cached("@ground.png", &again, &w, &h), 1);
    tex_new_generation();
    tex_purge();
    // The image was last used one generation back, so the purge dropped it. The pointer serves
    // only as a key from here on and must not be read through.
    EXPECT_EQ(img_name_by_data(px), nullptr);
}

TEST_F(TextureManager, NumberPlateTexturesAreFramedAndLeaveTheCounterWhenDeleted) {
    const uint8_t fg[3] = {0, 0, 0}, bg[3] = {250, 200, 0};
    const uint64_t before = tex_memory_bytes();
    const uint32_t t = tex_make_text_texture("42", 128, 128, fg, bg);
    ASSERT_NE(t, 0u);
    const RecTexture& r = rec(t);
    EXPECT_EQ(r.channels, 4);
    EXPECT_EQ(r.flags, 0);
    ASSERT_EQ(r.levels.size(), 8u);
    auto at = [&](int level, int x, int y, int c) {
        // Levels are RGBA, four bytes a pixel, and the row length is that of the level asked for.
        const RecLevel& l = r.levels[size_t(level)];
        return uint8_t(l.bytes[(size_t(y) * size_t(l.w) + size_t(x)) * 4 + size_t(c)]);
    };
    // The plate's inside takes the background colour; its frame is transparent white.
    EXPECT_EQ(at(0, 64, 64, 0), 250);
    EXPECT_EQ(at(0, 64, 64, 1), 200);
    EXPECT_EQ(at(0, 0, 5, 1), 255);
    EXPECT_EQ(at(0, 127, 127, 3), 0);
    // Level 3 is 16 x 16, so x = 15 is its last column: smaller levels carry the frame as well. At
    // level 7 the only pixel is frame.
    EXPECT_EQ(at(3, 15, 3, 0), 255);
    EXPECT_EQ(at(7, 0, 0, 2), 255);
    // The chain from 128 x 128 down to 1 x 1 has 21845 pixels, at four bytes each.
    EXPECT_EQ(tex_memory_bytes() - before, 87380u);
    EXPECT_EQ(tex_name_by_tid(t), nullptr);  // not cached
    tex_delete(t);
    EXPECT_TRUE(rec(t).destroyed);
    EXPECT_EQ(tex_memory_bytes(), before);
}

TEST_F(TextureManager, VariantListsComeFromTheIndexNames) {
    // The files hold no image at all, since only names count. The plain name, the _norm and _spec
    // companions and the .ppm file must stay out of the list, while a file in a subdirectory is
    // let in.
    for (const char* n : {"rider_body.png", "rider_body-alt1.png", "rider_body-alt1_norm.png", "rider_body-alt2_spec.png",
                          "rider_body-alt2.png", "rider_body-red.ppm", "skins/rider_body-blue.png", "wheels-alt1.png"})
        write_data(n, "x");
    DynArray paths{}, labels{};
    tex_list_variants(&paths, &labels, "rider_body-");
    std::vector<std::string> got;
    for (int32_t i = 0; i < paths.count; i++) {
        const char* p = vorn_array_items<const char*>(&paths)[i];
        got.push_back(std::string(p ? p : "NULL") + "=" + vorn_array_items<const char*>(&labels)[i]);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"NULL=default", "@rider_body-alt1.png=alt1", "@rider_body-alt2.png=alt2",
                                             "@skins/rider_body-blue.png=blue"}));
    // Refilling empties first.
    tex_list_variants(&paths, &labels, "wheels-");
    // The default entry and alt1; the four entries of the first call are gone.
    EXPECT_EQ(paths.count, 2);
    EXPECT_STREQ(vorn_array_items<const char*>(&labels)[1], "alt1");
    vorn_array_free(&paths);
    vorn_array_free(&labels);
}

}  // namespace
