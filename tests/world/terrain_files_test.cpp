// Terrain files of a track folder: load, bad input, save and reload, gzip.
#include "engine/image.h"
#include "engine/message_log.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/rmd160.h"
#include "engine/texture.h"
#include "engine/vfs_index.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_decals.h"
#include "world/terrain_query.h"
#include "world/track_assets.h"
#include "platform/vorn_files.h"
#include "platform/vorn_log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Builds small track folders on disk, loads them into the global terrain record and compares the
// record with values worked out from the written bytes. A test lays down a full folder with make,
// replaces or deletes single files, then calls terrain_load with "@" and the folder name. Saves
// land under "Skarvo" in the home folder, and later loads read that copy ahead of the data folder,
// so a test that has saved no longer sees its first input. The terrain record, the track folder
// name and the message ring are globals, which the fixture resets around each test.
std::string u16le(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }

struct TerrainFiles : ::testing::Test {
    TempDir xdg, data;
    TerrainRecord* t = &g_terrain;

    // The environment variables are set before the file index is reset, so lookups made after that
    // go to this test's own temporary folders.
    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", data.path().c_str(), 1);
        vfs_reset_for_tests();
        util_clear_messages();
        util_clear_messages();
        g_lighting = lighting_defaults();
        tex_reset_for_tests();
    }
    // track_folder goes to std::free here, so a test must set it to malloc'd memory such as the
    // result of strdup. Clearing the pointer keeps the next TearDown from freeing it twice.
    void TearDown() override {
        terrain_free(t);
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    // Looks for the text as a substring in every slot of the ring, whatever its age. A test that
    // expects the same text several times must clear the ring in between, or an older message
    // would satisfy the check.
    bool shown(const std::string& part) {
        for (int i = 0; i < kMessageRingLines; i++)
            if (std::string(g_messages.lines[i]).find(part) != std::string::npos) return true;
        return false;
    }
    std::string put(const std::string& folder, const std::string& name, const std::string& bytes) {
        return data.write(folder + "/" + name, bytes);
    }
    // A 2 x 2 picture the texture manager can read.
    void put_png(const std::string& folder, const std::string& name) {
        // Three bytes per pixel, row by row: red and green above, blue and light grey below.
        const uint8_t px[2 * 2 * 3] = {200, 0, 0, 0, 200, 0, 0, 0, 200, 200, 200, 200};
        // The empty write supplies the path in the data folder; the PNG writer then fills that
        // file.
        ASSERT_EQ(img_write_png_rgb(put(folder, name, "").c_str(), px, 2, 2), 1);
    }
    // A k = 6 terrain (129 samples) with inline heights from f, lit shading,
    // tiles tiles and a tile map of tile indices i % 256.
    void make(const std::string& folder, std::function<uint16_t(int, int)> f, int tiles = 2) {
        // k = 6 gives 64 tiles a side with two cells each, and one closing sample: 2 * 64 + 1 =
        // 129.
        int n = 129;
        // The header holds k, the cell size, the lowest and the highest height. The ':' on the
        // next line announces samples stored in the same file; without it they come from
        // "terrain.png".
        std::string hf = "6 2.5 -10 30\n:";
        for (int z = 0; z < n; z++)
            for (int x = 0; x < n; x++) hf += u16le(f(x, z));
        put(folder, "terrain.hf", hf);
        std::string ppm = "P6\n129 129\n255\n";
        // A row is 387 bytes and 387 % 251 = 136, so the pattern shifts from one row to the next
        // and a wrong row offset changes the values.
        for (int i = 0; i < n * n * 3; i++) ppm += char(i % 251);
        put(folder, "shadingx2.ppm", ppm);
        std::string info;
        for (int i = 0; i < tiles; i++) info += "texture @tile" + std::to_string(i) + ".ppm\naddtile\n";
        put(folder, "tileinfo", info);
        std::string map;
        // The indices run up to 255, far past the number of tile types, so each load of this map
        // also has to clamp.
        for (int i = 0; i < 64 * 64; i++) map += char(i % 256);
        put(folder, "tilemap", map);
    }
    // Samples are stored row by row along x. There is no range check: x and z must lie in 0 to n -
    // 1.
    float height_at(int x, int z) { return t->heights[z * t->n + x]; }
};

// The largest value on the grid is 128 * 300 + 128 * 7 = 39296, so nothing wraps. No two samples
// are equal, since 300 and 7 share no factor and z stays below 300; swapped axes would show.
uint16_t slope(int x, int z) { return uint16_t(x * 300 + z * 7); }

TEST_F(TerrainFiles, InlineHeightsMapOntoTheRange) {
    make("a", slope);
    put("a", "terrain.png", "not a png at all");  // never opened
    ASSERT_EQ(terrain_load(t, "@a", 1), 1);
    EXPECT_EQ(t->k, 6);
    EXPECT_EQ(t->n, 129);
    // 128 cells of 2.5 make 320, and a tile of two cells is 5 wide.
    EXPECT_FLOAT_EQ(t->world_size, 320.0f);
    EXPECT_FLOAT_EQ(t->tile_size, 5.0f);
    EXPECT_FLOAT_EQ(height_at(0, 0), -10.0f);
    // The raw sample is 100 * 300 + 3 * 7 = 30021. Scaled from 0..65535 onto the 40 units between
    // -10 and 30, it gives about 8.32.
    EXPECT_FLOAT_EQ(height_at(100, 3), -10.0f + float(30000 + 21) * 40.0f / 65535.0f);
    EXPECT_EQ(t->texture_method, 1);
    EXPECT_TRUE(shown("Terrain texture rendering with TexSubImage"));
    EXPECT_EQ(t->shading[5], 5);  // "shadingx2.ppm" is used as stored
    EXPECT_EQ(t->tile_map[7], 1);  // clamped to the last of two tile types
    EXPECT_EQ(t->version, 1);
    EXPECT_EQ(t->far_page_stamps[0], -1);
}

TEST_F(TerrainFiles, BadHeaderOrShortHeightsFailCleanly) {
    // k of 5 and 13 lie just outside the range 6 to 12. In "-3e38 3e38" each bound fits a float
    // but their difference does not. "8 2 0" lacks the highest height. A cell of 8.5 is too much
    // only together with k = 12, where 8192 cells make a world 69632 wide.
    const char* headers[] = {"5 2 0 10\n:",      "13 2 0 10\n:",  "2147483647 2 0 10\n:", "-3 2 0 10\n:",
                             "8 0 0 10\n:",      "8 -1 0 10\n:",  "8 1e38 0 10\n:",       "8 2 1e999 0\n:",
                             "8 2 -3e38 3e38\n:", "8 2 0\n",       "x",                    "",
                             // beyond any real track: cells, world sizes and heights
                             "7 3.7e33 4 2\n",   "6 257 0 10\n",  "6 0.01 0 10\n",        "12 8.5 0 10\n",
                             "6 2 -1.5e6 0\n",   "6 2 0 2e6\n",   "6 nan 0 10\n"};
    for (const char* h : headers) {
        make("b", slope);
        put("b", "terrain.hf", h);
        // Without this the messages of the previous header would satisfy the checks for the
        // current one.
        util_clear_messages();
        EXPECT_EQ(terrain_load(t, "@b", 1), 0) << h;
        EXPECT_TRUE(shown("Bad height field parameters")) << h;
        EXPECT_TRUE(shown("Error reading heights")) << h;
        EXPECT_EQ(t->heights, nullptr);
    }
    // A header that claims the largest terrain with a few bytes of heights.
    put("b", "terrain.hf", std::string("12 2 0 10\n:") + std::string(1000, '\x01'));
    util_clear_messages();
    EXPECT_EQ(terrain_load(t, "@b", 1), 0);
    EXPECT_TRUE(shown("Error reading heights"));
    make("b", slope);
    // One byte short of 33282, so the file ends in the middle of the last sample.
    std::string hf = "6 2 0 10\n:" + std::string(129 * 129 * 2 - 1, '\0');
    put("b", "terrain.hf", hf);
    EXPECT_EQ(terrain_load(t, "@b", 1), 0);
    EXPECT_EQ(t->heights, nullptr);
}

TEST_F(TerrainFiles, PngHeightsRepeatTheirEdgeOrFallFlat) {
    make("c", slope);
    // No ':' follows the header, which sends the load to "terrain.png" for its samples.
    put("c", "terrain.hf", "6 1 5 15\n");
    std::vector<uint16_t> png(100 * 90);
    for (int z = 0; z < 90; z++)
        for (int x = 0; x < 100; x++) png[z * 100 + x] = uint16_t(x * 600 + z);
    ASSERT_EQ(img_write_png_grey16((data.path() + "c/terrain.png").c_str(), png.data(), 100, 90), 1);
    ASSERT_EQ(terrain_load(t, "@c", 1), 1);
    // Column 120 and row 110 lie outside the 100 x 90 picture, so they take its last column 99 and
    // last row 89: 99 * 600 + 89 = 59489, a height of about 14.08.
    EXPECT_FLOAT_EQ(height_at(120, 110), 5.0f + float(99 * 600 + 89) * 10.0f / 65535.0f);
    EXPECT_FLOAT_EQ(height_at(3, 2), 5.0f + float(3 * 600 + 2) * 10.0f / 65535.0f);
    std::remove((data.path() + "c/terrain.png").c_str());
    ASSERT_EQ(terrain_load(t, "@c", 1), 1);
    // With no picture the load still succeeds and the ground lies at the lowest height of the
    // header.
    EXPECT_FLOAT_EQ(height_at(77, 13), 5.0f);
}

// At debug level 2 the digest of the height samples (the values used, little-
// endian) is logged as soon as the heights are read, before any image: a track
// whose shading is missing still logs it.
TEST_F(TerrainFiles, HeightDigestIsLoggedBeforeTheImages) {
    std::string log = xdg.path() + "log.txt";
    vorn_log_reset_for_tests();
    vorn_log_directive(log.c_str());
    const int saved_level = g_render.debug_level;
    g_render.debug_level = 2;
    // Feeds the samples row by row, low byte first. A digest depends only on the byte stream and
    // not on how it is cut up, so two bytes at a time can match a load that hashes larger blocks.
    // The hex text is 40 digits and a terminator.
    auto digest_of = [](std::function<uint16_t(int, int)> f) {
        Rmd160Ctx ctx;
        rmd160_init(&ctx);
        for (int z = 0; z < 129; z++)
            for (int x = 0; x < 129; x++) {
                std::string b = u16le(f(x, z));
                rmd160_update(&ctx, b.data(), 2);
            }
        rmd160_final(&ctx);
        char hex[41];
        rmd160_to_hex(ctx.digest, hex);
        return std::string(hex);
    };
    make("k", slope);
    // Taking the shading away makes the load fail after the heights are read, which is the point
    // where the digest must already be in the log.
    std::remove((data.path() + "k/shadingx2.ppm").c_str());
    EXPECT_EQ(terrain_load(t, "@k", 1), 0);
    // Heights from a smaller "terrain.png": its last column and row repeat.
    make("l", slope);
    put("l", "terrain.hf", "6 1 5 15\n");
    std::vector<uint16_t> png(100 * 90);
    for (int z = 0; z < 90; z++)
        for (int x = 0; x < 100; x++) png[z * 100 + x] = uint16_t(x * 600 + z);
    ASSERT_EQ(img_write_png_grey16((data.path() + "l/terrain.png").c_str(), png.data(), 100, 90), 1);
    std::remove((data.path() + "l/shadingx2.ppm").c_str());
    EXPECT_EQ(terrain_load(t, "@l", 1), 0);
    // The level is a global that the fixture does not reset, so it is put back before any check
    // can end the test.
    g_render.debug_level = saved_level;
    vorn_log("\f");
    std::string text = read_file(log);
    vorn_log_close();
    vorn_log_reset_for_tests();

    size_t inline_at = text.find(digest_of(slope));
    ASSERT_NE(inline_at, std::string::npos) << text;
    EXPECT_LT(inline_at, text.find("Can't open '@k/shading.ppm'"));
    // The digest covers the full 129 x 129 grid after the edge has been repeated, not the 100 x 90
    // picture, and the raw 16-bit samples rather than the scaled heights. The expected values
    // therefore clamp x to 99 and z to 89.
    size_t png_at = text.find(digest_of([](int x, int z) { return uint16_t(std::min(x, 99) * 600 + std::min(z, 89)); }));
    ASSERT_NE(png_at, std::string::npos) << text;
    EXPECT_LT(png_at, text.find("Can't open '@l/shading.ppm'"));
}

TEST_F(TerrainFiles, ShadingShadowsTilesAndTileMapChecks) {
    // One broken file per case. A null message means that only the failure is checked, not its
    // text.
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"shadingx2.ppm", "P6\n130 129\n255\n" + std::string(130 * 129 * 3, 'a'), "Bad shading dimensions (130x129)"},
        {"shadingx2.ppm", "P6\n129 129\n255\nshort", "Error reading shading"},
        {"shadows.pgm", "P5\n128 129\n255\n" + std::string(128 * 129, 'a'), nullptr},
        {"shadows.pgm", "P5\n12", "Error reading shadows"},
        {"tileinfo", "texture @x.ppm\n", "Error reading tile types"},
    };
    int folder = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so a damaged file from one case cannot make a later one
        // fail.
        std::string d = "d" + std::to_string(folder++);
        make(d, slope);
        put(d, c.file, c.bytes);
        util_clear_messages();
        EXPECT_EQ(terrain_load(t, ("@" + d).c_str(), 1), 0) << c.file;
        if (c.message) {
            EXPECT_TRUE(shown(c.message)) << c.message;
        }
        EXPECT_EQ(t->heights, nullptr);
    }
    // Full-intensity shading is halved; shadows are inverted; a short tile map
    // is filled with the first tile type and said so; 12 tile types clamp 200 to 11.
    make("e", slope, 12);
    std::remove((data.path() + "e/shadingx2.ppm").c_str());
    put("e", "shading.ppm", "P6\n129 129\n255\n" + std::string(129 * 129 * 3, char(201)));
    put("e", "shadows.pgm", "P5\n129 129\n255\n" + std::string(129 * 129, char(55)));
    put("e", "tilemap", std::string(100, char(200)));
    ASSERT_EQ(terrain_load(t, "@e", 1), 1);
    // 201 halved in whole numbers is 100; the shadow below is 255 - 55 = 200.
    EXPECT_EQ(t->shading[77], 100);
    EXPECT_EQ(t->shadows[5000], 200);
    EXPECT_EQ(t->tile_map[99], 11);
    EXPECT_EQ(t->tile_map[100], 0);
    EXPECT_TRUE(shown("Warning: tilemap holds 100 of 4096 tiles"));
    // Without tileinfo the older texturelist; without both a clear failure.
    make("f", slope);
    std::remove((data.path() + "f/tileinfo").c_str());
    put("f", "texturelist", "0.9 5 15 dirt.ppm\ngrass.ppm\nsand.ppm\n");
    ASSERT_EQ(terrain_load(t, "@f", 1), 1);
    EXPECT_EQ(t->tiles.count, 3);
    std::remove((data.path() + "f/texturelist").c_str());
    EXPECT_EQ(terrain_load(t, "@f", 1), 0);
    EXPECT_TRUE(shown("Can't open '@f/texturelist'"));
    std::remove((data.path() + "f/tilemap").c_str());
    EXPECT_EQ(terrain_load(t, "@f", 1), 0);
}

TEST_F(TerrainFiles, DecalsWithMissingTexturesAreDropped) {
    make("g", slope);
    put_png("g", "decal1.png");
    put_png("g", "decal3.png");
    put("g", "decals",
        "[ 100 100 ] 0.5 20 2 @g/decal1.png\n[ 200 200 ] 0 10 1 @g/missing.png\n[ 300 300 ] 1 10 1 @g/decal3.png\n"
        "[ nan 0 ] 0 1 1 @g/decal1.png\n");
    ASSERT_EQ(terrain_load(t, "@g", 1), 1);
    ASSERT_EQ(t->decals.count, 2);
    // The survivors close up and keep their order, so the decal from the third line is now item 1.
    // The second line lost its place for a missing picture, the fourth for a position that is not
    // a number.
    const Decal* d = vorn_array_items<Decal>(&t->decals);
    EXPECT_FLOAT_EQ(d[0].x, 100.0f);
    EXPECT_FLOAT_EQ(d[1].x, 300.0f);
    EXPECT_FLOAT_EQ(d[0].sine, std::sin(0.5f));
    EXPECT_NE(d[0].image, nullptr);
    // Both are in the grid: (100, 100) in cell 2, (300, 300) in cell 7.
    EXPECT_EQ(t->decal_grid[2][2].count, 1);
    EXPECT_EQ(t->decal_grid[7][7].count, 1);
    const DynArray* q = terrain_decal_grid_query(t, 0, 0, 319, 319);
    ASSERT_EQ(q->count, 2);
    // The query returns indices into the decals array after the dropping, so the second one is 1
    // and not the line's place in the file.
    EXPECT_EQ(vorn_array_items<int32_t>(q)[1], 1);
}

TEST_F(TerrainFiles, SaveWritesFilesThatLoadBackTheSame) {
    make("h", [](int x, int z) { return uint16_t((x * x + z * 13) % 65536); });
    ASSERT_EQ(terrain_load(t, "@h", 1), 1);
    terrain_deform(t, 100, 100, 20, 12);  // beyond the stored range
    // Copies are taken after the deform and before the save, because the later load replaces the
    // record's buffers.
    std::vector<float> heights(t->heights, t->heights + 129 * 129);
    std::vector<uint8_t> shading(t->shading, t->shading + 129 * 129 * 3);
    std::vector<uint8_t> tiles(t->tile_map, t->tile_map + 64 * 64);
    g_race.track_folder = strdup("h");
    ASSERT_EQ(terrain_save(t), 1);
    // Saving stores the range the heights actually span.
    float lo = *std::min_element(heights.begin(), heights.end());
    float hi = *std::max_element(heights.begin(), heights.end());
    EXPECT_EQ(t->min_height, lo);
    EXPECT_EQ(t->max_height, hi);
    EXPECT_TRUE(xdg.exists("Skarvo/h/terrain.png"));
    EXPECT_FALSE(xdg.exists("Skarvo/h/decals"));  // no decals file, no decal storage
    EXPECT_EQ(xdg.read("Skarvo/h/shading.ppm").size(), xdg.read("Skarvo/h/shadingx2.ppm").size());
    ASSERT_EQ(terrain_load(t, "@h", 1), 1);  // the home copy comes first
    EXPECT_FLOAT_EQ(t->min_height, lo);
    EXPECT_FLOAT_EQ(t->max_height, hi);
    // Heights are stored as 16-bit steps over the range, so a round trip may cost up to one step.
    // Shading and tiles are stored as bytes and must come back exactly.
    float tolerance = (hi - lo) / 65535.0f;
    for (int i = 0; i < 129 * 129; i++) ASSERT_NEAR(t->heights[i], heights[size_t(i)], tolerance) << i;
    EXPECT_EQ(std::memcmp(t->shading, shading.data(), shading.size()), 0);
    EXPECT_EQ(std::memcmp(t->tile_map, tiles.data(), tiles.size()), 0);
}

TEST_F(TerrainFiles, AFailedSaveKeepsTheOldTrack) {
    make("i", slope);
    ASSERT_EQ(terrain_load(t, "@i", 1), 1);
    g_race.track_folder = strdup("i");
    // This first save has to succeed: it creates the files that the failed one must leave
    // untouched.
    ASSERT_EQ(terrain_save(t), 1);
    std::string before_hf = xdg.read("Skarvo/i/terrain.hf");
    std::string before_png = xdg.read("Skarvo/i/terrain.png");
    std::string before_shading = xdg.read("Skarvo/i/shadingx2.ppm");
    terrain_deform(t, 60, 60, 30, 25);  // every file would change
    // Folders where the tile map's temporary files would go make that write fail.
    xdg.write("Skarvo/i/tilemap.tmp/blocker", "x");
    data.write("i/tilemap.tmp/blocker", "x");
    EXPECT_EQ(terrain_save(t), 0);
    EXPECT_TRUE(shown("Can't open 'tilemap'"));
    EXPECT_EQ(xdg.read("Skarvo/i/terrain.hf"), before_hf);
    EXPECT_EQ(xdg.read("Skarvo/i/terrain.png"), before_png);
    EXPECT_EQ(xdg.read("Skarvo/i/shadingx2.ppm"), before_shading);
}

// A save cut short at each of its steps, by a refusal of the system or by
// the end of the process there: the next load reads the whole old track or
// the whole new one, never the new heights over the old range.
TEST_F(TerrainFiles, ASaveCutShortAnywhereLeavesOneWholeTrack) {
    struct Snapshot {
        std::vector<float> heights;
        std::vector<uint8_t> shading, tiles;
    };
    auto snapshot = [&] {
        return Snapshot{std::vector<float>(t->heights, t->heights + 129 * 129),
                        std::vector<uint8_t>(t->shading, t->shading + 129 * 129 * 3),
                        std::vector<uint8_t>(t->tile_map, t->tile_map + 64 * 64)};
    };
    // Heights may differ a little because of the 16-bit rounding on disk; shading and tiles must
    // match byte for byte.
    auto same = [](const Snapshot& a, const Snapshot& b) {
        for (size_t i = 0; i < a.heights.size(); i++)
            if (std::fabs(a.heights[i] - b.heights[i]) > 0.01f) return false;
        return a.shading == b.shading && a.tiles == b.tiles;
    };
    namespace fs = std::filesystem;
    make("s", slope);
    g_race.track_folder = strdup("s");
    ASSERT_EQ(terrain_load(t, "@s", 1), 1);
    ASSERT_EQ(terrain_save(t), 1);
    // Loading the saved copy again gives the snapshot the same rounding that every later load of
    // the old track has.
    ASSERT_EQ(terrain_load(t, "@s", 1), 1);
    Snapshot old_track = snapshot();
    std::vector<std::pair<std::string, std::string>> old_files;
    for (const auto& e : fs::directory_iterator(xdg.path() + "Skarvo/s"))
        old_files.push_back({e.path().filename().string(), read_file(e.path().string())});
    // Removing the whole folder also clears temporary files or a journal left by the previous cut,
    // so each step starts from the same state.
    auto restore_old = [&] {
        fs::remove_all(xdg.path() + "Skarvo/s");
        for (const auto& [name, bytes] : old_files) xdg.write("Skarvo/s/" + name, bytes);
    };
    // The new track: every file changes.
    auto make_new = [&] {
        ASSERT_EQ(terrain_load(t, "@s", 1), 1);
        terrain_deform(t, 60, 60, 30, 25);
        // Two tile types leave only indices 0 and 1 after the load, and flipping the lowest bit
        // swaps them, so the changed map stays within range.
        for (int i = 0; i < 64 * 64; i += 7) t->tile_map[i] ^= 1;
        for (int i = 0; i < 129 * 129 * 3; i += 5) t->shading[i] ^= 0x10;
    };
    make_new();
    // A step number that is never reached lets the save run through while its steps are counted;
    // the call after it disarms the fault and returns the count.
    vorn_files_fault_for_tests(1000000, 0);
    ASSERT_EQ(terrain_save(t), 1);
    int steps = vorn_files_fault_for_tests(0, 0);
    ASSERT_GE(steps, 8) << "a sync for each of six files, the journal, the renames";
    ASSERT_EQ(terrain_load(t, "@s", 1), 1);
    Snapshot new_track = snapshot();
    ASSERT_FALSE(same(old_track, new_track));

    for (int crash = 0; crash < 2; crash++) {
        int olds = 0, news = 0;
        for (int step = 1; step <= steps; step++) {
            restore_old();
            make_new();
            if (crash) {
                // The save runs in a child process, so this process keeps its memory and sees only
                // the files left behind. Exit code 0 comes from the cut itself; code 3 would mean
                // that the save ended without reaching the step.
                EXPECT_EXIT(
                    {
                        vorn_files_fault_for_tests(step, 1);
                        terrain_save(t);
                        std::_Exit(3);
                    },
                    testing::ExitedWithCode(0), "")
                    << step;
            } else {
                vorn_files_fault_for_tests(step, 0);
                // The result is ignored because a late refusal may come when the new track already
                // counts; the load below decides which one is there. The fault is disarmed first
                // so that it cannot hit that load.
                terrain_save(t);
                vorn_files_fault_for_tests(0, 0);
            }
            ASSERT_EQ(terrain_load(t, "@s", 1), 1) << step;
            bool is_old = same(snapshot(), old_track), is_new = same(snapshot(), new_track);
            EXPECT_TRUE(is_old || is_new) << "cut at step " << step << (crash ? " by a crash" : " by a refusal");
            olds += is_old;
            news += is_new;
            // The load has to settle an interrupted save for good, so no journal may remain for
            // the next one.
            EXPECT_FALSE(xdg.exists("Skarvo/s/saving.journal")) << step;
        }
        // Both outcomes must occur over the steps. Otherwise a save that never took effect, or one
        // that replaced the track at once, would pass too.
        EXPECT_GT(olds, 0);
        EXPECT_GT(news, 0);
    }
}

TEST_F(TerrainFiles, GzippedFilesLoadTheSame) {
    make("j", slope);
    put_png("j", "decal.png");
    put("j", "decals", "[ 10 20 ] 0 5 1 @j/decal.png\n");
    ASSERT_EQ(terrain_load(t, "@j", 1), 1);
    std::vector<float> heights(t->heights, t->heights + 129 * 129);
    std::vector<uint8_t> shading(t->shading, t->shading + 129 * 129 * 3);
    std::vector<uint8_t> tiles(t->tile_map, t->tile_map + 64 * 64);
    terrain_free(t);
    std::string dir = data.path() + "j/";
    // gzip puts a ".gz" file in place of each plain one, and -n leaves the name and time out of
    // it. The check after the loop makes sure that the plain heights are gone, so the next load
    // has to unpack.
    for (const char* f : {"terrain.hf", "shadingx2.ppm", "tileinfo", "tilemap", "decals"})
        ASSERT_EQ(std::system(("gzip -9 -n '" + dir + f + "'").c_str()), 0) << f;
    ASSERT_FALSE(data.exists("j/terrain.hf"));
    ASSERT_EQ(terrain_load(t, "@j", 1), 1);
    // The comparison is exact, unlike after a save: the unpacked bytes are the same input, so no
    // rounding step lies in between.
    EXPECT_EQ(std::memcmp(t->heights, heights.data(), heights.size() * 4), 0);
    EXPECT_EQ(std::memcmp(t->shading, shading.data(), shading.size()), 0);
    EXPECT_EQ(std::memcmp(t->tile_map, tiles.data(), tiles.size()), 0);
    EXPECT_EQ(t->decals.count, 1);
}

}  // namespace
