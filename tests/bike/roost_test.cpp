// Roost and ruts: dirt from the tyres out of the particle pool, shown by the
// particle sprites, and the ground dug where the tyres pushed.
#include "bike/roost.h"
#include "engine/render_options.h"
#include "engine/rng.h"
#include "world/lighting.h"
#include "world/terrain_query.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

RoostType roost_type(int mode, float count = 10) {
    TileType t;
    tile_type_defaults(&t);
    RoostType r = t.roost[0];
    r.mode = mode;
    r.count = count;
    r.texture = 77;
    return r;
}

struct Roost : RideFixture {
    void SetUp() override {
        RideFixture::SetUp();
        track_objects_init();
        for (int i = 0; i < kParticleSprites; i++) track_billboard_add(0, 0, 0, 1, 1, nullptr);
        rng_seed(5);
        g_render.roost_frequency = 100;
        roost_pool_reset();
    }
    void TearDown() override {
        track_objects_free();
        g_render = RenderOptions{};
        RideFixture::TearDown();
    }
    // The particles in the air and the free ones hold every sprite exactly once.
    static void expect_pool_whole() {
        std::set<int32_t> seen;
        for (int i = 0; i < g_roost.live_count; i++) ASSERT_TRUE(seen.insert(g_roost.live[i].sprite).second);
        for (int i = 0; i < g_roost.free_count; i++) ASSERT_TRUE(seen.insert(g_roost.free_sprites[i]).second);
        EXPECT_EQ(int(seen.size()), kRoostParticles);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), kRoostParticles - 1);
    }
    // A wheel on the ground of this tick, its tyre slipping at the given speed.
    static void touch(Bike* b, int wheel, Vec3f slip) {
        WheelContact& w = b->wheels[wheel];
        Vec3f c = body_pos(w.body);
        w.point = {c.x, c.y - w.ring_radius - w.tube_radius, c.z};
        w.normal = {0, 1, 0};
        w.depth = 0.02f;
        w.velocity = slip;
    }
    void use_roost(const RoostType& r) {
        ground->tiles[0].roost[0] = r;
        ground->tiles[0].roost[1].mode = 0;
    }
};

TEST_F(Roost, ThePoolRunsDryAndRefills) {
    RoostType t = roost_type(1);
    for (int i = 0; i < kRoostParticles; i++) ASSERT_EQ(roost_spawn({60, 5, 60}, {0, 10, 0}, &t), 1);
    EXPECT_EQ(roost_spawn({60, 5, 60}, {0, 10, 0}, &t), 0) << "an exhausted pool drops the particle";
    EXPECT_EQ(g_roost.live_count, kRoostParticles);
    const Billboard* s = track_billboard(g_roost.live[g_roost.live_count - 1].sprite);
    EXPECT_EQ(s->texture, 77u);
    EXPECT_EQ(s->height, t.size);
    // Up, then down onto the ground: every one lands and comes back.
    int ticks = 0;
    while (g_roost.live_count > 0 && ticks < 512) {
        roost_update();
        ticks++;
    }
    EXPECT_EQ(g_roost.live_count, 0);
    EXPECT_GT(ticks, 100);  // about 0.6 s up and 0.8 s down
    for (int i = 0; i < kParticleSprites; i++) ASSERT_EQ(track_billboard(i)->texture, 0u) << i;
    expect_pool_whole();
    EXPECT_EQ(roost_spawn({60, 5, 60}, {0, 10, 0}, &t), 1);
}

TEST_F(Roost, AParticleFliesGrowsAndFades) {
    RoostType t = roost_type(1);
    t.drag = 0;
    t.grow = 4;
    t.fade[3] = -2;
    roost_spawn({60, 5, 60}, {8, 0, 0}, &t);
    const RoostParticle* p = &g_roost.live[0];
    const Billboard* s = track_billboard(p->sprite);
    for (int i = 0; i < 64; i++) roost_update();
    EXPECT_NEAR(p->position.x, 64, 1e-3f);
    EXPECT_NEAR(p->velocity.y, -16, 1e-3f);
    EXPECT_NEAR(s->x, p->position.x, 0);
    EXPECT_NEAR(s->height, 0.25f + 2, 1e-4f);
    EXPECT_EQ(s->tint[3], 255 - 128);
    EXPECT_EQ(s->tint[0], 255);
}

// Landed particles free their sprites newest first, so the oldest of them is
// used again first; those still in the air keep their order.
TEST_F(Roost, LandedSpritesAreUsedAgainOldestFirst) {
    RoostType t = roost_type(1);
    const Vec3f up = {0, 10, 0}, down = {0, -10, 0};
    const Vec3f high = {60, 50, 60}, low = {60, -50, 60};
    struct Spawn {
        Vec3f at, velocity;
    };
    const Spawn first[] = {{low, down}, {high, up}, {low, down}, {high, up}, {low, down}};
    for (const Spawn& s : first) ASSERT_EQ(roost_spawn(s.at, s.velocity, &t), 1);
    roost_update();
    ASSERT_EQ(g_roost.live_count, 2);
    EXPECT_EQ(g_roost.live[0].sprite, 1);
    EXPECT_EQ(g_roost.live[1].sprite, 3);
    for (int i = 0; i < 4; i++) ASSERT_EQ(roost_spawn(high, up, &t), 1);
    const int32_t want[] = {1, 3, 0, 2, 4, 5};
    ASSERT_EQ(g_roost.live_count, 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(g_roost.live[i].sprite, want[i]) << i;
    expect_pool_whole();
}

TEST_F(Roost, WhatAWheelThrows) {
    struct Case {
        const char* what;
        int mode;
        bool grounded;
        Vec3f slip, travel;  // tyre surface velocity and wheel velocity
        int want;            // particles from one wheel
    };
    const Case cases[] = {
        {"a spinning tyre sprays", 1, true, {0, 0, 10}, {0, 0, -5}, 1},
        {"a tyre skidding along sprays", 1, true, {0, 0, -10}, {0, 0, -12}, 1},
        {"a rolling tyre throws no spray", 1, true, {0, 0, 1}, {0, 0, -10}, 0},
        {"but it splashes", 2, true, {0, 0, 1}, {0, 0, -10}, 2},
        {"a standing wheel splashes nothing", 2, true, {0, 0, 0}, {0, 0, 0}, 0},
        {"a wheel in the air throws nothing", 1, false, {0, 0, 10}, {0, 0, -5}, 0},
        {"a tile without roost throws nothing", 0, true, {0, 0, 10}, {0, 0, -5}, 0},
    };
    Bike* b = place_bike(60, 60);
    for (const Case& c : cases) {
        roost_pool_reset();
        use_roost(roost_type(c.mode));
        dBodySetLinearVel(b->wheels[kWheelRear].body, c.travel.x, c.travel.y, c.travel.z);
        touch(b, kWheelRear, c.slip);
        if (!c.grounded) b->wheels[kWheelRear].depth = 0;
        roost_emit_wheel(&b->wheels[kWheelRear], 1, c.mode == 2 ? 2 : 1, 2 * float(M_PI));
        EXPECT_EQ(g_roost.live_count, c.want) << c.what;
        for (int i = 0; i < g_roost.live_count; i++) {
            const RoostParticle& n = g_roost.live[i];
            EXPECT_TRUE(phys_finite(n.position) && phys_finite(n.velocity)) << c.what;
            EXPECT_LT(vec_length(n.position - b->wheels[kWheelRear].point), 2.5f) << c.what;
        }
    }
}

// Roost density 250: two rounds every time, a third half the time; each roost
// type then starts as many particles as rounds (up to its count).
TEST_F(Roost, TheDensityGivesTheRounds) {
    g_render.roost_frequency = 250;
    Bike* b = place_bike(60, 60);
    RoostType splash = roost_type(2, 10);
    use_roost(splash);
    int threes = 0, runs = 2000;
    for (int i = 0; i < runs; i++) {
        roost_pool_reset();
        for (int w = 0; w < 2; w++) {
            dBodySetLinearVel(b->wheels[w].body, 0, 0, -10);
            touch(b, w, {0, 0, 0});
        }
        roost_emit(b, 1);
        int per_wheel = g_roost.live_count / 2;
        ASSERT_TRUE(per_wheel == 2 || per_wheel == 3) << per_wheel;
        threes += per_wheel == 3;
    }
    EXPECT_NEAR(double(threes) / runs, 0.5, 0.05);
    // A fractional count: 2.5 particles, whatever the rounds above it.
    use_roost(roost_type(2, 2.5f));
    int total = 0;
    for (int i = 0; i < runs; i++) {
        roost_pool_reset();
        touch(b, kWheelRear, {0, 0, 0});
        roost_emit_wheel(&b->wheels[kWheelRear], 1, 3, 2 * float(M_PI));
        total += g_roost.live_count;
    }
    EXPECT_NEAR(double(total) / runs, 2.5, 0.05);
    expect_pool_whole();
}

// A bike riding with roost on: every node stays in the pool's lists.
TEST_F(Roost, RidingSpraysAndRecyclesWithoutLosingANode) {
    use_roost(roost_type(1, 10));
    g_render.roost_frequency = 300;
    Bike* b = place_bike(60, 30);
    bike_set_clutch(b, 1);
    int most = 0;
    for (int i = 0; i < 3 * 128; i++) {
        bike_set_throttle(b, 1);
        for (Bike* x : bikes) bike_collide_world(x);
        roost_emit(b, 1);
        phys_world_step(world);
        bike_step(b, 1);
        roost_update();
        g_race.tick++;
        most = std::max(most, g_roost.live_count);
    }
    EXPECT_GT(most, 20);
    expect_pool_whole();
}

// A particle falls onto the ground by the same height rule the bikes ride on,
// over the grid and off its edges (where the ground continues at the edge
// height): one just below the ground lands, one at it stays up.
TEST_F(Roost, ParticlesLandOnTheGroundUpToAndBeyondItsEdges) {
    use_ground(1.5f, [](float x, float z) { return 0.25f * x - 0.125f * z + std::sin(0.7f * x) * std::cos(0.3f * z); });
    const GroundCells* g = g_bike_ground;
    const float last = float(g->samples - 1), eps = 1.0f / 1024;
    const float grid[] = {-3, -0.5f, -eps, 0, eps, 0.5f, 1, last - 1.5f, last - 1, last - eps, last, last + eps, last + 2};
    RoostType t = roost_type(1);
    t.drag = 0;
    std::vector<Vec3f> stays;
    for (float u : grid)
        for (float v : grid) {
            float x = u * g->cell, z = v * g->cell, h = ground_height(g, x, z);
            ASSERT_EQ(roost_spawn({x, h, z}, {0, 0, 0}, &t), 1);
            ASSERT_EQ(roost_spawn({x, std::nextafter(h, -1e9f), z}, {0, 0, 0}, &t), 1);
            stays.push_back({x, h, z});
        }
    roost_update();
    ASSERT_EQ(g_roost.live_count, int(stays.size()));
    for (size_t i = 0; i < stays.size(); i++) {
        const Vec3f& p = g_roost.live[i].position;
        EXPECT_EQ(p.x, stays[i].x) << i;
        EXPECT_EQ(p.y, stays[i].y) << i;
        EXPECT_EQ(p.z, stays[i].z) << i;
    }
    expect_pool_whole();
}

// A tint fades by its own byte arithmetic: each byte tint + fade, held to 0..255.
TEST_F(Roost, TintFadeHoldsEveryByteToItsRange) {
    for (int t = 0; t < 256; t++)
        for (int f = -128; f < 128; f++) {
            // Four lanes with other values beside, so that no lane leaks into the next.
            uint8_t tint[4] = {uint8_t(t), uint8_t(255 - t), uint8_t(t), uint8_t(t ^ 0x5a)};
            const int8_t fade[4] = {int8_t(f), int8_t(f), int8_t(-1 - f), int8_t(f / 2)};
            uint8_t want[4];
            for (int c = 0; c < 4; c++) want[c] = uint8_t(std::clamp(int(tint[c]) + int(fade[c]), 0, 255));
            roost_fade_tint(tint, fade);
            for (int c = 0; c < 4; c++) ASSERT_EQ(int(tint[c]), int(want[c])) << t << " " << f << " lane " << c;
        }
}

// Ruts on a terrain of its own: the ground lowered where the tyre pushed and
// raised where the dirt went.
struct Ruts : Roost {
    TerrainRecord* t = &g_terrain;
    void SetUp() override {
        Roost::SetUp();
        g_lighting = lighting_defaults();
        ASSERT_EQ(terrain_create(t, 6, 2.0f), 1);
        t->texture_method = 1;
        t->tiles.count = 1;
        tile_type_defaults(&t->tiles.types[0]);
        g_race.terrain = t;
        bike_ground_from_terrain(t);
        g_render.erode_strength = 100;
    }
    void TearDown() override {
        bike_ground_use(nullptr);
        g_race.terrain = nullptr;
        terrain_free(t);
        Roost::TearDown();
    }
    float h(int i, int j) const { return t->heights[int64_t(j) * t->n + i]; }
    static void mark(Bike* b, RutMark m) {
        b->ruts[b->rut_write] = m;
        b->rut_write = (b->rut_write + 1) % kRutRing;
    }
    float* erosion() { return t->tiles.types[0].erosion; }
};

TEST_F(Ruts, AMarkLeftBehindIsDug) {
    Bike* b = place_bike(20, 20);
    for (WheelContact& w : b->wheels) w.depth = 0;
    erosion()[kErodeRadius] = 1;  // one sample each, apart
    // Pushed along +x with the upper force: the dirt goes 2 ft (one sample) toward -x.
    mark(b, {60, 60, 150, 0});
    rut_apply(b);
    float depth = 100.0f / 2048;
    EXPECT_FLOAT_EQ(h(30, 30), -depth);
    EXPECT_FLOAT_EQ(h(29, 30), depth);
    EXPECT_EQ(h(31, 30), 0);
    EXPECT_EQ(b->rut_read, b->rut_write);
    EXPECT_GT(t->version, 1);

    // Within 10 ft of the frame a mark waits, and the ones after it too.
    Vec3f f = body_pos(b->bodies[kBodyFrame]);
    mark(b, {f.x + 6, f.z, 150, 0});
    mark(b, {80, 80, 150, 0});
    rut_apply(b);
    EXPECT_EQ((b->rut_write - b->rut_read + kRutRing) % kRutRing, 2);
    // Dirt does not climb a slope steeper than the tile allows.
    b->rut_read = b->rut_write;
    t->heights[int64_t(40) * t->n + 39] = 5;
    mark(b, {80, 80, 150, 0});
    float before = h(40, 40);
    rut_apply(b);
    EXPECT_EQ(h(40, 40), before);
}

TEST_F(Ruts, TheRingRecordsWheelPushes) {
    Bike* b = place_bike(60, 60);
    WheelContact& w = b->wheels[kWheelRear];
    touch(b, kWheelRear, {0, 0, 0});
    w.feedback.f1[0] = 300;
    w.feedback.f1[2] = 400;
    // Between the off and on speeds the push counts in part; below the lower force not at all.
    struct Case {
        float speed;
        bool kept;
        float force_x;
    } cases[] = {{20, true, 300}, {12.5f, true, 150}, {10.1f, false, 0}, {5, false, 0}};
    for (const Case& c : cases) {
        b->rut_read = b->rut_write = 0;
        dBodySetLinearVel(w.body, 0, 0, -c.speed);
        rut_record(b, &w);
        EXPECT_EQ(b->rut_write, c.kept ? 1 : 0) << c.speed;
        if (c.kept) {
            EXPECT_NEAR(b->ruts[0].force_x, c.force_x, 1e-3f) << c.speed;
        }
    }
    // A full ring holds 1023 marks and records nothing more.
    dBodySetLinearVel(w.body, 0, 0, -20);
    b->rut_read = b->rut_write = 0;
    for (int i = 0; i < 1100; i++) rut_record(b, &w);
    EXPECT_EQ(b->rut_write, kRutRing - 1);
}

// No tile value can drive a height out of range: depths far beyond any track
// are held, and the heights with them.
TEST_F(Ruts, WildErosionValuesKeepTheGroundFinite) {
    Bike* b = place_bike(20, 20);
    for (WheelContact& w : b->wheels) w.depth = 0;
    erosion()[kErodeDepth] = 1e30f;
    erosion()[kErodeRadius] = 1e30f;
    erosion()[kErodeDisplacement] = 1e30f;
    erosion()[kErodeMaxSlope] = 1e30f;
    erosion()[kErodeUpper] = erosion()[kErodeLower];
    for (int i = 0; i < 200; i++) {
        mark(b, {60, 60, 150, 0});
        rut_apply(b);
    }
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) ASSERT_TRUE(std::isfinite(t->heights[i])) << i;
    EXPECT_NEAR(h(30, 30), -200 * kRutMaxDepth, 1e-2f);
    EXPECT_TRUE(std::isfinite(t->min_height) && std::isfinite(t->max_height));
}

}  // namespace
