// The scene drawn in a real window under the virtual display, checked by
// probing pixels: the sky faces where the camera looks, the plain-shading
// clear, billboards that must leave the background alone, lens flares over
// bright sky and hidden behind what covers them, fog over far ground, and the
// default track with its billboards, start flagger and roost.
#include "bike/roost.h"
#include "engine/gl_setup.h"
#include "engine/model_draw.h"
#include "engine/race_state.h"
#include "engine/render_counters.h"
#include "engine/render_options.h"
#include "engine/texture.h"
#include "race/camera.h"
#include "race/scene.h"
#include "race/view_state.h"
#include "race/views.h"
#include "world/lighting.h"
#include "world/projection.h"
#include "world/terrain_draw.h"
#include "world/terrain_gpu.h"
#include "world/terrain_pages.h"
#include "world/track.h"
#include "world/track_objects.h"

#include "race_gl_fixture.h"
#include "support/gl_frame.h"
#include "view_projection.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

struct SceneWindow : RaceGlFrameTest {
    void SetUp() override {
        RaceGlFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_lighting = lighting_defaults();
        track_lighting_free();
        vorn_array_init(&g_flares, int32_t(sizeof(Flare)));
        track_objects_init();
    }
    void TearDown() override {
        if (window) {
            if (g_race.track_folder) track_free();
            std::free(g_race.track_folder);
            g_race.track_folder = nullptr;
            track_objects_free();
            track_lighting_free();
            for (uint32_t& s : g_race.sky_textures) s = 0;
            g_race.fog_density = 0;
            view_state_reset();
        }
        RaceGlFrameTest::TearDown();
    }

    // A one-colour texture.
    static uint32_t solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
        return tex_upload_single(px.data(), 4, 4, 4);
    }
    static void sky(uint32_t texture) {
        for (uint32_t& s : g_race.sky_textures) s = texture;
    }
    std::vector<uint8_t> draw(const float eye[3], float pitch, float yaw, const std::string& name) {
        float m[9];
        cam_matrix_from_angles(m, pitch, yaw);
        return draw(eye, m, name);
    }
    std::vector<uint8_t> draw(const float eye[3], const float m[9], const std::string& name) {
        scene_render_world(eye, m, 90, kRiderSlots);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return read_frame(name);
    }
    bool near(const uint8_t* px, int r, int g, int b, int tolerance = 3) const {
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
    }
    Flare& add_flare(float x, float y, float z, bool direction, uint32_t texture) {
        Flare f{};
        f.position[0] = x, f.position[1] = y, f.position[2] = z;
        f.is_direction = direction;
        f.element_count = 1;
        f.placement[0][1] = 1;  // on the source
        f.half_size[0] = 0.2f;
        f.colour[0][2] = 1;     // adds blue
        f.texture[0] = texture;
        vorn_array_append(&g_flares, &f);
        return *static_cast<Flare*>(vorn_array_at(&g_flares, g_flares.count - 1));
    }
    bool load_rabbithill() {
        std::free(g_race.track_folder);
        g_race.track_folder = strdup("rabbithill");
        track_objects_free();
        track_lighting_free();
        return track_load() == 1;
    }
};

const float kOrigin[3] = {0, 0, 0};

TEST_F(SceneWindow, SkyFacesShowWhereTheCameraLooks) {
    const uint8_t colours[5][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};
    for (int f = 0; f < 5; f++) g_race.sky_textures[f] = solid(colours[f][0], colours[f][1], colours[f][2]);
    struct Look {
        const char* face;
        float pitch, yaw;
        int expect;
    };
    const Look looks[] = {{"north", 0, kPi, 0}, {"east", 0, kPi / 2, 1}, {"south", 0, 0, 2},
                          {"west", 0, -kPi / 2, 3}, {"up", kPi / 2, kPi, 4}};
    for (const Look& l : looks) {
        const std::vector<uint8_t> px = draw(kOrigin, l.pitch, l.yaw, std::string("sky-") + l.face);
        const uint8_t* c = colours[l.expect];
        EXPECT_TRUE(near(at(px, width / 2, height / 2), c[0], c[1], c[2])) << l.face;
    }
    // Looking up at 45 degrees to the north: the up face above, the north face below.
    const std::vector<uint8_t> px = draw(kOrigin, kPi / 4, kPi, "sky-up-north");
    EXPECT_TRUE(near(at(px, width / 2, height - 2), colours[4][0], colours[4][1], colours[4][2]));
    EXPECT_TRUE(near(at(px, width / 2, 2), colours[0][0], colours[0][1], colours[0][2]));

    // With plain shading there is no sky box: the frame is cleared.
    g_render.plain_shading = 1;
    glClearColor(0.1f, 0.2f, 0.3f, 0);
    const std::vector<uint8_t> plain = draw(kOrigin, 0, kPi, "sky-plain");
    EXPECT_TRUE(near(at(plain, width / 2, height / 2), 26, 51, 77, 2));
}

TEST_F(SceneWindow, BillboardsThatShowNothingLeaveTheBackground) {
    sky(solid(128, 128, 128));
    const uint32_t red = solid(220, 30, 30), clear = solid(220, 30, 30, 0);
    struct Case {
        const char* what;
        uint32_t texture;
        uint8_t tint_alpha;
        float z;  // in front of the eye looking north: negative
        int drawn;
    };
    const Case cases[] = {
        {"opaque", red, 255, -20, 1},          {"tint alpha 0", red, 0, -20, 0},
        {"texture alpha 0", clear, 255, -20, 1}, {"no texture", 0, 255, -20, 0},
        {"behind the eye", red, 255, 20, 0},
    };
    for (const Case& c : cases) {
        track_objects_free();
        track_objects_init();
        Billboard* b = track_billboard(track_billboard_add(0, -1.5f, c.z, 3, 1, nullptr));
        b->texture = c.texture;
        b->tint[3] = c.tint_alpha;
        const std::vector<uint8_t> px = draw(kOrigin, 0, kPi, std::string("billboard-") + c.what);
        EXPECT_EQ(g_scene_stats.billboards, c.drawn) << c.what;
        const bool shows = c.texture == red && c.tint_alpha == 255 && c.z < 0;
        if (shows)
            EXPECT_TRUE(near(at(px, width / 2, height / 2), 220, 30, 30)) << c.what;
        else
            EXPECT_TRUE(near(at(px, width / 2, height / 2), 128, 128, 128)) << c.what;
    }
}

TEST_F(SceneWindow, FlareShowsOverBrightSkyAndHidesBehindWhatCoversIt) {
    sky(solid(230, 230, 230));
    const uint32_t white = solid(255, 255, 255);
    Flare* f = &add_flare(0, 0, -1, true, white);  // the sun straight ahead
    std::vector<uint8_t> px = draw(kOrigin, 0, kPi, "flare-shows");
    f = static_cast<Flare*>(vorn_array_at(&g_flares, 0));
    EXPECT_FLOAT_EQ(f->intensity, 1);
    EXPECT_TRUE(near(at(px, width / 2, height / 2), 230, 230, 255)) << "the flare adds its blue";

    // A dark quad before it: the pixel is not sky, no flare.
    Billboard* b = track_billboard(track_billboard_add(0, -1.5f, -20, 3, 1, nullptr));
    b->texture = solid(60, 60, 60);
    px = draw(kOrigin, 0, kPi, "flare-hidden");
    EXPECT_EQ(f->intensity, 0);
    EXPECT_TRUE(near(at(px, width / 2, height / 2), 60, 60, 60));

    // A bright quad near the eye that writes its depth: sky-coloured, but too near.
    b->tint[3] = 0;
    draw(kOrigin, 0, kPi, "flare-depth");
    ASSERT_GT(f->intensity, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -2);
    glVertex3f(1, -1, -2);
    glVertex3f(1, 1, -2);
    glVertex3f(-1, 1, -2);
    glEnd();
    float m[9];
    cam_matrix_from_angles(m, 0, kPi);
    scene_draw_flares(kOrigin, m);
    EXPECT_EQ(f->intensity, 0);
    // A point source is hidden by what lies nearer than itself only.
    f->is_direction = 0;
    f->position[2] = -1.5f;
    scene_draw_flares(kOrigin, m);
    EXPECT_GT(f->intensity, 0);
}

TEST_F(SceneWindow, FlareFadesAtTheViewsEdgeAndIsSkippedOffTheWindow) {
    sky(solid(230, 230, 230));
    // 320 x 240 at 90 degrees: hx = 1, hy = 0.75, the fade over 0.75 / 32.
    const float m = 0.75f / 32;
    add_flare(1 - m / 2, 0, -1, true, solid(255, 255, 255));
    draw(kOrigin, 0, kPi, "flare-edge");
    Flare* f = static_cast<Flare*>(vorn_array_at(&g_flares, 0));
    EXPECT_NEAR(f->intensity, 0.5f, 0.02f);
    // Exactly on the edge (the view looking exactly north) its pixel would be
    // column 320, outside the window.
    f->position[0] = 1;
    const float north[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    draw(kOrigin, north, "flare-off");
    EXPECT_EQ(f->intensity, 0);
    EXPECT_FLOAT_EQ(f->screen[0], 1);
}

TEST_F(SceneWindow, RobotsStoredLinesShowAtDebugLevelTwo) {
    sky(solid(100, 100, 100));
    // One line of the first lap's first group, across the view 10 ft ahead.
    LinePoint points[2] = {{-5, 0, -10, 30, 0}, {5, 0, -10, 30, 0}};
    LineSlot slots[kLineSlotsPerSegment] = {};
    slots[3].points = points;
    slots[3].count = 2;
    g_race.line_store = slots;
    g_race.first_lap_segments = 1;
    const std::vector<uint8_t> plain = draw(kOrigin, 0, kPi, "lines-off");
    EXPECT_TRUE(near(at(plain, width / 2, height / 2), 100, 100, 100));
    g_render.debug_level = 2;
    const std::vector<uint8_t> lines = draw(kOrigin, 0, kPi, "lines-on");
    int brighter = 0;
    for (int y = height / 2 - 2; y <= height / 2 + 2; y++) brighter += at(lines, width / 2, y)[0] > 200;
    EXPECT_GE(brighter, 1) << "white at alpha 0.9 10 ft away, over the grey";
    g_race.line_store = nullptr;
    g_race.first_lap_segments = 0;
}

// With no track the title view covers whatever the frame held with the title
// picture (black without one); a headless window draws nothing.
TEST_F(SceneWindow, TitleViewCoversTheFrameWithTheTitlePicture) {
    scene_set_projection(float(width), float(height), 90);
    const uint32_t saved_title = g_track_title_texture;
    struct Case {
        const char* what;
        uint32_t title;
        bool draw_scene;
        int r, g, b;
    };
    const Case cases[] = {
        {"title", solid(200, 40, 40), true, 200, 40, 40},
        {"no-title", 0, true, 0, 0, 0},
        {"headless", solid(200, 40, 40), false, 26, 204, 26},
    };
    for (const Case& c : cases) {
        glClearColor(0.1f, 0.8f, 0.1f, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g_track_title_texture = c.title;
        view_draw(kViewTitle, true, c.draw_scene);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        const std::vector<uint8_t> px = read_frame(std::string("title-view-") + c.what);
        // The middle and the top corners (the build label sits bottom right).
        const int probes[3][2] = {{width / 2, height / 2}, {1, height - 2}, {width - 2, height - 2}};
        for (const auto& p : probes)
            EXPECT_TRUE(near(at(px, p[0], p[1]), c.r, c.g, c.b, 2)) << c.what << " at " << p[0] << "," << p[1];
    }
    g_track_title_texture = saved_title;
}

// The default track seen from behind its starting grid.
struct DefaultTrack : SceneWindow {
    float eye[3] = {}, m[9] = {};
    void SetUp() override {
        SceneWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(load_rabbithill());
        view_start_camera(eye, m);
        const float forward[3] = {-m[2], -m[5], -m[8]};
        terrain_set_view(g_race.terrain, eye, forward);
        for (int i = 0; i < 200; i++) terrain_update_pages(g_race.terrain);
    }
    std::vector<uint8_t> draw_start(const std::string& name) {
        scene_render_world(eye, m, 90, kRiderSlots);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return read_frame(name);
    }
    // Where a world point falls in the window (GL rows), from the view.
    bool project(const float p[3], float* x, float* y) const { return view_project(eye, m, p, width, height, x, y); }
};

TEST_F(DefaultTrack, SkyAboveGroundBelowAndTheStartFlaggerInFront) {
    const std::vector<uint8_t> with = draw_start("rabbithill-start");
    // Sky at the top: blue above red; textured ground at the bottom.
    const uint8_t* top = at(with, width / 2, height - 3);
    EXPECT_GT(top[2], top[0] + 20);
    EXPECT_GT(g_scene_stats.billboards, 10) << "trees, banners and the flaggers";
    EXPECT_LT(g_scene_stats.billboard_binds, g_scene_stats.billboards) << "grouped by texture";

    // Without the start flagger only its quad changes, and it does change.
    Billboard* flagger = track_billboard(g_objects.start_flagger.billboard);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    float r[3] = {m[8], 0, -m[2]};
    const float len = std::hypot(r[0], r[2]);
    for (float side : {-1.0f, 1.0f})
        for (float up : {0.0f, 1.0f}) {
            const float half = side * flagger->aspect * flagger->height / 2;
            const float p[3] = {flagger->x + r[0] / len * half, flagger->y + up * flagger->height,
                                flagger->z + r[2] / len * half};
            float sx, sy;
            ASSERT_TRUE(project(p, &sx, &sy));
            x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
        }
    flagger->tint[3] = 0;
    const std::vector<uint8_t> without = draw_start("rabbithill-start-no-flagger");
    int changed = 0, outside = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t *a = at(with, x, y), *b = at(without, x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 6) continue;
            changed++;
            outside += x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1;
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(outside, 0);
}

// The overlay's render statistics are what the renderers drew in the frame:
// the terrain's fans, the statues' and bikes' triangles, the billboards and
// the texture binds of both billboards and statues.
TEST_F(DefaultTrack, EveryRendererCountsWhatItDrewIntoTheRenderCounters) {
    g_render_counters = RenderCounters();
    const int switches_before = g_gl_caps.switches;
    draw_start("rabbithill-counted");
    const RenderCounters c = g_render_counters;
    EXPECT_GT(c.ground_polygons, 100);
    EXPECT_EQ(c.ground_polygons, g_race.terrain->rim_vertices);
    EXPECT_GT(c.model_polygons, 100) << "the trackside statues";
    EXPECT_EQ(c.model_polygons, g_model_stats.triangles);
    EXPECT_EQ(c.billboards, g_scene_stats.billboards);
    EXPECT_GT(c.texture_changes, g_scene_stats.billboard_binds) << "the statues bind theirs too";
    EXPECT_EQ(c.shader_changes, g_gl_caps.switches - switches_before);

    // Nothing carries over: the next frame from zero counts the same again.
    g_render_counters = RenderCounters();
    draw_start("rabbithill-counted-again");
    EXPECT_EQ(g_render_counters.ground_polygons, c.ground_polygons);
    EXPECT_EQ(g_render_counters.model_polygons, c.model_polygons);
    EXPECT_EQ(g_render_counters.texture_changes, c.texture_changes);
}

TEST_F(DefaultTrack, FogTurnsFarGroundTowardsTheFogColour) {
    g_race.fog_density = 0;
    const std::vector<uint8_t> clear = draw_start("rabbithill-no-fog");
    std::vector<float> depth(size_t(width) * size_t(height));
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    g_race.fog_density = 0.006f;
    g_race.fog_colour[0] = 1, g_race.fog_colour[1] = 0.5f, g_race.fog_colour[2] = 1;
    const std::vector<uint8_t> foggy = draw_start("rabbithill-fog");
    // The farthest and the nearest ground pixel of the frame.
    int far = -1, close = -1;
    for (int i = 0; i < width * height; i++) {
        if (depth[size_t(i)] >= 1) continue;  // sky
        if (far < 0 || depth[size_t(i)] > depth[size_t(far)]) far = i;
        if (close < 0 || depth[size_t(i)] < depth[size_t(close)]) close = i;
    }
    ASSERT_GE(far, 0);
    auto towards_fog = [&](int i) {
        const uint8_t *a = &clear[size_t(i) * 3], *b = &foggy[size_t(i) * 3];
        const int fog[3] = {255, 128, 255};
        int before = 0, after = 0;
        for (int c = 0; c < 3; c++) before += std::abs(a[c] - fog[c]), after += std::abs(b[c] - fog[c]);
        return before - after;
    };
    EXPECT_GT(towards_fog(far), 100) << "far ground is fogged";
    EXPECT_LT(towards_fog(close), 30) << "near ground hardly";
}

TEST_F(DefaultTrack, SunFlareShowsWhenLookingAtTheSun) {
    ASSERT_EQ(g_flares.count, 1);
    const float* s = g_lighting.sun_vector;
    cam_matrix_from_angles(m, std::asin(s[1]), std::atan2(s[0], s[2]));
    const std::vector<uint8_t> px = draw_start("rabbithill-sun");
    const Flare* f = static_cast<const Flare*>(vorn_array_at(&g_flares, 0));
    EXPECT_GT(f->intensity, 0.9f) << "the painted sun lies where the light comes from";
    const uint8_t* c = at(px, width / 2, height / 2);
    EXPECT_GT(std::min({c[0], c[1], c[2]}), 223);
    // Turned away from it, no flare.
    cam_matrix_from_angles(m, 0.2f, std::atan2(s[0], s[2]) + kPi);
    draw_start("rabbithill-away");
    EXPECT_EQ(f->intensity, 0);
}

TEST_F(DefaultTrack, RoostShowsOnTheParticleSprites) {
    const RoostType* dirt = nullptr;
    for (int32_t i = 0; i < g_race.terrain->tiles.count && !dirt; i++)
        if (g_race.terrain->tiles.types[i].roost[0].mode != 0) dirt = &g_race.terrain->tiles.types[i].roost[0];
    ASSERT_NE(dirt, nullptr) << "the default ground throws dirt";
    roost_pool_reset();
    const std::vector<uint8_t> clean = draw_start("rabbithill-no-roost");
    // A cloud of dirt 12 ft ahead against the sky, hanging still.
    const float ahead[3] = {-m[2], -m[5], -m[8]}, right[3] = {m[0], m[3], m[6]};
    for (int i = 0; i < 40; i++) {
        const float across = float(i % 8 - 4) * 0.6f;
        const Vec3f p = {eye[0] + ahead[0] * 12 + right[0] * across, eye[1] + 0.5f + float(i / 8) * 0.6f,
                         eye[2] + ahead[2] * 12 + right[2] * across};
        ASSERT_EQ(roost_spawn(p, Vec3f{0, 0, 0}, dirt), 1);
    }
    const std::vector<uint8_t> dusty = draw_start("rabbithill-roost");
    int changed = 0;
    for (int y = height / 4; y < height * 3 / 4; y++)
        for (int x = width / 4; x < width * 3 / 4; x++) {
            const uint8_t *a = at(clean, x, y), *b = at(dusty, x, y);
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12;
        }
    EXPECT_GT(changed, 400) << "the particles show in the middle of the view";
    roost_pool_reset();
    const std::vector<uint8_t> gone = draw_start("rabbithill-roost-reset");
    EXPECT_TRUE(gone == clean) << "a reset hides every sprite";
}

}  // namespace
