// The builder's image writers against the game's readers, and the default
// track's tile types.
#include "tools/ground_textures.h"
#include "tools/png_writer.h"
#include "tools/tileinfo_rabbithill.h"
#include "tools/z67_writer.h"

#include "engine/image_decode.h"
#include "world/tileinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Repeatable pseudo-random bytes: the same seed gives the same pixels, so a failure can be run
// again. The seed wraps modulo 2^32, and the top byte is used because the low bits of such a
// generator repeat soonest.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return v;
}

TEST(BuilderImages, PredictiveWriterRoundTripsWithTheReader) {
    struct Case {
        // The sizes include a single pixel, a single column and odd widths, where a predictor
        // lacks some neighbours, with both channel counts.
        int w, h, channels;
    } cases[] = {{1, 1, 3}, {7, 5, 3}, {16, 16, 4}, {1, 9, 4}, {33, 2, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> px = noise(size_t(c.w) * c.h * c.channels, uint32_t(c.w * 31 + c.h));
        std::string file = z67_encode(px.data(), c.w, c.h, c.channels);
        ScanMemory m = scan_memory(file);
        ScanSource src = scan_source_memory(&m);
        char word[16];
        // The format word is taken off first, as the decoder is handed it separately and reads on
        // from there.
        ASSERT_EQ(scan_from(src, "%15s", word), 1);
        uint8_t* out = nullptr;
        int32_t w, h;
        ASSERT_EQ(img_decode_z67(word, src, &out, &w, &h, c.channels), 1);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(std::vector<uint8_t>(out, out + px.size()), px) << c.w << "x" << c.h;
        // Bytes left over would mean that writer and reader disagree on where the image ends.
        EXPECT_EQ(m.pos, file.size());
        // The decoder's buffer belongs to the caller.
        std::free(out);
    }
}

TEST(BuilderImages, PngWriterRoundTripsWithItsTags) {
    std::vector<uint8_t> px = noise(5 * 3 * 4, 9);
    std::string file = png_encode(px.data(), 5, 3, 4, "[mip_max_alpha]");
    ScanMemory m = scan_memory(file);
    PngImage img{};
    ASSERT_EQ(img_decode_png(scan_source_memory(&m), &img), 1);
    EXPECT_EQ(img.channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + px.size()), px);
    EXPECT_STREQ(img.text, "[mip_max_alpha]");
    std::free(img.pixels);
    std::free(img.text);
    // The same pixels always give the same bytes.
    EXPECT_EQ(png_encode(px.data(), 5, 3, 4, "[mip_max_alpha]"), file);
}

TEST(BuilderImages, TransitionTilesShowTheirCorners) {
    const int n = kGroundTileSize;
    auto reddish = [&](const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * n + x) * 3];
        return p[0] > p[1];  // dirt is red-brown, grass green
    };
    // Each mask bit turns one corner to dirt: 8 is (0, 0), 4 the other end of that row, 2 the
    // start of the last row and 1 its end. Mask 0 is all grass and 15 all dirt.
    for (int mask = 0; mask < 16; mask++) {
        std::vector<uint8_t> px = ground_tile_pixels(mask);
        EXPECT_EQ(reddish(px, 0, 0), bool(mask & 8)) << mask;
        EXPECT_EQ(reddish(px, n - 1, 0), bool(mask & 4)) << mask;
        EXPECT_EQ(reddish(px, 0, n - 1), bool(mask & 2)) << mask;
        EXPECT_EQ(reddish(px, n - 1, n - 1), bool(mask & 1)) << mask;
    }
    // The name spells the mask's bits from 8 down to 1: 9 = 8 + 1 gives 1001.
    EXPECT_EQ(ground_transition_name(9), "grass-dirt-1001");
}

TEST(BuilderImages, DefaultTrackTileTypes) {
    auto tiles = std::make_unique<TileTable>();
    std::string text = tileinfo_rabbithill();
    ScanMemory m = scan_memory(text);
    ASSERT_EQ(tile_parse_tileinfo_from(tiles.get(), scan_source_memory(&m), 2, nullptr), 1);
    ASSERT_EQ(tiles->count, 16);
    EXPECT_EQ(tiles->types[kTileDirt].descriptor, 0u);
    EXPECT_EQ(tiles->types[kTileGrass].descriptor, uint32_t(1 << 16 | 1 << 8));
    // Masks 0 and 15 have the same ground at every corner, so only the 14 between are transitions;
    // with plain dirt and plain grass they make the 16 types counted above.
    for (int mask = 1; mask < 15; mask++) {
        uint32_t d = tiles->types[tile_transition_index(mask)].descriptor;
        EXPECT_EQ(tile_material_a(d), kTileGrass);
        EXPECT_EQ(tile_material_b(d), kTileDirt);
        EXPECT_EQ(tile_corner_mask(d), mask);
    }
    EXPECT_GT(tiles->types[kTileDirt].friction[0], tiles->types[kTileGrass].friction[0]);
    EXPECT_EQ(tiles->types[kTileDirt].roost[0].mode, 1);
    EXPECT_EQ(tiles->types[kTileDirt].roost[0].fade[3], -2);

    // Both writers fill one set, so the texture names can be looked up beside the tile types that
    // use them.
    DataSet set;
    ground_textures_write(&set);
    tileinfo_rabbithill_write(&set);
    EXPECT_TRUE(set.errors.empty());
    // Every texture the tile types name is in the archive.
    for (size_t pos = 0; (pos = text.find("@", pos)) != std::string::npos; pos++) {
        // The name runs from after the "@" to the next blank or line end, and the archive lists it
        // without the "@". With "@" at 10 and a blank at 20, it is the 20 - 10 - 1 = 9 characters
        // from 11.
        std::string name = text.substr(pos + 1, text.find_first_of(" \n", pos) - pos - 1);
        bool found = false;
        for (const DataFile& f : set.archive) found = found || f.name == name;
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
