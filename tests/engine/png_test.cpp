// PNG reading against files made by ImageMagick, PNG writing, tag text and mip tags.
#include "engine/image_decode.h"
#include "engine/message_log.h"
#include "engine/vfs.h"

#include "data_dirs.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the PNG reader and writers from outside: decoded pixels are compared with text listings,
// and files built in memory probe tags, mip levels, bad input and 16-bit grey. A test puts its
// file in place with write_data and then hands the "@" name to the fixture's read(), or calls the
// grey, RGBA or writer functions directly. read() keeps its result in the fixture and frees the
// one before it, so a pointer into pixels or tag is stale after the next read(). Buffers that a
// test receives directly are freed by that test.
const std::string kFixtures = SKARVO_SOURCE_DIR "/tests/data/images/";

// ImageMagick's txt: enumeration: "# ... W,H,MAX,SPACE" then "x,y: (v,v,v[,a]) ...".
struct Enumeration {
    // These stay 0 when the listing cannot be opened or its header does not match, which is how a
    // caller notices the failure.
    int w = 0, h = 0, max = 0;
    bool alpha = false;
    std::vector<std::vector<int>> rgba;  // row-major, 8-bit as our reader gives it
};

// The header has to be read first, because its width and height size the pixel table and its
// maximum decides how the samples are scaled.
Enumeration read_enumeration(const std::string& path) {
    Enumeration e;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // Starts empty so that a header that does not match leaves no colour space and therefore no
    // alpha; the width of 31 in the format leaves room for the NUL.
    char space[32] = "";
    std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d,%d,%31s", &e.w, &e.h, &e.max, space);
    std::string sp = space;
    // The colour space name ends in 'a' when there is an alpha channel: "srgba" has one, "srgb"
    // does not.
    e.alpha = !sp.empty() && sp.back() == 'a';
    // Sized before the loop so that pixels can be stored by coordinate, whatever order the lines
    // come in.
    e.rgba.assign(size_t(e.w) * e.h, {});
    while (std::getline(in, line)) {
        int x, y;
        size_t open = line.find('('), close = line.find(')');
        // A line without both coordinates and an opening bracket is no pixel and is passed over.
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2 || open == std::string::npos) continue;
        std::vector<int> v;
        std::stringstream values(line.substr(open + 1, close - open - 1));
        for (std::string item; std::getline(values, item, ',');) v.push_back(std::stoi(item));
        // 16-bit samples are cut to their high byte.
        for (int& s : v) s = e.max == 65535 ? s >> 8 : s;
        std::vector<int> px;
        // One value is grey, two are grey with alpha. Grey is repeated into three channels and a
        // missing alpha becomes 255, so "(85,128)" gives {85, 85, 85, 128} and "(85)" gives {85,
        // 85, 85, 255}.
        if (v.size() <= 2) px = {v[0], v[0], v[0], v.size() == 2 ? v[1] : 255};
        else px = {v[0], v[1], v[2], v.size() == 4 ? v[3] : 255};
        e.rgba[size_t(y) * e.w + x] = px;
    }
    return e;
}

// Owns the pixels and the tag text of the latest read. Both are released with std::free, in read()
// and once more in TearDown, before the base class tears down.
struct Png : DataDirs {
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0, ch = 0;
    char* tag = nullptr;
    void TearDown() override {
        std::free(pixels);
        std::free(tag);
        DataDirs::TearDown();
    }
    // The pointers are cleared after the free. Otherwise a failed read that left them alone would
    // make TearDown free the same memory twice.
    int read(const std::string& name) {
        std::free(pixels);
        std::free(tag);
        pixels = nullptr;
        tag = nullptr;
        return img_read_png(name.c_str(), &pixels, &w, &h, &ch, &tag);
    }
};

TEST_F(Png, ReadsEveryColourTypeDepthAndInterlaceAsImageMagickDoes) {
    const char* names[] = {
        "rgb8", "rgb16", "rgba8", "rgba16", "grey1", "grey2", "grey4", "grey8", "grey16",
        "greyalpha8", "greyalpha16", "palette8", "palette4", "palette2", "rgb8_trns", "grey8_trns",
        "palette_trns", "rgb8_interlaced", "rgba16_interlaced", "grey2_interlaced", "palette4_interlaced", "text",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Enumeration e = read_enumeration(kFixtures + name + ".txt");
        // Stops on an unreadable listing, whose width is 0, before its empty pixel table is
        // compared with anything.
        ASSERT_GT(e.w, 0);
        ASSERT_EQ(read(kFixtures + name + ".png"), 1);
        ASSERT_EQ(w, e.w);
        ASSERT_EQ(h, e.h);
        // Grey and palette files are expected as three channels too, or four with alpha; the
        // reader does not hand out one or two.
        ASSERT_EQ(ch, e.alpha ? 4 : 3);
        int wrong = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                const uint8_t* p = pixels + (size_t(y) * w + x) * ch;
                // A three-channel pixel gets alpha 255 here, to match the filler that
                // read_enumeration uses.
                std::vector<int> got = {p[0], p[1], p[2], ch == 4 ? p[3] : 255};
                // The count goes up for mismatches alone, since && skips the increment when the
                // pixels agree. The first three are printed and the rest just counted, so one
                // broken format does not flood the log.
                if (got != e.rgba[size_t(y) * w + x] && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << got[0] << " " << got[1] << " " << got[2]
                                  << " " << got[3];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // The tRNS fixtures hold fully clear pixels where the hole was drawn.
    ASSERT_EQ(read(kFixtures + "rgb8_trns.png"), 1);
    // The alpha byte of the pixel at x = 3, y = 2, in rows of w four-byte pixels.
    EXPECT_EQ(pixels[(2 * w + 3) * 4 + 3], 0);
}

TEST_F(Png, TagTextJoinsTextChunksAndTheInfoFile) {
    ASSERT_EQ(read(kFixtures + "text.png"), 1);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag, "[mip_max_alpha] made by ImageMagick");
    // The fixture is copied into the test's own data so that an info file can be put next to it,
    // named after the whole image name plus ".info".
    write_data("tagged.png", read_file(kFixtures + "text.png"));
    write_data("tagged.png.info", "[compress]\n");
    ASSERT_EQ(read("@tagged.png"), 1);
    EXPECT_STREQ(tag, "[mip_max_alpha] made by ImageMagick[compress]\n");
    ASSERT_EQ(read(kFixtures + "rgb8.png"), 1);
    // An image without any text gives a null tag, not an empty string. The tag of the read before
    // must not linger either.
    EXPECT_EQ(tag, nullptr);
}

// A PNG made with libpng, with text chunks before and after the image.
std::string make_png(int w, int h, int channels, const std::vector<uint8_t>& rgba, const char* before,
                     const char* after) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng passes its output in pieces; the callback gets the string back from the io pointer
    // and appends each piece. A string can hold the NUL bytes of the file.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, size_t n) { static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n); },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    // The casts are needed because png_text has non-const pointers; the text itself is not
    // modified.
    t.key = const_cast<char*>("Comment");
    if (before) {
        t.text = const_cast<char*>(before);
        png_set_text(png, info, &t, 1);
    }
    // Text set on info before this call is written ahead of the image data.
    png_write_info(png, info);
    // Rows are packed without padding, w * channels bytes apart, so despite its name the buffer
    // holds three bytes a pixel when channels is 3.
    for (int y = 0; y < h; y++) png_write_row(png, rgba.data() + size_t(y) * w * channels);
    // A second info struct carries the closing text: png_write_end writes what it holds after the
    // image data.
    png_infop end = png_create_info_struct(png);
    if (after) {
        t.text = const_cast<char*>(after);
        png_set_text(png, end, &t, 1);
    }
    png_write_end(png, end);
    // The end struct goes first, since freeing it still needs the live png struct.
    png_destroy_info_struct(png, &end);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST_F(Png, TextBeforeAndAfterTheImageInThatOrder) {
    write_data("both.png", make_png(1, 1, 3, {1, 2, 3}, "[first]", "[second]"));
    ASSERT_EQ(read("@both.png"), 1);
    EXPECT_STREQ(tag, "[first][second]");
}

TEST_F(Png, CustomMipLayout) {
    // 4 x 6: level 0 is 4 x 4 on top, level 1 (2 x 2) below at x = 0, level 2 (1 x 1) at x = 2.
    const int w = 4, H = 6;
    // Only the red byte is filled, with y * 10 + x, so a value found later names the place it came
    // from: 42 is x = 2, y = 4.
    std::vector<uint8_t> px(size_t(w) * H * 3);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < w; x++) px[(size_t(y) * w + x) * 3] = uint8_t(y * 10 + x);
    write_data("custom.png", make_png(w, H, 3, px, "[mip_custom]", nullptr));
    ASSERT_EQ(read("@custom.png"), 1);
    EXPECT_EQ(w, 4);
    ASSERT_EQ(h, 4);
    EXPECT_EQ(pixels[(3 * 4 + 3) * 3], 33);        // level 0 bottom right
    // The levels follow each other tightly packed. Level 0 takes 16 pixels, so level 1 starts at
    // byte 48, and its 4 pixels put level 2 at byte 60.
    const uint8_t* l1 = pixels + 16 * 3;
    EXPECT_EQ(l1[0], 40);                          // (0, 4)
    EXPECT_EQ(l1[3 * 3], 51);                      // (1, 5)
    EXPECT_EQ(pixels[(16 + 4) * 3], 42);           // level 2 from (2, 4)

    // 64 x 96 comes back as 64 x 64; 64 x 100 warns and keeps its full height.
    std::vector<uint8_t> big(64 * 100 * 3, 7);
    // 96 is 64 plus half of 64, the height that a custom layout needs. The first 96 rows of the
    // buffer are enough for it.
    write_data("c96.png", make_png(64, 96, 3, std::vector<uint8_t>(big.begin(), big.begin() + 64 * 96 * 3), "[mip_custom]", nullptr));
    ASSERT_EQ(read("@c96.png"), 1);
    EXPECT_EQ(h, 64);
    write_data("c100.png", make_png(64, 100, 3, big, "[mip_custom]", nullptr));
    // Remembered so that the test can demand exactly one new message and then read it at this
    // index.
    int before = g_messages.next;
    ASSERT_EQ(read("@c100.png"), 1);
    EXPECT_EQ(h, 100);
    ASSERT_EQ(g_messages.next, before + 1);
    EXPECT_STREQ(g_messages.lines[before], "Warning: Invalid height for custom MIP map in '@c100.png'");
}

TEST_F(Png, MaximumAlphaTag) {
    // Two opaque white pixels above two clear black ones, so that the maximum and the mean of the
    // alpha differ clearly.
    std::vector<uint8_t> px = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    write_data("max.png", make_png(2, 2, 4, px, "[mip_max_alpha]", nullptr));
    write_data("mean.png", make_png(2, 2, 4, px, nullptr, nullptr));
    ASSERT_EQ(read("@max.png"), 1);
    // The 2 x 2 level takes 16 bytes, so this is the alpha of the 1 x 1 level behind it. The tag
    // keeps the maximum, 255.
    EXPECT_EQ(pixels[16 + 3], 255);
    ASSERT_EQ(read("@mean.png"), 1);
    // Without the tag the four alphas are averaged: (255 + 255 + 0 + 0) / 4 = 127.5, cut to 127.
    EXPECT_EQ(pixels[16 + 3], 127);
}

TEST_F(Png, TruncatedOrCorruptFilesFailCleanly) {
    const std::string good = read_file(kFixtures + "rgba16_interlaced.png");
    const std::string plain = read_file(kFixtures + "rgb8.png");
    std::string corrupt = plain;
    corrupt[plain.size() / 2] ^= 0x55;  // inside the image data: a CRC or inflate error
    std::string liar = plain;
    // Byte 16 is the top byte of the big-endian width, after 8 bytes of signature, 4 of chunk
    // length and 4 of chunk type.
    liar[16] = 0x40;  // width 0x40000000-ish: past the limits
    const std::string files[] = {good.substr(0, good.size() / 2), plain.substr(0, 40), plain.substr(0, 8),
                                 corrupt, liar, "\x89PNG\r\n\x1a\n", "not a png at all"};
    for (const std::string& f : files) {
        write_data("bad.png", f);
        // The size is printed to tell which of the inputs was accepted by mistake.
        EXPECT_EQ(read("@bad.png"), 0) << f.size();
    }
    EXPECT_EQ(read("@missing.png"), 0);
}

TEST_F(Png, WritersRoundTrip) {
    // Height map: 16-bit samples little-endian in memory, stored big-endian.
    std::vector<uint16_t> heights = {0, 1, 0x1234, 0xfffe, 0x8000, 65535};
    // 0x1234 has two different bytes, so a swap in just the writer or just the reader would show
    // up as 0x3412.
    ASSERT_EQ(img_write_png_grey16("@out/terrain.png", heights.data(), 3, 2), 1);
    uint16_t* s = nullptr;
    int32_t sw, sh;
    ASSERT_EQ(img_read_png_grey16("@out/terrain.png", &s, &sw, &sh), 1);
    EXPECT_EQ(sw, 3);
    EXPECT_EQ(sh, 2);
    EXPECT_EQ(std::vector<uint16_t>(s, s + 6), heights);
    std::free(s);
    const std::string file = read_file(home + "out/terrain.png");
    // Keeps the two header bytes below within the string.
    ASSERT_GT(file.size(), 30u);
    EXPECT_EQ(uint8_t(file[24]), 16);  // bit depth
    EXPECT_EQ(uint8_t(file[25]), 0);   // grey

    // Screenshot: rows bottom first become a top-down image.
    std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2, bottom row first
    ASSERT_EQ(img_write_png_rgb("@shot.png", frame.data(), 2, 2), 1);
    ASSERT_EQ(read("@shot.png"), 1);
    EXPECT_EQ(ch, 3);
    EXPECT_EQ(std::vector<int>(pixels, pixels + 12), (std::vector<int>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));

    // An image with no width is refused with 0.
    EXPECT_EQ(img_write_png_rgb("@zero.png", frame.data(), 0, 2), 0);
}

TEST_F(Png, Grey16FromOtherTypes) {
    struct Case {
        const char* name;
        int x, y;
    } cases[] = {{"grey8", 4, 3}, {"grey2", 5, 5}, {"grey16", 2, 7}, {"greyalpha16", 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t* s = nullptr;
        int32_t sw, sh;
        ASSERT_EQ(img_read_png_grey16((kFixtures + c.name + ".png").c_str(), &s, &sw, &sh), 1);
        // Compare against the 16-bit enumeration where the file has 16 bits, else v * 257.
        std::ifstream in(kFixtures + c.name + ".txt");
        // The colon closes the coordinate, so that "4,3:" does not also match a line for "4,30:".
        std::string line, want = std::to_string(c.x) + "," + std::to_string(c.y) + ":";
        // If no line has the coordinate, v stays negative and cannot equal an unsigned sample.
        int max = 0, v = -1;
        std::getline(in, line);
        std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %*d,%*d,%d", &max);
        while (std::getline(in, line))
            if (line.compare(0, want.size(), want) == 0) v = std::stoi(line.substr(line.find('(') + 1));
        // 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255 becomes 65535.
        EXPECT_EQ(s[c.y * sw + c.x], max == 65535 ? v : v * 257);
        std::free(s);
    }
    // A palette with transparency loses its alpha like any other image; its
    // colours become grey with the default weights (0.2126, 0.7152, 0.0722).
    uint16_t* p = nullptr;
    int32_t pw, ph;
    ASSERT_EQ(img_read_png_grey16((kFixtures + "palette_trns.png").c_str(), &p, &pw, &ph), 1);
    Enumeration e = read_enumeration(kFixtures + "palette_trns.txt");
    ASSERT_EQ(pw, e.w);
    ASSERT_EQ(ph, e.h);
    for (int i = 0; i < pw * ph; i++) {
        const std::vector<int>& c = e.rgba[size_t(i)];
        double grey = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
        // Dividing by 257 brings the sample back to the 8-bit scale, where one step of rounding is
        // allowed.
        EXPECT_NEAR(p[i] / 257.0, grey, 1.0) << i;
    }
    std::free(p);
    // Colour becomes grey with the default weights: a pure grey stays itself.
    write_data("rgbgrey.png", make_png(1, 1, 3, {90, 90, 90}, nullptr, nullptr));
    uint16_t* s = nullptr;
    int32_t sw, sh;
    ASSERT_EQ(img_read_png_grey16("@rgbgrey.png", &s, &sw, &sh), 1);
    // The weights add up to 1, so 90 stays 90 and is widened to 23130.
    EXPECT_EQ(s[0], 90 * 257);
    std::free(s);
}

TEST_F(Png, LoadRgbaFallsBackToThePredictiveFormat) {
    write_data("font.png", make_png(1, 1, 3, {9, 8, 7}, nullptr, nullptr));
    uint8_t* p = nullptr;
    int32_t pw, ph;
    ASSERT_EQ(img_load_rgba("@font.png", &p, &pw, &ph), 1);
    // The PNG has no alpha, so the loader supplies 255.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{9, 8, 7, 255}));
    std::free(p);
    // The name still ends in .png; the loader has to go by the content. The header gives the size
    // 1 x 1 and four raw bytes follow as the pixel.
    write_data("font2.png", std::string("Z7 1 1\n") + "\x05\x06\x07\x08");
    ASSERT_EQ(img_load_rgba("@font2.png", &p, &pw, &ph), 1);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{5, 6, 7, 8}));
    std::free(p);
    write_data("font3.png", "P6 1 1 255\nabc");
    EXPECT_EQ(img_load_rgba("@font3.png", &p, &pw, &ph), 0);
}

}  // namespace
