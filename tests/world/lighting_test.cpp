/*
 * Feeds short lighting texts to track_lighting_read and checks what it leaves in the shared
 * globals g_lighting, g_race and g_flares. A test passes its text through read_lighting and then
 * inspects those globals directly. Every read starts again from the defaults, so one test can read
 * several texts in a row without values carrying over.
 */
#include "world_fixture.h"

#include <cmath>

namespace {

using LightingTest = WorldFixture;

void read_lighting(const std::string& text) {
    read_text(text, [](const ScanSource& src) { track_lighting_read(&src); });
}

TEST_F(LightingTest, PlanesAreClampedIntoTheirRanges) {
    struct Case {
        const char* text;
        // Both planes are checked after each read, also when the text sets just one. Far may not
        // drop below near: far_plane 0.1 is raised to the default near of 0.25, and in the last
        // row both end at 2^-10.
        float near_plane, far_plane;
    } cases[] = {
        {"near_plane 0\n", 0x1p-10f, 5000},
        {"near_plane 3\n", 0.875f, 5000},
        {"far_plane 0.1\n", 0.25f, 0.25f},
        {"far_plane 3000000\n", 0.25f, 1048576},
        {"near_plane -5\nfar_plane -5\n", 0x1p-10f, 0x1p-10f},
    };
    for (const Case& c : cases) {
        read_lighting(c.text);
        // Exact comparison works because the bounds are exact binary fractions or integers.
        EXPECT_EQ(g_lighting.near_plane, c.near_plane) << c.text;
        EXPECT_EQ(g_lighting.far_plane, c.far_plane) << c.text;
    }
}

TEST_F(LightingTest, UnknownKeywordStopsTheReadButDefaultsStillApply) {
    // The CRLF ending, the indented keyword and the blank line must not stop the read.
    read_lighting(
        "sun_vector [ 0 2 0 ]\r\n"
        "  ambient [ 0.1 0.2 0.3 ]\n"
        "\n"
        "# a comment is an unknown word\n"
        "fog [ 1 0 0 ] 0.5\n");
    EXPECT_FLOAT_EQ(g_lighting.sun_vector[1], 1.0f);  // normalised
    EXPECT_FLOAT_EQ(g_lighting.ambient[2], 0.3f);
    EXPECT_EQ(g_race.fog_density, 0.0f);  // after the unknown word
    EXPECT_TRUE(shown("Error reading lighting: Unknown identifier '#'"));
    // Every sky face still gets its default texture.
    for (uint32_t tex : g_race.sky_textures) EXPECT_NE(tex, 0u);
    EXPECT_NE(g_race.sky_env_texture, 0u);
}

TEST_F(LightingTest, SkyFacesByName) {
    read_lighting("sky_e @east.ppm\nsky_u @up.ppm\nsky_env @env.ppm\n");
    // The fake textures are numbered by name length: 1000 + strlen.
    EXPECT_EQ(g_race.sky_textures[0], 1000u + 10);  // "@sky-n.ppm"
    // "@east.ppm" has 9 characters and "@up.ppm" has 7, so the differing lengths show which file
    // went into which slot.
    EXPECT_EQ(g_race.sky_textures[1], 1000u + 9);
    EXPECT_EQ(g_race.sky_textures[4], 1000u + 7);
    EXPECT_EQ(g_race.sky_env_texture, 1000u + 8);
}

TEST_F(LightingTest, FlaresCollectTheirElements) {
    std::string text;
    // Elements come before the flare line that collects them: these ten go to flare_vector, the
    // next two to flare_point. "@dropped.png" has no flare line after it, so the count stays 2.
    for (int i = 0; i < 10; i++) text += "flare_element [ 0.5 1 ] [ 1 0.5 0.25 ] 2 @flare.png\n";
    text += "flare_vector [ 1 1 0 ]\n";
    text += "flare_element [ 0 0 ] [ 1 1 1 ] 1 @a.png\nflare_element [ 0 0 ] [ 1 1 1 ] 1 @b.png\n";
    text += "flare_point [ 10 20 30 ]\n";
    text += "flare_element [ 0 0 ] [ 1 1 1 ] 1 @dropped.png\n";
    text += "flare_element bad\n";
    read_lighting(text);
    ASSERT_EQ(g_flares.count, 2);
    const Flare* f = vorn_array_items<Flare>(&g_flares);
    EXPECT_EQ(f[0].element_count, 8);  // a ninth is ignored
    EXPECT_EQ(f[0].is_direction, 1);
    EXPECT_FLOAT_EQ(f[0].colour[3][2], 0.25f);
    EXPECT_EQ(f[1].element_count, 2);
    EXPECT_EQ(f[1].is_direction, 0);
    EXPECT_FLOAT_EQ(f[1].position[2], 30.0f);
    track_lighting_free();
}

TEST_F(LightingTest, DynamicLightingAndFogAndMissingFile) {
    read_lighting("dynamic_lighting 2\nfog [ 0.5 0.6 0.7 ] 0.01\n");
    EXPECT_EQ(g_lighting.dynamic_lighting, 1);
    EXPECT_FLOAT_EQ(g_race.fog_colour[2], 0.7f);
    EXPECT_FLOAT_EQ(g_race.fog_density, 0.01f);
    // 1e999 overflows to infinity. The fog line has no density, which must give 0 and not the 0.01
    // of the read before.
    read_lighting("dynamic_lighting -1\nsun_vector [ 1e999 0 0 ]\nfog [ 1 1 1 ]\n");
    EXPECT_EQ(g_lighting.dynamic_lighting, 0);
    EXPECT_FLOAT_EQ(g_lighting.sun_vector[0], 1.0f / std::sqrt(3.0f));  // the infinite vector is refused
    EXPECT_EQ(g_race.fog_density, 0.0f);
    // No file: the defaults, with a unit sun vector, and no sky, flares or fog.
    read_lighting("flare_point [ 1 2 3 ]\n");
    // The read above stored a flare, so the zero count below shows that a null source also clears
    // old state.
    track_lighting_read(nullptr);
    EXPECT_FLOAT_EQ(g_lighting.sun_vector[0], 1.0f / std::sqrt(3.0f));
    EXPECT_EQ(g_lighting.far_plane, 5000.0f);
    for (uint32_t tex : g_race.sky_textures) EXPECT_EQ(tex, 0u);
    EXPECT_EQ(g_race.sky_env_texture, 0u);
    EXPECT_EQ(g_flares.count, 0);
    EXPECT_EQ(g_race.fog_density, 0.0f);
    track_lighting_free();
}

}  // namespace
