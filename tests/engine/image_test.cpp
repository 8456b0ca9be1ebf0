// Image readers: PNM, the predictive formats, mip chains and size limits.
#include "engine/image_decode.h"
#include "engine/util_alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Largest single allocation since the last reset, to show a lying header costs nothing.
size_t g_largest = 0;
// Keeps the largest single request, not the sum. The memory comes from malloc, so the std::free in
// Decoded can release it.
void* recording_alloc(size_t n) {
    if (n > g_largest) g_largest = n;
    return std::malloc(n);
}

// Owns the decoded pixels and frees them at the end of the scope. A failed decode may leave the
// pointer null, which free accepts. Do not copy one, or two owners would free the same block.
struct Decoded {
    int ok = 0;
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    ~Decoded() { std::free(pixels); }
    // ch must be the channel count the image was decoded with, because it sets the distance
    // between pixels.
    std::vector<int> pixel(int x, int y, int ch) const {
        std::vector<int> v;
        for (int c = 0; c < ch; c++) v.push_back(pixels[(size_t(y) * w + x) * ch + c]);
        return v;
    }
};

// Members are initialised in the order they are declared, and each is built from the one before,
// so that order must stay. src is given the address of mem, so an object has to stay where it was
// built.
struct Bytes {
    explicit Bytes(std::string s) : data(std::move(s)), mem(scan_memory(data)), src(scan_source_memory(&mem)) {}
    std::string data;
    ScanMemory mem;
    ScanSource src;
};

// Each residual becomes one byte. Their number is not checked against the size, which lets tests
// build files that are cut short.
std::string z6(int w, int h, const std::vector<int>& diffs, const char* word = "Z6") {
    std::string s = std::string(word) + " " + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int d : diffs) s += char(d);
    return s;
}

// Reads the format word first, because the decoder takes it as an argument and continues from the
// dimensions. The width 15 leaves room for the terminating NUL. A failed ASSERT returns only from
// this helper, so callers check d.ok themselves.
void decode_z67(Decoded& d, const std::string& file, int channels) {
    Bytes b(file);
    char word[16];
    ASSERT_EQ(scan_from(b.src, "%15s", word), 1);
    d.ok = img_decode_z67(word, b.src, &d.pixels, &d.w, &d.h, channels);
}

TEST(PredictiveImage, DecodesResidualsAgainstTheirPrediction) {
    struct Case {
        int w, h;
        std::vector<int> diffs;
        int x, y;
        std::vector<int> expected;
    } cases[] = {
        {1, 1, {10, 20, 30}, 0, 0, {10, 20, 30}},
        {2, 1, {250, 0, 0, 5, 5, 5}, 1, 0, {255, 5, 5}},
        {2, 1, {250, 0, 0, 10, 0, 0}, 1, 0, {4, 0, 0}},  // modulo 256
        {1, 2, {7, 8, 9, 1, 1, 1}, 0, 1, {8, 9, 10}},    // first column: the pixel above
        // Elsewhere left + above - above-left, clamped: 200 + 200 - 10 -> 255, 10 + 10 - 200 -> 0.
        {2, 2, {10, 200, 0, 190, 0, 0, 190, 0, 0, 0, 0, 0}, 1, 1, {255, 200, 0}},
        {2, 2, {200, 0, 0, 66, 0, 0, 66, 0, 0, 3, 0, 0}, 1, 1, {3, 0, 0}},
    };
    // In the last case red is 200 at the top left, and both neighbours are 200 + 66 = 266, which
    // wraps to 10. The prediction clamps to 0 before the residual is added, giving 3.
    for (const Case& c : cases) {
        Decoded d;
        decode_z67(d, z6(c.w, c.h, c.diffs), 3);
        ASSERT_EQ(d.ok, 1);
        EXPECT_EQ(d.pixel(c.x, c.y, 3), c.expected);
    }
    {
        Decoded d;
        // The two neighbours that the clamped case predicts from: 10 + 190 = 200 in red, and 200 +
        // 0 in green.
        decode_z67(d, z6(2, 2, {10, 200, 0, 190, 0, 0, 190, 0, 0, 0, 0, 0}), 3);
        EXPECT_EQ(d.pixel(1, 0, 3), (std::vector<int>{200, 200, 0}));
        EXPECT_EQ(d.pixel(0, 1, 3), (std::vector<int>{200, 200, 0}));
    }
}

TEST(PredictiveImage, ChannelsKeptAndDropped) {
    // Z7 read as RGB drops the alpha residuals; Z6 read as RGBA has alpha 0.
    Decoded rgb;
    // The alpha residuals must still be read from the data. If they were not, 200 would be taken
    // as the second pixel's red residual.
    decode_z67(rgb, z6(2, 1, {1, 2, 3, 200, 1, 1, 1, 7}, "Z7"), 3);
    ASSERT_EQ(rgb.ok, 1);
    EXPECT_EQ(rgb.pixel(1, 0, 3), (std::vector<int>{2, 3, 4}));
    Decoded rgba;
    decode_z67(rgba, z6(2, 1, {1, 2, 3, 1, 1, 1}), 4);
    ASSERT_EQ(rgba.ok, 1);
    EXPECT_EQ(rgba.pixel(1, 0, 4), (std::vector<int>{2, 3, 4, 0}));
    // The mip level after 2 x 1 follows level 0.
    EXPECT_EQ(rgba.pixels[8 + 3], 0);
}

TEST(PredictiveImage, BadHeadersAndShortDataFail) {
    const char* files[] = {
        "Z6 2",            // no height
        "Z6 # c\n",        // comment, then nothing
        "Z6 -1 4\n",       // negative
        "Z6 0 4\n",        // empty
        "Z6 16385 1\n",    // side beyond the limit
        "Z6 16384 16384\n" "abc",  // too many pixels
        "Z8 1 1\nabc",     // no such format
    };
    // 16384 x 16384 keeps to the side limit, so it is the product, 268435456 pixels, that is
    // refused.
    for (const char* f : files) {
        Decoded d;
        decode_z67(d, f, 3);
        EXPECT_EQ(d.ok, 0) << f;
    }
    // Data cut short fails, and costs only what was read.
    g_largest = 0;
    // The header claims 10000 x 10000 x 4 = 400000000 bytes but only 5000 follow. Staying below 1
    // MiB means the buffer grows with the data and not from the header.
    util_set_allocator_for_tests(recording_alloc);
    Decoded d;
    decode_z67(d, "Z7 10000 10000\n" + std::string(5000, 'x'), 4);
    util_set_allocator_for_tests(nullptr);
    EXPECT_EQ(d.ok, 0);
    EXPECT_LT(g_largest, size_t(1) << 20);
    Decoded cut;
    // Four RGB pixels need 12 residuals and there are 10, so the data ends inside the last pixel.
    decode_z67(cut, z6(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 3);
    EXPECT_EQ(cut.ok, 0);
}

TEST(PnmImage, BinaryAndTextFormsScaleToTheMaximum) {
    Decoded p6;
    {
        // The samples contain a zero byte, so the string is given its length of 6; without it the
        // text would end there.
        Bytes b("# comment\n 2 1\n# another\n15\n" + std::string("\x0f\x07\x00\x0f\x0f\x0f", 6));
        p6.ok = img_decode_ppm("P6", b.src, &p6.pixels, &p6.w, &p6.h);
    }
    ASSERT_EQ(p6.ok, 1);
    // Samples are scaled from 0..15 to 0..255: 7 x 255 / 15 = 119.
    EXPECT_EQ(p6.pixel(0, 0, 3), (std::vector<int>{255, 119, 0}));
    EXPECT_EQ(p6.pixels[6], (255 + 255) / 2);  // the mip level
    Decoded p3;
    {
        Bytes b("1 2 255\n1 2 3 # a comment\n 4 5 6");
        p3.ok = img_decode_ppm("P3", b.src, &p3.pixels, &p3.w, &p3.h);
    }
    ASSERT_EQ(p3.ok, 1);
    EXPECT_EQ(p3.pixel(0, 1, 3), (std::vector<int>{4, 5, 6}));
    Decoded p5;
    {
        // Unlike the PPM reader, the PGM reader takes the format word from the source itself.
        Bytes b("P5 3 1 255\n\x01\x02\x03");
        p5.ok = img_decode_pgm(b.src, &p5.pixels, &p5.w, &p5.h);
    }
    ASSERT_EQ(p5.ok, 1);
    EXPECT_EQ(p5.pixel(2, 0, 1), std::vector<int>{3});
    Decoded p2;
    {
        Bytes b("P2\n2 1\n3\n3 1\n");
        p2.ok = img_decode_pgm(b.src, &p2.pixels, &p2.w, &p2.h);
    }
    ASSERT_EQ(p2.ok, 1);
    EXPECT_EQ(p2.pixel(0, 0, 1), std::vector<int>{255});
    // With a maximum of 3, a sample of 1 becomes 255 / 3 = 85.
    EXPECT_EQ(p2.pixel(1, 0, 1), std::vector<int>{85});
}

TEST(PnmImage, FailuresLeaveTheirReason) {
    struct Case {
        const char* word;  // NULL: a PGM from its start
        const char* file;
        const char* error;
    } cases[] = {
        {"P5", "1 1 255\nx", "Can't parse PPM header"},
        {"P6", "1 -1 255\nx", "Can't get PPM dimensions"},
        {"P6", "1 1\n", "Can't get PPM dimensions"},
        {"P6", "1 1 0\nx", "Can't get PPM dimensions"},       // a maximum of 0
        {"P6", "1 1 65535\nxx", "Can't get PPM dimensions"},  // two-byte samples
        {"P6", "3 3 255\nxxxx", "PPM data ends early"},
        {"P3", "2 1 255\n1 2 3 4 5", "PPM data ends early"},
        {nullptr, "P6 1 1 255\nxxx", "Can't parse PGM header"},
        {nullptr, "P5 70000 70000 255\nx", "Can't get PGM dimensions"},
        {nullptr, "P5 2 2 255\nx", "PGM data ends early"},
    };
    // The word picks the reader and is passed apart from the data, so PPM files here start at
    // their dimensions. The error text is read straight after each decode, before another failure
    // can replace it.
    for (const Case& c : cases) {
        Decoded d;
        Bytes b(c.file);
        d.ok = c.word ? img_decode_ppm(c.word, b.src, &d.pixels, &d.w, &d.h) : img_decode_pgm(b.src, &d.pixels, &d.w, &d.h);
        EXPECT_EQ(d.ok, 0) << c.file;
        EXPECT_STREQ(img_last_error(), c.error) << c.file;
    }
}

TEST(PnmImage, AnyRgbPicksTheFormatByItsFirstWord) {
    struct Case {
        std::string file;
        int ok;
    } cases[] = {
        {"P6 1 1 255\n\x01\x02\x03", 1}, {"P3 1 1 255 1 2 3", 1}, {z6(1, 1, {1, 2, 3}), 1},
        {z6(1, 1, {1, 2, 3, 4}, "Z7"), 1}, {"P5 1 1 255\nx", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        Decoded d;
        Bytes b(c.file);
        // This reader takes the format word from the source and always yields three channels, so
        // the Z7 file's alpha is dropped. Grey P5 is refused.
        d.ok = img_decode_rgb_any(b.src, &d.pixels, &d.w, &d.h);
        EXPECT_EQ(d.ok, c.ok) << c.file;
        if (d.ok) {
            EXPECT_EQ(d.pixel(0, 0, 3), (std::vector<int>{1, 2, 3}));
        }
    }
}

TEST(MipChain, LevelsHalveDownToOnePixel) {
    EXPECT_EQ(img_mip_chain_pixels(1, 1), 1u);
    EXPECT_EQ(img_mip_chain_pixels(4, 4), 16u + 4 + 1);
    // A side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    EXPECT_EQ(img_mip_chain_pixels(8, 2), 16u + 4 + 2 + 1);
    // Odd sides round down: 5 x 3 is followed by 2 x 1.
    EXPECT_EQ(img_mip_chain_pixels(5, 3), 15u + 2 + 1);
}

TEST(MipChain, AlphaWeightedAndMaximumAlpha) {
    // White, white over black, black with alphas 255, 255, 0, 0.
    uint8_t block[(4 + 1) * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    // The next level is written directly behind the source, from byte 16. Weighting by alpha keeps
    // the clear black pixels out of the colour, which stays 255 where a plain mean would give 127.
    // The alpha is 510 / 4 = 127.
    img_mip_next(block, 2, 2, 4, 0);
    EXPECT_EQ(std::vector<int>(block + 16, block + 20), (std::vector<int>{255, 255, 255, 127}));
    img_mip_next(block, 2, 2, 4, kMipMaxAlpha);
    EXPECT_EQ(block[19], 255);
    // Fully opaque blocks take the plain mean; so do fully clear ones.
    uint8_t opaque[5 * 4] = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 41, 0, 0, 255};
    img_mip_next(opaque, 2, 2, 4, 0);
    EXPECT_EQ(opaque[16], (10 + 20 + 30 + 41) / 4);
    uint8_t clear[5 * 4] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
    // The alphas add up to 0, so there is no weight to divide by, and the colour is the plain
    // mean, 100 / 4 = 25.
    img_mip_next(clear, 2, 2, 4, 0);
    EXPECT_EQ(clear[16], 25);
    EXPECT_EQ(clear[19], 0);
    // A row of one pixel height works in pairs; odd sizes drop the last column.
    uint8_t row[(3 + 1) * 4] = {100, 0, 0, 255, 0, 0, 0, 85, 9, 9, 9, 9};
    // Only the first two pixels count. Red is (100 x 255 + 0 x 85) / 340 = 75 and alpha is 340 / 2
    // = 170.
    img_mip_next(row, 3, 1, 4, 0);
    EXPECT_EQ(std::vector<int>(row + 12, row + 16), (std::vector<int>{75, 0, 0, 170}));
    uint8_t rgb[(3 + 1) * 3] = {10, 20, 30, 20, 40, 61, 99, 99, 99};
    // A single column pairs its first two rows and drops the third. Blue is (30 + 61) / 2, rounded
    // down to 45.
    img_mip_next(rgb, 1, 3, 3, 0);
    EXPECT_EQ(std::vector<int>(rgb + 9, rgb + 12), (std::vector<int>{15, 30, 45}));
}

}  // namespace
