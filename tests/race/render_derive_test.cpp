/*
 * Checks how the settings table is turned into render options, first from the settings alone and
 * then together with two flags passed in for the GL side. Each table of overrides goes through
 * use(), which puts the defaults back first, so nothing carries over from one case to the next.
 * The expected numbers pin down rounding, clamping and the choice of terrain method.
 */
#include "race/app_hooks.h"
#include "race/render_derive.h"
#include "world/track.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Derive : ::testing::Test {
    void SetUp() override { app_hooks_reset(); }
    void TearDown() override { app_hooks_reset(); }
    // Settings from a table; keys not in it keep their built-in values.
    void use(const std::map<std::string, double>& values) {
        settings_reset_defaults();
        for (const auto& [key, v] : values) {
            // A fatal assertion only leaves use() itself, so a misspelt key is reported before a
            // null setting could be written to.
            ASSERT_NE(setting_find(key.c_str()), nullptr) << key;
            setting_set_number(setting_find(key.c_str()), v);
        }
    }
};

TEST_F(Derive, BuiltInSettingsGiveTheDefaults) {
    RenderOptions r;
    render_options_from_settings(&r);
    EXPECT_EQ(r.window_width, 640);
    EXPECT_EQ(r.window_height, 480);
    EXPECT_EQ(r.roost_frequency, 1000);
    EXPECT_EQ(r.texture_detail_level, 1);
    EXPECT_EQ(r.ground_texture_detail_level, 1);
    EXPECT_EQ(r.ground_page_size, 64);
    EXPECT_EQ(r.ground_mipmaps, 1);
    EXPECT_EQ(r.texture_compression, 0);
    EXPECT_EQ(r.reflections, 1);
    EXPECT_FLOAT_EQ(r.terrain_detail, float(0.125 / 70));
    EXPECT_FLOAT_EQ(r.lod_bias, 0);
    EXPECT_FLOAT_EQ(r.lod_scale, 1);
}

TEST_F(Derive, ConversionsTruncateAndClamp) {
    // Detail levels count down from 10 and drop the fraction: 7.9 gives 10 - 7.9 = 2.1, so 2. The
    // page is 32 doubled ground_texture_dim times, so 5 gives 1024. Terrain detail is 0.125 over
    // ground_detail, with 0 treated as 1. The scale fits 8 x (1 - model_detail / 100) cubed: 20
    // gives 8 x 0.512 = 4.096.
    struct Case {
        std::map<std::string, double> settings;
        int tex, ground_tex, page;
        float detail, bias, scale;
    } cases[] = {
        {{{"model_detail", 0}, {"model_texture_detail", 10}, {"ground_texture_detail", 0.5}},
         0, 9, 64, float(0.125 / 70), 50, 8},
        {{{"model_detail", 100}, {"model_texture_detail", 0}, {"ground_texture_dim", 5}, {"ground_detail", 0}},
         10, 1, 1024, 0.125f, 0, 0},
        {{{"model_detail", 20}, {"model_texture_detail", 7.9}, {"ground_texture_dim", 0}, {"ground_detail", 100}},
         2, 1, 32, 0.00125f, 25, 4.096f},
    };
    for (const Case& c : cases) {
        use(c.settings);
        RenderOptions r;
        render_options_from_settings(&r);
        EXPECT_EQ(r.texture_detail_level, c.tex);
        EXPECT_EQ(r.ground_texture_detail_level, c.ground_tex);
        EXPECT_EQ(r.ground_page_size, c.page);
        EXPECT_FLOAT_EQ(r.terrain_detail, c.detail);
        EXPECT_FLOAT_EQ(r.lod_bias, c.bias);
        EXPECT_FLOAT_EQ(r.lod_scale, c.scale);
    }
}

TEST_F(Derive, TheRenderTextureSettingChoosesTheTerrainMethod) {
    const int methods[] = {1, 2, 3, 2, 3, 1, 1};  // the five settings, then two out of range
    // For i = 5 and 6 the argument is -50 and -10, and both fall back to method 1.
    for (int i = 0; i < 7; i++) EXPECT_EQ(render_texture_method(i < 5 ? i : i * 40 - 250), methods[i]) << i;
    use({{"render_texture", 2}});
    RenderOptions r;
    render_options_from_settings(&r);
    // The method lands in a global, not in the options struct passed in.
    EXPECT_EQ(g_track_texture_method, 3);
}

TEST_F(Derive, ShadersNeedTheSettingFramebuffersAndABuild) {
    RenderOptions r;
    render_options_from_gl(&r, 1, 1);
    EXPECT_EQ(r.shaders_in_use, 1);
    EXPECT_EQ(r.shader_ground_pages, 0);  // "Software" terrain
    use({{"render_texture", 4}});
    render_options_from_gl(&r, 1, 1);
    EXPECT_EQ(r.shader_ground_pages, 1);
    render_options_from_gl(&r, 0, 1);
    EXPECT_EQ(r.shaders_in_use, 0);
    EXPECT_EQ(r.shader_ground_pages, 0);
    // This also returns render_texture to its default, so use_shader is the only setting that
    // differs from the first call above.
    use({{"use_shader", 0}});
    render_options_from_gl(&r, 1, 1);
    EXPECT_EQ(r.shaders_in_use, 0);
}

}  // namespace
