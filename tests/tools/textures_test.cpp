// The built data's pictures through the game's own texture manager: every
// texture the game names loads, links and the animation work on real data,
// and the skins show what they are.
#include "bike/bike_table.h"
#include "engine/message_log.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "engine/vfs_index.h"
#include "platform/vorn_array.h"
#include "tools/skin_layout.h"
#include "tools/trackside_pictures.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

int g_replaced = 0;
// Incremented before it is returned, so the first handle is 1 and 0 stays free to mean a failed
// load.
uint32_t g_next = 0;
// Replacements count at level 0 only, so a picture sent with its smaller levels still counts once.
// The byte size is widened to 64 bits before multiplying.
const TexDriver kCounting = {
    [](int32_t, int, const float*) { return ++g_next; },
    [](uint32_t, int, const uint8_t*, int32_t w, int32_t h, int32_t ch, int) { return uint64_t(w) * h * ch; },
    [](uint32_t) {},
    [](uint32_t, int level, const uint8_t*, int32_t, int32_t, int32_t) { g_replaced += level == 0; },
    [](uint32_t) {},
};

struct BuiltTextures : ::testing::Test {
    TempDir home;
    void SetUp() override {
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        tex_reset_for_tests();
        tex_set_driver(&kCounting);
        util_clear_messages();
    }
    void TearDown() override {
        tex_reset_for_tests();
        tex_set_driver(nullptr);
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
    // Searches the whole ring, not just the lines on screen, so a warning that has already
    // scrolled away still fails the test.
    static bool any_warning() {
        for (int i = 0; i < kMessageRingLines; i++)
            if (std::string(g_messages.lines[i]).find("Warning") != std::string::npos) return true;
        return false;
    }
    // The mean colour of a layout rectangle of a CPU image (level 0).
    static void mean(const uint8_t* px, int side, const SkinRect& r, float out[3]) {
        // The rectangle is in fractions of the side and its far edges are excluded: with side 512,
        // u0 0.25 and u1 0.5 cover x 128 to 255. Pixels are four bytes and the fourth is ignored.
        // The image must be square, and the rectangle must cover at least one pixel because the
        // sums are divided by n.
        double sum[3] = {};
        int n = 0;
        for (int y = int(r.v0 * side); y < int(r.v1 * side); y++)
            for (int x = int(r.u0 * side); x < int(r.u1 * side); x++, n++)
                for (int c = 0; c < 3; c++) sum[c] += px[(size_t(y) * side + x) * 4 + c];
        for (int c = 0; c < 3; c++) out[c] = float(sum[c] / n);
    }
};

TEST_F(BuiltTextures, EveryTextureTheGameNamesLoadsWithoutAWarning) {
    // A set, so a texture shared by several models is loaded once and the size check at the end
    // counts distinct names.
    std::set<std::string> names = {"!@tach.png", "!@shifter.png", "!@pitboard.png", "!@title.png", "@colors/white.png",
                                   "@roost.png", "@dirt.png", "@grass.png", "@sky-n.ppm", "@sky-env.ppm"};
    // The model table ends with a null entry.
    for (int i = 0; g_bike_models[i]; i++)
        for (int a : {kAssetBikeTexture, kAssetWheelTexture, kAssetHelmetTexture, kAssetRiderTexture}) {
            std::string n = g_bike_models[i]->assets[a];
            names.insert(n);
            // The robots' variants: "-alt1" and "-alt2" of everything, "-alt3" of the gear.
            const std::string stem = n.substr(0, n.size() - 4);
            // The stem has lost its last four characters, so asset names must end in an extension
            // of that length: "x.png" gives "x-alt1.png".
            for (const char* v : {"-alt1", "-alt2"}) names.insert(stem + v + ".png");
            if (a == kAssetHelmetTexture || a == kAssetRiderTexture) names.insert(stem + "-alt3.png");
        }
    // The default track's billboards, flaggers (the waving ones animated), flare and sky.
    for (const char* t : kTreeTextures) names.insert(t);
    for (const char* t : kBannerTextures) names.insert(t);
    for (const char* t : kFlareTextures) names.insert(t);
    for (const char* t : kStartFlaggerTextures) names.insert(t);
    for (const char* t : kLapFlaggerTextures) names.insert(t);
    for (const char* t : kPostFlaggerTextures) names.insert(t);
    for (const char* f : {"n", "e", "s", "w", "u"}) names.insert(std::string("@skies/rabbithill-") + f + ".png");
    for (const std::string& n : names) EXPECT_NE(tex_load(n.c_str()), 0u) << n;
    EXPECT_FALSE(any_warning()) << g_messages.lines[0];
    EXPECT_GT(names.size(), 120u);
}

TEST_F(BuiltTextures, LinksAndTheFlagAnimationRunOnTheBuiltData) {
    const uint32_t sibling = tex_load("@450sxf-alt2.png");
    // Without this check two failed loads would both give 0 and compare as equal.
    ASSERT_NE(sibling, 0u);
    EXPECT_EQ(tex_load("@350sxf-alt2.png"), sibling);
    EXPECT_EQ(tex_load("@350sxfv2013.png"), tex_load("@450sxfv2013.png"));

    const uint32_t flag = tex_load("@checkered_flag.seq");
    ASSERT_NE(flag, 0u);
    // Steps take the absolute tick. Over 0 to 63 the frame changes at 8, 16 and so on up to 56,
    // which makes seven; tick 64 returns to the first frame.
    for (int tick = 0; tick < 64; tick++) tex_anim_step(tick);
    EXPECT_EQ(g_replaced, 7);  // eight frames of 8 ticks: seven changes after the first
    tex_anim_step(64);
    EXPECT_EQ(g_replaced, 8);  // and round again
    EXPECT_FALSE(any_warning()) << g_messages.lines[0];
}

TEST_F(BuiltTextures, SkinsWearTheirMakersColoursAndVariantsDiffer) {
    struct Case {
        const char* name;
        int dominant;  // the channel that stands out on the shrouds
    };
    const Case cases[] = {{"!@crf450v2013.png", 0}, {"!@kx250f.png", 1}, {"!@yz125.png", 2}, {"!@450sxf.png", 0}};
    for (const Case& c : cases) {
        uint8_t* px = nullptr;
        int32_t w = 0, h = 0;
        ASSERT_EQ(img_load_cached(c.name, &px, &w, &h), 1) << c.name;
        // The width is passed on as the side of the picture, so it has to match the layout.
        ASSERT_EQ(w, bike_skin::kSide);
        float shroud[3];
        mean(px, w, bike_skin::kShroud, shroud);
        for (int ch = 0; ch < 3; ch++) {
            if (ch == c.dominant) continue;
            // The margin is 30 of 255 levels over both other channels, so a grey or white shroud
            // fails.
            EXPECT_GT(shroud[c.dominant], shroud[ch] + 30) << c.name;
        }
        // A picture, not a flat fill.
        std::set<uint32_t> colours;
        // Packs red, green and blue into one number per pixel, so the set's size is the count of
        // distinct colours, alpha left out.
        for (int i = 0; i < w * h; i++) colours.insert(uint32_t(px[4 * i]) << 16 | px[4 * i + 1] << 8 | px[4 * i + 2]);
        EXPECT_GT(colours.size(), 200u) << c.name;
    }
    // Variants change the plastics, not the engine.
    uint8_t *base = nullptr, *alt = nullptr;
    int32_t w, h;
    ASSERT_EQ(img_load_cached("!@kx250f.png", &base, &w, &h), 1);
    // The base pixels are read again after this load, so both images must stay valid together.
    ASSERT_EQ(img_load_cached("!@kx250f-alt1.png", &alt, &w, &h), 1);
    float a[3], b[3];
    mean(base, w, bike_skin::kShroud, a);
    mean(alt, w, bike_skin::kShroud, b);
    // Compares green, the channel that dominates this bike's shrouds in the cases above.
    EXPECT_GT(std::abs(a[1] - b[1]), 40);
    mean(base, w, bike_skin::kEngine, a);
    mean(alt, w, bike_skin::kEngine, b);
    EXPECT_NEAR(a[0], b[0], 1);

    // The menus' lists find the variants.
    DynArray paths{}, labels{};
    tex_list_variants(&paths, &labels, "crf250-");
    ASSERT_EQ(labels.count, 3);
    EXPECT_STREQ(vorn_array_items<const char*>(&paths)[1], "@crf250-alt1.png");
    // The arrays are reused without clearing: a count of 4, not 3 + 4 = 7, shows that each call
    // replaces the earlier list.
    tex_list_variants(&paths, &labels, "rider_head-");
    EXPECT_EQ(labels.count, 4);
    vorn_array_free(&paths);
    vorn_array_free(&labels);
}

}  // namespace
