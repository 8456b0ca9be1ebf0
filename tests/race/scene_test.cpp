// The scene renderer's arithmetic without GL: billboard depth keys, the radix
// sort against a stable sort, the texture grouping window, the ghost's fade,
// the flaggers' schedule and what they show, and depth made linear.
#include "bike/bike.h"
#include "engine/race_state.h"
#include "engine/rng.h"
#include "race/app_hooks.h"
#include "race/scene.h"
#include "race/scene_billboards.h"
#include "race/standings.h"
#include "world/lighting.h"
#include "world/terrain_query.h"
#include "world/timing_gates.h"
#include "world/track_objects.h"

#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(SceneBillboards, DepthKeyAlongTheViewAxisIsHeldToItsRange) {
    const float axis[3] = {0, 0, 1};
    struct Case {
        float z, extra;
        uint32_t key;
    };
    const Case cases[] = {
        {0, 0, 1u << 24},
        {1, 0, (1u << 24) + 1024},
        {-0.5f, 0, (1u << 24) - 512},
        {0.0004f, 0, 1u << 24},          // floor
        {-0.0004f, 0, (1u << 24) - 1},   // floor, not towards zero
        {2, 3, (1u << 24) + 5 * 1024},   // a sprite's extra height counts like distance
        {-20000, 0, 0},                  // far in front: no negative key
        {5e6f, 0, 0xffffffffu},          // far behind: no wrap
    };
    for (const Case& c : cases) {
        const float p[3] = {123, 45, c.z};
        EXPECT_EQ(scene_depth_key(axis, p, c.extra), c.key) << c.z;
    }
    const float nan_point[3] = {0, 0, std::nanf("")};
    EXPECT_EQ(scene_depth_key(axis, nan_point, 0), 0xffffffffu);
    // Along another axis only the projection counts.
    const float slanted[3] = {0.6f, 0, 0.8f}, p[3] = {10, 99, 5};
    EXPECT_EQ(scene_depth_key(slanted, p, 0), uint32_t(std::floor((6.0 + 4.0) * 1024 + 16777216)));
}

TEST(SceneBillboards, RadixSortEqualsAStableSort) {
    rng_seed(20);
    for (int n : {0, 1, 2, 3, 255, 2000, 5000}) {
        for (uint32_t mask : {0xffffffffu, 0x0000ff0fu, 0x00030000u, 0u}) {  // full range, and many equal keys
            std::vector<BillboardRef> a(static_cast<size_t>(n)), tmp(static_cast<size_t>(n));
            for (int i = 0; i < n; i++) a[size_t(i)] = {rng_next() & mask, i};
            std::vector<BillboardRef> expect = a;
            std::stable_sort(expect.begin(), expect.end(),
                             [](const BillboardRef& x, const BillboardRef& y) { return x.key < y.key; });
            scene_radix_sort(a.data(), tmp.data(), n);
            for (int i = 0; i < n; i++) {
                ASSERT_EQ(a[size_t(i)].key, expect[size_t(i)].key) << n << " " << i;
                ASSERT_EQ(a[size_t(i)].index, expect[size_t(i)].index) << n << " " << i;
            }
        }
    }
}

// Billboards 2 ft wide in a row 10 ft north of an eye at the origin that looks
// north: the camera's right is east, and one at x = x covers x - 1 .. x + 1.
struct Row {
    std::vector<Billboard> b;
    void add(float x, uint32_t texture) {
        Billboard v{};
        v.x = x;
        v.z = -10;
        v.height = 2;
        v.aspect = 1;
        v.texture = texture;
        b.push_back(v);
    }
    std::vector<int> grouped(int k) {
        std::vector<BillboardRef> list;
        for (int i = 0; i < int(b.size()); i++) list.push_back({0, i});
        const float r[3] = {1, 0, 0}, eye[3] = {0, 0, 0};
        scene_group_textures(list.data(), int32_t(list.size()), k, b.data(), r, eye);
        std::vector<int> order;
        for (const BillboardRef& e : list) order.push_back(e.index);
        return order;
    }
};

TEST(SceneBillboards, GroupingMovesAnEqualTextureUpUnlessItCoversWhatItPasses) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, uint32_t>> row;  // x, texture in sorted order
        int k;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"apart: moved up", {{-6, 1}, {0, 2}, {6, 1}}, 8, {0, 2, 1}},
        {"the next one already shares it", {{-6, 1}, {-3, 1}, {6, 2}}, 8, {0, 1, 2}},
        {"it covers the one it would pass", {{-6, 1}, {0, 2}, {0.5f, 1}}, 8, {0, 1, 2}},
        {"covering only the first does not matter", {{0, 1}, {6, 2}, {0.5f, 1}}, 8, {0, 2, 1}},
        {"outside the window", {{-9, 1}, {-3, 2}, {3, 3}, {9, 1}}, 3, {0, 1, 2, 3}},
        {"inside a wider one", {{-9, 1}, {-3, 2}, {3, 3}, {9, 1}}, 4, {0, 3, 1, 2}},
        {"a window of 1 changes nothing", {{-6, 1}, {0, 2}, {6, 1}}, 1, {0, 1, 2}},
        {"a window of 0 neither", {{-6, 1}, {0, 2}, {6, 1}}, 0, {0, 1, 2}},
        {"a window past the list's end is held to it", {{-9, 1}, {-3, 2}, {3, 3}, {9, 1}}, INT_MAX, {0, 3, 1, 2}},
        {"runs chain: each group gathers in turn", {{-9, 1}, {-5, 2}, {-1, 1}, {3, 2}, {7, 1}}, 8, {0, 2, 4, 1, 3}},
    };
    for (const Case& c : cases) {
        Row r;
        for (const auto& [x, t] : c.row) r.add(x, t);
        EXPECT_EQ(r.grouped(c.k), c.order) << c.what;
    }
}

TEST(SceneBillboards, OverlapIsSeenFromTheEyeAndRightIsTheViewAxisTurned) {
    Row r;
    r.add(-4, 1);
    r.add(-2.5f, 1);
    const float right[3] = {1, 0, 0}, eye[3] = {0, 0, 0};
    EXPECT_TRUE(scene_billboards_overlap(r.b[0], r.b[1], right, eye));
    EXPECT_TRUE(scene_billboards_overlap(r.b[1], r.b[0], right, eye));
    // A nearer one at the same bearing covers a farther one.
    Billboard near = r.b[0];
    near.z = -2;
    near.x = -0.8f;
    EXPECT_TRUE(scene_billboards_overlap(near, r.b[0], right, eye));
    r.b[1].x = 1;
    EXPECT_FALSE(scene_billboards_overlap(r.b[0], r.b[1], right, eye));

    float v[3];
    const float north[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // looking along -z
    ASSERT_TRUE(scene_camera_right(north, v));
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[2], 0);
    const float up[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // looking straight up
    EXPECT_FALSE(scene_camera_right(up, v));
}

TEST(SceneBikes, GhostFadesInBetweenHalfAndTheWholeFadeDistance) {
    struct Case {
        float d, g, alpha;
    };
    const Case cases[] = {
        {0, 10, 0},   {5, 10, 0},    {6, 10, 0.2f},      {7.5f, 10, 0.5f}, {10, 10, 1},
        {40, 10, 1},  {1, 2, 0},     {1.5f, 2, 0.5f},    {0, 0, 1},        // no fade distance: solid, no 0/0
        {3, -4, 1},   {std::nanf(""), 10, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(scene_ghost_alpha(c.d, c.g), c.alpha, 1e-6f) << c.d << " " << c.g;

    struct FactCase {
        const char* what;
        SceneBikeFacts f;
        float alpha;
    };
    const FactCase facts[] = {
        {"offline, no local rider", {false, false, true, 2, false, false, false}, 1},
        {"offline, the local rider's own", {false, true, false, 0, false, false, false}, 1},
        {"offline, a ghost close by", {false, true, true, 2, false, false, false}, 0},
        {"offline, a ghost far off", {false, true, true, 20, false, false, false}, 1},
        {"online, a stale remote", {true, true, true, 0, true, true, false}, 0},
        {"online, off course while we ride", {true, true, true, 0, false, true, true}, 0},
        {"online, both off course", {true, true, true, 0, false, false, true}, 1},
        {"online, no bike of ours", {true, false, true, 0, true, false, true}, 1},
        {"online, close by is no ghost", {true, true, true, 1, false, true, false}, 1},
        {"offline, a ghost far off whose frame came short", {false, true, true, 20, false, false, false, true}, 0},
        {"offline, a demo rider alone whose frame came short", {false, false, true, 0, false, false, false, true}, 0},
    };
    for (const FactCase& c : facts) EXPECT_EQ(scene_bike_alpha(c.f, 10), c.alpha) << c.what;
}

TEST(SceneFlaggers, StartFlaggerHoldsTheBoardThenWalksOff) {
    struct Case {
        double t;
        int texture;
        float walk;
    };
    const Case cases[] = {
        {0, 0, 0},      {5.09, 0, 0},   {5.1, 1, 0},   {5.39, 1, 0}, {5.4, 2, 0},   {5.99, 2, 0},
        {6.0, 3, 0},    {6.5, 3, 0.25f}, {7.0, 3, 0.5f}, {7.99, 3, 0.995f}, {8.0, 4, 1}, {60, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene_start_flagger_texture(c.t, 5, 2.0f), c.texture) << c.t;
        EXPECT_NEAR(scene_start_flagger_walk(c.t, 5, 2.0f), c.walk, 1e-6f) << c.t;
    }
    // A walk of no time is a step.
    EXPECT_EQ(scene_start_flagger_walk(5.99, 5, 0), 0.0f);
    EXPECT_EQ(scene_start_flagger_walk(6.0, 5, 0), 1.0f);
}

TEST(SceneFlaggers, LapFlaggerFollowsTheLeadersLaps) {
    // A first lap of 3 gates, laps of 4.
    struct LapCase {
        int gates, lap;
    };
    const LapCase laps[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 3}};
    for (const LapCase& c : laps) EXPECT_EQ(scene_leader_lap(c.gates, 3, 4), c.lap) << c.gates;
    EXPECT_EQ(scene_leader_lap(7, 3, 0), 0);  // no normal lap: no division

    // A race of 5 laps, half race at 3.
    struct Case {
        int lap, texture;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 3}};
    for (const Case& c : cases) EXPECT_EQ(scene_lap_flagger_texture(c.lap, 5, 3), c.texture) << c.lap;
    // The last lap's flag comes before the half-race one when both fall on one lap.
    EXPECT_EQ(scene_lap_flagger_texture(1, 2, 1), 2);
}

TEST(SceneDepth, WindowDepthBecomesTheShareOfTheRange) {
    const Lighting saved = g_lighting;
    g_lighting.near_plane = 0.25f;
    g_lighting.far_plane = 5000;
    const double n = 0.25, f = 5000;
    EXPECT_NEAR(scene_depth_to_linear(0), 0, 1e-6);
    EXPECT_NEAR(scene_depth_to_linear(1), 1, 1e-6);
    for (double z : {0.5, 10.0, 100.0, 2500.0}) {
        // The window depth of a point z in front of the eye under a GL frustum.
        const double d = f / (f - n) * (1 - n / z);
        EXPECT_NEAR(scene_depth_to_linear(float(d)), (z - n) / (f - n), 2e-4) << z;
    }
    g_lighting.far_plane = g_lighting.near_plane;  // no range: the depth as it is, no 0/0
    EXPECT_EQ(scene_depth_to_linear(0.3f), 0.3f);
    g_lighting = saved;
}

// The flaggers on a track of three gates: the start flagger walks along the
// ground, textures change with an animation restart, and a rider down before
// a marshal's gate brings out the yellow flag.
struct FlaggerTrack : WorldFixture {
    std::unique_ptr<Bike> bike = std::make_unique<Bike>();
    int32_t entries[4] = {0, 1, 2, 1};  // first lap 0 1 2, then laps of gate 1 alone

    void SetUp() override {
        WorldFixture::SetUp();
        g_race.gate_count = 3;
        g_race.gates = static_cast<Gate*>(std::calloc(3, sizeof(Gate)));
        g_race.lap_entries = entries;
        g_race.first_lap_count = 3;
        g_race.normal_lap_count = 1;
        g_race.finish_lap = 5;
        g_race.half_race_lap = 3;
        g_race.span_5s = 640;
        StartFlagger& s = g_objects.start_flagger;
        s = {track_billboard_add(10, 0, 20, 7, 0.5f, "start1"), {10, 0, 20}, {30, 2, 20}, 2.0f, {11, 12, 13, 14, 15}};
        LapFlagger& l = g_objects.lap_flagger;
        l = {track_billboard_add(40, 0, 20, 7, 0.5f, "lap1"), {21, 22, 23, 24}};
        ExtraFlagger e = {track_billboard_add(50, 0, 20, 7, 0.5f, "post"), 31, 32, {-1, 2, -1, -1}};
        vorn_array_append(&g_objects.flaggers, &e);
        // The terrain slopes up towards +x, so the walk follows the ground.
        for (int z = 0; z < t->n; z++)
            for (int x = 0; x < t->n; x++) t->heights[int64_t(z) * t->n + x] = float(x) * 0.5f;
        g_race.bikes[0] = bike.get();
        g_standings[0] = {0, 1, 100};
        g_standings_count = 1;
    }
    void TearDown() override {
        g_race.bikes[0] = nullptr;
        g_standings_count = 0;
        g_race.lap_entries = nullptr;
        std::free(g_race.gates);
        g_race.gates = nullptr;
        g_race.gate_count = 0;
        g_race.first_lap_count = g_race.normal_lap_count = 0;
        g_race.tick = 0;
        WorldFixture::TearDown();
    }
    uint32_t shown(int32_t billboard) { return track_billboard(billboard)->texture; }
};

TEST_F(FlaggerTrack, FlaggersShowTheirTexturesAndTheStarterWalksOnTheGround) {
    const StartFlagger& s = g_objects.start_flagger;
    g_race.tick = 0;
    scene_update_flaggers();
    EXPECT_EQ(shown(s.billboard), 11u);
    EXPECT_EQ(shown(g_objects.lap_flagger.billboard), 21u);
    EXPECT_FLOAT_EQ(track_billboard(s.billboard)->x, 10);
    g_race.tick = 7 * 128;  // 6 s + half the walk
    scene_update_flaggers();
    EXPECT_EQ(shown(s.billboard), 14u);
    const Billboard* b = track_billboard(s.billboard);
    EXPECT_FLOAT_EQ(b->x, 20);
    EXPECT_FLOAT_EQ(b->y, terrain_height(20, 20) + 1);
    EXPECT_NEAR(b->y, 6, 1e-4);
    g_race.tick = 9 * 128;
    scene_update_flaggers();
    EXPECT_EQ(shown(s.billboard), 15u);
    EXPECT_FLOAT_EQ(track_billboard(s.billboard)->x, 30);

    // The leader heading to the line of its last lap, then finished.
    g_standings[0].gates = 2 + 3;  // lap 4 of 5
    scene_update_flaggers();
    EXPECT_EQ(shown(g_objects.lap_flagger.billboard), 23u);
    g_standings[0].gates = 2 + 4;
    scene_update_flaggers();
    EXPECT_EQ(shown(g_objects.lap_flagger.billboard), 24u);
}

TEST_F(FlaggerTrack, RiderDownBeforeAGateAlertsItsMarshal) {
    const int32_t post = static_cast<ExtraFlagger*>(vorn_array_at(&g_objects.flaggers, 0))->billboard;
    scene_update_flaggers();
    EXPECT_EQ(shown(post), 31u);
    bike->mishap = 1;  // its next gate is entry 1: gate 1, not the marshal's
    scene_update_flaggers();
    EXPECT_EQ(g_race.gates[1].flagger_alert, 1);
    EXPECT_EQ(shown(post), 31u);
    g_standings[0].gates = 2;  // down before gate 2
    scene_update_flaggers();
    EXPECT_EQ(g_race.gates[1].flagger_alert, 0) << "cleared every frame";
    EXPECT_EQ(g_race.gates[2].flagger_alert, 1);
    EXPECT_EQ(shown(post), 32u);
    bike->finished = 1;  // a finished rider is nobody's worry
    scene_update_flaggers();
    EXPECT_EQ(shown(post), 31u);
}

}  // namespace
