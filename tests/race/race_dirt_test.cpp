// The bikes' own steps inside the race tick on the default track: a crashed
// rider back in the race, roost out of the particle pool onto the particle
// sprites, ruts with "--erode", bikes meeting in the speed order.
#include "race_fixture.h"

#include "bike/bike_crash.h"
#include "bike/bike_settings.h"
#include "bike/roost.h"
#include "engine/render_options.h"
#include "world/terrain.h"
#include "world/track_objects.h"

#include <cmath>
#include <set>

namespace {

// The robots' auto pilot off: these bikes are driven by hand.
void hand_driven() { g_race_ops.drive_robot = [](Bike*) {}; }

void full_throttle() {
    for (Bike* b : g_race.bikes) {
        if (!b) continue;
        bike_set_clutch(b, 1);
        bike_set_throttle(b, 1);
        bike_set_sit_dab(b, 1);
    }
}

// The sprites of the pool, in the air and free, each counted once.
int pool_nodes() {
    std::set<int32_t> seen;
    for (int i = 0; i < g_roost.live_count; i++) seen.insert(g_roost.live[i].sprite);
    for (int i = 0; i < g_roost.free_count; i++) seen.insert(g_roost.free_sprites[i]);
    return g_roost.live_count + g_roost.free_count == kRoostParticles ? int(seen.size()) : -1;
}

TEST_F(RaceWorld, ACrashedRiderIsBackOnItsBikeAfterTheCountdown) {
    reset({kSlotRobot, kSlotRobot});
    g_race.start_tick = g_race.tick;
    for (int i = 0; i < 128; i++) race_tick();
    Bike* b = g_race.bikes[1];
    bike_crash_start(b);
    int ticks = 0;
    while (b->crash_timer > 0 && ticks < 20 * 128) {
        race_tick();
        ticks++;
    }
    EXPECT_EQ(b->crash_timer, 0);
    EXPECT_GE(ticks, kCrashTicks);
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 0), b->bodies[kBodyRider]);
    // The controls act again.
    bike_set_throttle(b, 0.5f);
    EXPECT_EQ(b->throttle, 0.5f);
}

TEST_F(RaceWorld, SpinningTyresThrowRoostOntoTheParticleSprites) {
    g_render.roost_frequency = 300;
    reset({kSlotRobot, kSlotRobot, kSlotRobot});
    hand_driven();
    g_race.start_tick = g_race.tick;
    ASSERT_GE(g_objects.billboards.count, kParticleSprites);
    int most = 0;
    for (int i = 0; i < 2 * 128; i++) {
        full_throttle();
        race_tick();
        most = std::max(most, g_roost.live_count);
    }
    EXPECT_GT(most, 50);
    EXPECT_EQ(pool_nodes(), kRoostParticles);
    // Every live particle shows on its own sprite where it flies.
    for (int i = 0; i < g_roost.live_count; i++) {
        const RoostParticle& n = g_roost.live[i];
        ASSERT_GE(n.sprite, 0);
        ASSERT_LT(n.sprite, kParticleSprites);
        const Billboard* s = track_billboard(n.sprite);
        ASSERT_EQ(s->x, n.position.x);
        ASSERT_EQ(s->z, n.position.z);
    }
    // A new race starts with no dirt in the air.
    reset({kSlotRobot});
    EXPECT_EQ(g_roost.live_count, 0);
    for (int i = 0; i < kParticleSprites; i++) ASSERT_EQ(track_billboard(i)->texture, 0u);
    g_render = RenderOptions{};
}

TEST_F(RaceWorld, WithErodeTheRidersCutRuts) {
    reset({kSlotRobot, kSlotRobot});
    hand_driven();
    g_race.start_tick = g_race.tick;
    TerrainRecord* t = g_race.terrain;
    int32_t version = t->version;
    std::vector<float> before(t->heights, t->heights + int64_t(t->n) * t->n);
    g_render.erode_strength = 100;
    for (int i = 0; i < 4 * 128; i++) {
        full_throttle();
        race_tick();
    }
    g_render = RenderOptions{};
    EXPECT_GT(t->version, version);
    int changed = 0;
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) {
        ASSERT_TRUE(std::isfinite(t->heights[i]));
        changed += t->heights[i] != before[size_t(i)];
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(t->modified, 1) << "the next race reloads the track as stored";
}

// Two riders rolling on one line, the one behind faster: the race tick collides them
// fastest first, and the rammer is held back.
TEST_F(RaceWorld, RidersMeetInTheRaceTick) {
    reset({kSlotRobot, kSlotRobot});
    hand_driven();
    g_race.start_tick = g_race.tick;
    Bike* ahead = g_race.bikes[0];
    Bike* behind = g_race.bikes[1];
    // Behind the first, on its line, 1.5 ft between tyres.
    const dReal* p = dBodyGetPosition(ahead->bodies[kBodyFrame]);
    const dReal* q = dBodyGetPosition(behind->bodies[kBodyFrame]);
    const BikeInfo& m = ahead->model;
    double gap = m.rear.position.z - m.front.position.z + 2 * (m.front.ring_radius + m.front.tube_radius) + 1.5;
    const dReal* r = dBodyGetRotation(ahead->bodies[kBodyFrame]);
    bike_translate(behind, p[0] + r[2] * gap - q[0], p[1] - q[1], p[2] + r[10] * gap - q[2]);
    for (dBodyID body : behind->bodies) dBodySetLinearVel(body, -r[2] * 20, 0, -r[10] * 20);
    for (dBodyID body : ahead->bodies) dBodySetLinearVel(body, -r[2] * 12, 0, -r[10] * 12);
    float held = 0;
    int met = -1;
    for (int i = 0; i < 128 && met < 0; i++) {
        race_tick();
        held = std::fmax(held, behind->collision_timer);
        if (behind->last_bike_contact_tick >= 0) met = i;
    }
    ASSERT_GE(met, 0) << "they met";
    EXPECT_GE(held, 250);
    EXPECT_EQ(ahead->collision_timer, 0);
    EXPECT_EQ(ahead->last_bike_contact_tick, behind->last_bike_contact_tick);
}

}  // namespace
