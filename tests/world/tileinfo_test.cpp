// Tile types from "tileinfo" and "texturelist", and transition names.
#include "world/tileinfo.h"

#include "engine/message_log.h"
#include "engine/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Loaders that hand out a number per distinct name, so tests can see what was loaded.
std::map<std::string, uint32_t> g_textures;
std::vector<std::string> g_images;
uint8_t g_pixels[4];

// Numbers start at 1 because 0 is the answer for a name that fails to load, here one containing
// "missing". Asking again for a known name returns its first number, so two tiles can be compared
// by texture.
uint32_t fake_texture(const char* name) {
    if (std::string(name).find("missing") != std::string::npos) return 0;
    auto it = g_textures.find(name);
    if (it != g_textures.end()) return it->second;
    uint32_t id = uint32_t(g_textures.size() + 1);
    g_textures[name] = id;
    return id;
}

// Succeeds for any name and hands out the same static array, so a test recognises the image by its
// pointer. The size of 16 by 8 is not backed by that many pixels; nothing here may read through
// it.
int fake_image(const char* name, const uint8_t** pixels, int32_t* w, int32_t* h) {
    g_images.push_back(name);
    *pixels = g_pixels;
    *w = 16;
    *h = 8;
    return 1;
}

const TileLoaders kLoaders = {fake_texture, fake_image};

struct TileInfo : ::testing::Test {
    std::unique_ptr<TileTable> tiles = std::make_unique<TileTable>();
    std::vector<std::string> messages;
    int first_message = 0;

    void SetUp() override {
        g_textures.clear();
        g_images.clear();
        // The message log outlives a test, so the current write position is remembered and only
        // lines added after it count as this test's.
        first_message = g_messages.next;
    }
    // Can be called several times in a test: each parse starts the table over, while first_message
    // stays put, so messages then holds the lines of all parses so far. A failed ASSERT leaves
    // only this helper, not the calling test.
    void parse(const std::string& text, int method = 2) {
        ScanMemory m = scan_memory(text);
        ASSERT_EQ(tile_parse_tileinfo_from(tiles.get(), scan_source_memory(&m), method, &kLoaders), 1);
        collect();
    }
    void parse_list(const std::string& text, int method = 2) {
        ScanMemory m = scan_memory(text);
        ASSERT_EQ(tile_parse_texturelist_from(tiles.get(), scan_source_memory(&m), method, &kLoaders), 1);
        collect();
    }
    // Walks the ring from the remembered position to the write position, wrapping at
    // kMessageRingLines. The loop compares with != because next may be the smaller index after a
    // wrap. It works while a test logs fewer lines than the ring holds; a full turn would look
    // like no messages.
    void collect() {
        messages.clear();
        for (int i = first_message; i != g_messages.next; i = (i + 1) % kMessageRingLines) messages.push_back(g_messages.lines[i]);
    }
    const TileType& t(int i) const { return tiles->types[i]; }
};

TEST_F(TileInfo, DefaultsOfAPlainTile) {
    parse("texture @dirt.png\naddtile\n");
    ASSERT_EQ(tiles->count, 1);
    const TileType& d = t(0);
    EXPECT_EQ(d.texture, g_textures["@dirt.png"]);
    EXPECT_EQ(d.image, nullptr);
    // Without friction or roll_resist lines one point is in use, at key 1. Key 0 marks the other
    // slots as unused, though they still carry the default values.
    for (int i = 0; i < kTilePoints; i++) {
        EXPECT_EQ(d.friction[i], 1.0f);
        EXPECT_EQ(d.friction_key[i], i == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(d.roll_a[i], 5.0f);
        EXPECT_EQ(d.roll_b[i], 15.0f);
        EXPECT_EQ(d.roll_key[i], i == 0 ? 1.0f : 0.0f);
    }
    const float erosion[] = {1.0f, 50, 150, 2, 4, 0.25f, 10, 15};
    for (int i = 0; i < kTileErosionValues; i++) EXPECT_EQ(d.erosion[i], erosion[i]);
    for (const RoostType& r : d.roost) EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(d.descriptor, 0u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TileInfo, PointsAreClampedAndSortedByKey) {
    // The key is the last number on a line. The points at 2 and 0.5 come out as 0.5, 2, and the
    // unused slots with key 0 stay behind them instead of sorting first. Negative values become 0,
    // and a key of 0 is raised to 2^-20, so a given point cannot be mistaken for an unused slot.
    parse("friction 0.8 2\nfriction 1.2 0.5\nroll_resist 1 2 3\nroll_resist -4 6 0\naddtile\n"
          "friction -1 0\naddtile\n");
    ASSERT_EQ(tiles->count, 2);
    EXPECT_EQ(t(0).friction[0], 1.2f);
    EXPECT_EQ(t(0).friction_key[0], 0.5f);
    EXPECT_EQ(t(0).friction[1], 0.8f);
    EXPECT_EQ(t(0).friction_key[1], 2.0f);
    for (int i = 2; i < kTilePoints; i++) {
        EXPECT_EQ(t(0).friction[i], 1.0f);
        EXPECT_EQ(t(0).friction_key[i], 0.0f);
    }
    EXPECT_EQ(t(0).roll_a[0], 0.0f);
    EXPECT_EQ(t(0).roll_b[0], 6.0f);
    EXPECT_EQ(t(0).roll_key[0], std::ldexp(1.0f, -20));
    EXPECT_EQ(t(0).roll_a[1], 1.0f);
    EXPECT_EQ(t(0).roll_key[1], 3.0f);
    EXPECT_EQ(t(1).friction[0], 0.0f);
    EXPECT_EQ(t(1).friction_key[0], std::ldexp(1.0f, -20));
}

TEST_F(TileInfo, WarningsForBadLines) {
    std::string many;
    // Nine points go into eight slots and five roosts into four, so each kind overflows by one
    // line and warns once. Keys run from 1 to 9, which makes the dropped line recognisable.
    for (int i = 0; i < 9; i++) many += "friction 1 " + std::to_string(i + 1) + "\n";
    for (int i = 0; i < 9; i++) many += "roll_resist 1 1 " + std::to_string(i + 1) + "\n";
    for (int i = 0; i < 5; i++) many += "roost count=1\n";
    // The point tables are already full here, yet these lines report bad parameters and not too
    // many points: the numbers are checked before the room is. 1e39 parses as a double but exceeds
    // the largest float, about 3.4e38.
    parse(many + "friction x\nroll_resist 1 2\nerode_radius wide\nerode_depth 3\nbogus 1 2\nerode_sideways 1\n"
                 "friction 1e39 1\nroll_resist 5 15 -1e39\nerode_lower 1e39\naddtile\n");
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "tileinfo warning: too many friction points\n",
                            "tileinfo warning: too many roll_resist points\n",
                            "tileinfo warning: too many roost types\n",
                            "tileinfo warning: bad friction parameters\n",
                            "tileinfo warning: bad roll_resist parameters\n",
                            "tileinfo warning: bad erode_radius\n",
                            "tileinfo warning: Unknown identifier 'bogus'\n",
                            "tileinfo warning: Unknown identifier 'erode_sideways'\n",
                            // Numbers beyond a float are as bad as none.
                            "tileinfo warning: bad friction parameters\n",
                            "tileinfo warning: bad roll_resist parameters\n",
                            "tileinfo warning: bad erode_lower\n",
                        }));
    ASSERT_EQ(tiles->count, 1);
    // The first eight points were kept and the ninth, with key 9, was dropped.
    EXPECT_EQ(t(0).friction_key[7], 8.0f);
    EXPECT_EQ(t(0).erosion[kErodeDepth], 3.0f);
    // A rejected erode line leaves the default in place, here 4 for the radius and 50 for the
    // lower value, and does not stop the lines after it.
    EXPECT_EQ(t(0).erosion[kErodeRadius], 4.0f);
    EXPECT_EQ(t(0).erosion[kErodeLower], 50.0f);
    EXPECT_EQ(t(0).roost[3].mode, 1);
}

TEST_F(TileInfo, RoostLines) {
    // A bad or unknown parameter costs only itself; the rest of its line still applies. Quotes let
    // the texture name contain a space. On the second line "addtile=1" is just an unknown
    // parameter, so it does not end the tile and both roosts land in the same one.
    parse("roost texture=\"@dust spray.png\" count=20 splash=1 bogus=3 fade_a=-256 r=300 g=-1 slow_angle=x\n"
          "roost\taddtile=1 fade_r=128.9 size=0.5 drag=1e39\n"
          "addtile\n");
    EXPECT_EQ(messages, (std::vector<std::string>{"tileinfo warning: unknown roost parameter 'bogus=3'\n",
                                                  "tileinfo warning: bad slow_angle\n",
                                                  "tileinfo warning: unknown roost parameter 'addtile=1'\n",
                                                  "tileinfo warning: bad drag\n"}));
    ASSERT_EQ(tiles->count, 1);
    const RoostType& a = t(0).roost[0];
    // splash=1 makes the mode 2, a roost without it gets 1, and 0 marks an unused slot.
    EXPECT_EQ(a.mode, 2);
    EXPECT_EQ(a.count, 20.0f);
    EXPECT_EQ(a.texture, g_textures["@dust spray.png"]);
    // Fades are stored in whole steps of 128: -256 becomes -2, and 128.9 on the second line
    // becomes 1 with the fraction dropped.
    EXPECT_EQ(a.fade[3], -2);
    // Colours keep the low byte instead of being clamped: 300 becomes 44 and -1 becomes 255,
    // without a warning.
    EXPECT_EQ(a.colour[0], 300 & 0xff);
    EXPECT_EQ(a.colour[1], 255);
    EXPECT_EQ(a.colour[2], 255);
    EXPECT_FLOAT_EQ(a.slow_angle, float(std::numbers::pi / 2));
    const RoostType& b = t(0).roost[1];
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.texture, g_textures["@roost.png"]);
    EXPECT_EQ(b.fade[0], 1);
    EXPECT_EQ(b.fade[3], -2);
    EXPECT_EQ(b.size, 0.5f);
    EXPECT_EQ(b.fast_speed, 64.0f);
    EXPECT_EQ(b.drag, 0.5f);  // beyond a float: as bad as no number
    EXPECT_EQ(t(0).roost[2].mode, 0);
}

TEST_F(TileInfo, OnlyAddtileMakesATileAndAtMost256) {
    parse("texture @a.png\naddtile\ntexture @b.png\nfriction 2 1\n");
    EXPECT_EQ(tiles->count, 1);
    std::string many;
    // Blank lines, leading spaces and tabs, and trailing blanks before a carriage return must not
    // hide the keyword. Of the 300 tiles, those past the limit are dropped.
    for (int i = 0; i < 300; i++) many += "  \r\n\taddtile  \r\n";
    parse(many);
    EXPECT_EQ(tiles->count, kMaxTileTypes);
    parse("# no comments in this format\n\n");
    EXPECT_EQ(tiles->count, 0);
    // messages covers all three parses, so this one line also shows that neither the unfinished
    // tile nor the tiles past the limit gave a warning. Only the first word of the bad line is
    // reported.
    EXPECT_EQ(messages, std::vector<std::string>{"tileinfo warning: Unknown identifier '#'\n"});
}

TEST_F(TileInfo, SoftwareMethodLoadsCpuImages) {
    parse("texture @dirt.png\naddtile\n", kTileMethodSoftware);
    ASSERT_EQ(tiles->count, 1);
    EXPECT_EQ(g_images, std::vector<std::string>{"@dirt.png"});
    // The software method goes through the image loader alone: the tile keeps the pointer it was
    // given, and its texture number stays 0.
    EXPECT_EQ(t(0).image, g_pixels);
    EXPECT_EQ(t(0).image_width, 16);
    EXPECT_EQ(t(0).texture, 0u);
}

TEST_F(TileInfo, TransitionNames) {
    // Order matters, since a descriptor refers to materials by tile index: grass is 0 and dirt is
    // 1. A name counts as a material only if a tile carries it, which is why "mud" in the later
    // names finds nothing.
    parse("texture @grass.png\naddtile\ntexture @dirt.png\naddtile\ntexture @grass-dirt-1001.png\naddtile\n"
          "texture @grass-dirt.png\naddtile\ntexture @grass-alt1.png\naddtile\ntexture @grass-dirt-0021.png\naddtile\n"
          "texture @mud-dirt-0011.png\naddtile\ntexture @grass-mud-0011.png\naddtile\n"
          "texture @tiles/grass-dirt-0011.png\naddtile\n");
    ASSERT_EQ(tiles->count, 9);
    // Material a sits in bits 16 and up, b in bits 8 to 15 and the corner mask in the low byte. A
    // plain tile names its own index twice with mask 0. The digits 1001 are read as binary, giving
    // 9.
    auto desc = [](int a, int b, int mask) { return uint32_t(a << 16 | b << 8 | mask); };
    EXPECT_EQ(t(0).descriptor, desc(0, 0, 0));
    EXPECT_EQ(t(1).descriptor, desc(1, 1, 0));
    EXPECT_EQ(t(2).descriptor, desc(0, 1, 9));
    EXPECT_EQ(tile_corner_mask(t(2).descriptor), 9);
    EXPECT_EQ(tile_material_a(t(2).descriptor), 0);
    EXPECT_EQ(tile_material_b(t(2).descriptor), 1);
    EXPECT_EQ(t(3).descriptor, desc(0, 1, 0));
    EXPECT_EQ(t(4).descriptor, desc(0, 0, 0));  // a variant of grass
    EXPECT_EQ(t(5).descriptor, desc(0, 1, 0));  // no valid mask
    EXPECT_EQ(t(6).descriptor, desc(6, 6, 0));  // no material "mud": plain
    EXPECT_EQ(t(7).descriptor, desc(7, 7, 0));  // second material names nothing: plain
    EXPECT_EQ(t(8).descriptor, desc(8, 8, 0));  // a folder keeps its "/": never a material
    // What stands before the last slash is cut but the slash stays, so this name cannot equal
    // "grass.png" from the top folder. Without a folder only the "@" goes.
    EXPECT_STREQ(tile_kept_name("@tiles/grass.png"), "/grass.png");
    EXPECT_STREQ(tile_kept_name("@grass.png"), "grass.png");
}

TEST_F(TileInfo, TextureList) {
    // A line makes a tile by itself, with no addtile. Friction and the two roll values are taken
    // only when all three numbers can be read; "1.5 wet.png" has just one, so the whole line
    // becomes the name. Leading spaces, blank lines and the carriage return are dropped, and "@"
    // is put in front of the name.
    parse_list("0.8 4 12 grass.png\r\n\n   dirt.png\n1.5 wet.png\n1e39 5 15 big.png\nlast.png");
    ASSERT_EQ(tiles->count, 5);
    EXPECT_EQ(t(0).friction[0], 0.8f);
    EXPECT_EQ(t(0).friction_key[0], 1.0f);
    EXPECT_EQ(t(0).friction[1], 1.0f);
    EXPECT_EQ(t(0).friction_key[1], 0.0f);
    // The line's roll values fill all the points, whereas its friction goes into the first point
    // only.
    for (int i = 0; i < kTilePoints; i++) {
        EXPECT_EQ(t(0).roll_a[i], 4.0f);
        EXPECT_EQ(t(0).roll_b[i], 12.0f);
    }
    EXPECT_EQ(t(0).texture, g_textures["@grass.png"]);
    // Unlike a plain tileinfo tile, which has no roost, a tile from this list gets one with the
    // default texture.
    EXPECT_EQ(t(0).roost[0].mode, 1);
    EXPECT_EQ(t(0).roost[0].texture, g_textures["@roost.png"]);
    EXPECT_EQ(t(0).roost[1].mode, 0);
    EXPECT_EQ(t(1).friction[0], 1.0f);
    EXPECT_EQ(t(1).roll_a[3], 5.0f);
    EXPECT_EQ(t(2).texture, g_textures["@1.5 wet.png"]);
    // A number beyond a float is no number: the defaults, and the line is the name.
    EXPECT_EQ(t(3).friction[0], 1.0f);
    EXPECT_EQ(t(3).texture, g_textures["@1e39 5 15 big.png"]);
    EXPECT_EQ(t(4).texture, g_textures["@last.png"]);  // no line end: nothing is cut
}

}  // namespace
