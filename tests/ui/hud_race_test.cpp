// The HUD drawn for real over a flat ground: the rev counter's needle, the
// lean indicator, the minimap's riders and the start caption, probed on the
// read-back frame.
#include "bike/bike.h"
#include "bike/phys_world.h"
#include "engine/race_state.h"
#include "engine/settings.h"
#include "race/app_hooks.h"
#include "race/net_client.h"
#include "race/race_world.h"
#include "race/standings.h"
#include "race/startup_gl.h"
#include "ui/hud_info.h"
#include "ui/hud_race.h"
#include "bike/rider_progress.h"
#include "platform/vorn_array.h"
#include "world/timing_gates.h"
#include "world/projection.h"
#include "world/terrain.h"

#include "support/gl_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct HudRace : GlGameFrameTest {
    PhysWorld* world = nullptr;
    TerrainRecord terrain{};
    Bike* bikes[2] = {};
    char name[16] = "Rabbit Hill";

    HudRace() { width = 800, height = 600; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        app_hooks_reset();
        scene_set_projection(float(width), float(height), 90.0f);
        g_startup_textures.tach = tex_load("!@tach.png");
        g_startup_textures.shifter = tex_load("!@shifter.png");
        g_startup_textures.pitboard = tex_load("!@pitboard.png");
        g_race.map_texture = tex_load("!@rabbithill/map.png");
        ASSERT_NE(g_race.map_texture, 0u);
        ASSERT_EQ(terrain_create(&terrain, 6, 2.0f), 1);  // flat, 256 ft a side
        g_race.terrain = &terrain;
        g_race.track_name = name;
        g_race.tick = 1000;
        g_race.laps = 5;
        world = phys_world_create();
        for (int s = 0; s < 2; s++) {
            bikes[s] = bike_create(world, "crf450(2013)", s, s ? "12" : "7", nullptr, nullptr, nullptr, nullptr);
            g_race.bikes[s] = bikes[s];
        }
        place(0, 64, 64, 0);
        place(1, 192, 192, 0);
        race_update_standings();
        clear();
    }
    void TearDown() override {
        for (int s = 0; s < 2; s++) {
            if (bikes[s]) bike_free(bikes[s]);
            g_race.bikes[s] = nullptr;
        }
        if (world) phys_world_destroy(world), phys_close();
        race_standings_clear();
        if (g_race.terrain) terrain_free(&terrain);
        g_race.terrain = nullptr;
        g_race.track_name = nullptr;
        g_race.map_texture = 0;
        g_startup_textures = StartupTextures();
        g_race.tick = 0;
        app_hooks_reset();
        GlGameFrameTest::TearDown();
    }
    void clear() {
        glClearColor(0.3f, 0.3f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The frame body at (x, z) on the ground, rolled by `roll` radians about its forward axis.
    void place(int s, float x, float z, float roll) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 0, 1, roll);
        dBodySetPosition(bikes[s]->bodies[kBodyFrame], x, 2, z);
        dBodySetRotation(bikes[s]->bodies[kBodyFrame], r);
    }
    // The pixel of view point (x, y) in units of H.
    const uint8_t* view_px(const std::vector<uint8_t>& px, float x, float y) {
        const float W = g_race.frustum_hx, H = g_race.frustum_hy;
        int cx = int((x * H / W * 0.5f + 0.5f) * float(width)), cy = int((y * 0.5f + 0.5f) * float(height));
        return at(px, std::clamp(cx, 0, width - 1), std::clamp(cy, 0, height - 1));
    }
    static bool red(const uint8_t* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }
};

TEST_F(HudRace, TheNeedleTurnsThreeQuartersOfACircleOverSixteenThousandRpm) {
    const float W = g_race.frustum_hx / g_race.frustum_hy, s = 0.23340251273656992f;
    struct Case {
        float rpm;
        float degrees;  // clockwise from up
    } cases[] = {{8000, 0}, {0, -135}, {16000, 135}, {12000, 67.5f}};
    for (const Case& c : cases) {
        clear();
        bikes[0]->engine_speed = c.rpm * 2 * 3.14159265f / 60;
        hud_draw_race_slot(0);
        std::vector<uint8_t> px = read_frame("hud_needle_" + std::to_string(int(c.rpm)));
        float a = c.degrees * 3.14159265f / 180;
        // Along the needle 0.55 dial units out: red; the opposite way: not.
        EXPECT_TRUE(red(view_px(px, W - s + s * 0.55f * std::sin(a), -1 + s + s * 0.55f * std::cos(a)))) << c.rpm;
        EXPECT_FALSE(red(view_px(px, W - s - s * 0.55f * std::sin(a), -1 + s - s * 0.55f * std::cos(a)))) << c.rpm;
    }
}

TEST_F(HudRace, TheMinimapShowsTheLeaderInGreenAndTheViewedRiderAsARedArrow) {
    hud_draw_race_slot(1);
    std::vector<uint8_t> px = read_frame("hud_minimap");
    const float W = g_race.frustum_hx / g_race.frustum_hy, side = 0.46680502547313985f;
    // Map units: x to the right, z downwards from the top right square's corner.
    auto map_px = [&](float u, float v) { return view_px(px, W - side + side * u, 1 - side * v); };
    const uint8_t* leader = map_px(0.25f, 0.25f);
    EXPECT_GT(leader[1], 200);
    EXPECT_LT(leader[0], 40);
    EXPECT_TRUE(red(map_px(0.75f, 0.75f))) << "the viewed rider's arrow";
    // Elsewhere the map's ground: neither green marker nor arrow.
    const uint8_t* ground = map_px(0.5f, 0.1f);
    EXPECT_FALSE(red(ground));
    EXPECT_FALSE(ground[1] > 200 && ground[0] < 40);
}

TEST_F(HudRace, OnlineTheViewedRidersNameShowsUnlessItIsTheLocalOne) {
    // White pixels in the bottom centre, two to three lines of 30 above the bottom (GL rows from the bottom).
    auto name_pixels = [&](const std::string& frame, bool red_ones) {
        std::vector<uint8_t> px = read_frame(frame);
        const int line = height / 30;
        int n = 0;
        for (int y = 2 * line; y < 3 * line; y++)
            for (int x = width / 3; x < width * 2 / 3; x++) {
                const uint8_t* p = at(px, x, y);
                n += red_ones ? red(p) : p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    g_net.socket = 5;  // only looked at: the client counts as online
    g_net.own_slot = 0;
    g_net.slots = std::make_unique<NetSlot[]>(kRiderSlots);
    g_net.slots[0].kind = 1;
    g_net.slots[0].info.name = "Me";
    g_net.slots[1].kind = 5;
    g_net.slots[1].info.name = "\x1b[1;31mRival Rider";
    hud_draw_race_slot(1);
    EXPECT_GT(name_pixels("hud_online_name", false), 30) << "the other rider's name, in white";
    hud_draw_race_slot(1);
    EXPECT_EQ(name_pixels("hud_online_name", true), 0) << "its colour escape is gone";
    clear();
    hud_draw_race_slot(0);
    EXPECT_EQ(name_pixels("hud_online_own", false), 0) << "not the local rider's own";
    clear();
    g_net.socket = -1;
    hud_draw_race_slot(1);
    EXPECT_EQ(name_pixels("hud_offline", false), 0) << "offline no names";
    net_reset();
}

TEST_F(HudRace, TheLeanIndicatorTurnsRedBeyondThirtySixDegrees) {
    // The ring runs from the horizontal on the side the rider leans to, up by
    // the lean; probed at its middle angle near the outer edge.
    struct Case {
        float roll_degrees;
        bool red;
    } cases[] = {{20, false}, {40, true}, {-40, true}, {-30, false}};
    for (const Case& c : cases) {
        clear();
        place(0, 64, 64, c.roll_degrees * 3.14159265f / 180);
        hud_draw_race_slot(0);
        std::vector<uint8_t> px = read_frame("hud_lean_" + std::to_string(int(c.roll_degrees)));
        float lean = c.roll_degrees * 3.14159265f / 180;
        float mid = lean >= 0 ? lean / 2 - 3.14159265f / 2 : 3.14159265f / 2 + lean / 2;
        const uint8_t* p = view_px(px, 0.85f * std::sin(mid), 0.85f * std::cos(mid));
        EXPECT_EQ(p[0] > p[1] + 20, c.red) << c.roll_degrees;
        if (!c.red) {
            EXPECT_LT(p[0], view_px(px, 0, 0)[0] - 5) << "black, darkening the ground";
        }
        // The other side stays clear.
        const uint8_t* other = view_px(px, -0.85f * std::sin(mid), 0.85f * std::cos(mid));
        EXPECT_EQ(other[0], view_px(px, 0, 0)[0]) << c.roll_degrees;
    }
    // Switched off in the settings: no ring.
    ASSERT_EQ(setting_set_text(setting_find("lean_indicator"), "No"), 1);
    clear();
    hud_draw_race_slot(0);
    std::vector<uint8_t> px = read_frame("hud_lean_off");
    float mid = 3.14159265f * 5 / 12;  // inside the last case's ring (-30 degrees)
    EXPECT_EQ(view_px(px, 0.85f * std::sin(mid), 0.85f * std::cos(mid))[0], view_px(px, 0, 0)[0]);
}

TEST_F(HudRace, TheStartCaptionFadesAfterTwoSeconds) {
    auto lit_top = [&](const std::string& name) {
        std::vector<uint8_t> px = read_frame(name);
        int lit = 0;
        for (int y = height * 2 / 3; y < height * 4 / 5; y++)
            for (int x = width / 3; x < width * 2 / 3; x++) lit += at(px, x, y)[0] > 200;
        return lit;
    };
    g_race.tick = 0;
    hud_draw_race_slot(kRiderSlots);  // no bike viewed: map and caption only
    int full = lit_top("hud_caption");
    EXPECT_GT(full, 100);
    clear();
    g_race.tick = 320;  // 2.5 s: half faded
    hud_draw_race_slot(kRiderSlots);
    int half = lit_top("hud_caption_fading");
    EXPECT_LT(half, full);
    clear();
    g_race.tick = 384;
    hud_draw_race_slot(kRiderSlots);
    EXPECT_EQ(lit_top("hud_caption_gone"), 0);
}

TEST_F(HudRace, TheFinalResultsTableListsEveryRiderWithThePenaltiesInRed) {
    std::vector<Gate> gates(1);
    std::vector<int32_t> entries(10);
    g_race.gates = gates.data();
    g_race.gate_count = 1;
    g_race.lap_entries = entries.data();
    g_race.first_lap_count = 4, g_race.normal_lap_count = 6;
    g_race.laps = g_race.finish_lap = 3;
    g_race.tick = 20000;
    // "7" rides clean; "12" cuts the first lap and finishes first on the road.
    const int clean[16] = {1000, 2000, 3000, 4000, 4800, 5600, 6400, 7200, 8000, 8800, 9500, 10200, 10900, 11600, 12300, 13000};
    const int cut[16] = {1000, -1, -1, 1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500, 9500, 10500, 11500, 12200, 12900};
    for (int k = 0; k < 16; k++) race_set_gate_time(bikes[0], k, clean[k]), race_set_gate_time(bikes[1], k, cut[k]);
    bikes[0]->next_gate = bikes[1]->next_gate = 16;
    race_update_standings();
    ASSERT_EQ(g_results_final, 1);
    hud_draw_info_slot(1);
    std::vector<uint8_t> px = read_frame("hud_results");
    // The title's bar and rows at the top left; the penalty line in red below them.
    int bright = 0, reds = 0;
    for (int y = height * 3 / 4; y < height; y++)
        for (int x = 0; x < width / 2; x++) {
            const uint8_t* p = at(px, x, y);
            bright += p[0] > 200 && p[1] > 200;
            reds += p[0] > 150 && p[1] < 60;
        }
    EXPECT_GT(bright, 100);
    EXPECT_GT(reds, 20);
    race_standings_clear();
    g_results_final = 0;
    g_race.gates = nullptr, g_race.lap_entries = nullptr;
    g_race.gate_count = g_race.first_lap_count = g_race.normal_lap_count = 0;
}

}  // namespace
