// A bike on the generated default track, loaded by the program's own track
// load: it rides off from the starting gates down the start straight.
#include "engine/vfs_index.h"
#include "ride_fixture.h"
#include "support/temp_dir.h"
#include "world/terrain.h"
#include "world/terrain_query.h"
#include "world/track.h"
#include "world/track_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct TrackRide : RideFixture {
    TempDir home;
    void SetUp() override {
        RideFixture::SetUp();
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        g_race.track_folder = strdup("rabbithill");
        ASSERT_EQ(track_load(), 1) << "the generated data in " << SKARVO_GAME_DIR;
        bike_ground_from_terrain(g_race.terrain);
    }
    void TearDown() override {
        bike_ground_use(nullptr);
        bike_collide_release();
        RideFixture::TearDown();
        track_free();
        std::free(g_race.track_folder);
        g_race.track_folder = nullptr;
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};

float heading_of(const Bike* b) {
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    // The frame's forward axis (-z) as (-sin a, -cos a).
    return float(std::atan2(r[2], r[10]));
}

TEST_F(TrackRide, ABikeRidesOffDownTheStartStraight) {
    ASSERT_GT(g_race.start_gate_count, 0);
    ASSERT_GT(g_objects.statues.count, 0);
    float angle = g_race.start_gate_angle[0];
    float fx = -std::sin(angle), fz = -std::cos(angle);
    // Clear of the closed starting gate: the ride starts 20 ft in front of it.
    float x = g_race.start_gate_pos[0][0] + fx * 20, z = g_race.start_gate_pos[0][2] + fz * 20;
    // With the stock shapes of the generated data.
    Bike* b = place_bike(x, z, angle, "crf450(2013)", false);
    ASSERT_NE(b->assets.frame_shape, nullptr);
    ASSERT_NE(b->assets.rider_shape, nullptr);
    bike_set_auto_shift(b, 1);
    bike_set_direct_steering(b, 0);
    bike_set_sit_dab(b, 1);
    run(64);
    bike_set_sit_dab(b, 0);
    bike_set_clutch(b, 1);
    Vec3f start = body_pos(b->bodies[kBodyFrame]);
    float worst_lean = 0;
    for (int i = 0; i < 6 * 128; i++) {
        // Hold the heading of the straight.
        float err = std::remainder(heading_of(b) - angle, 2 * float(M_PI));
        bike_set_steer(b, std::fmax(-0.1f, std::fmin(0.1f, err * 0.5f)));
        bike_set_throttle(b, 0.7f);
        tick();
        worst_lean = std::fmax(worst_lean, std::fabs(phys_body_lean_angle(b->bodies[kBodyFrame])));
    }
    Vec3f p = body_pos(b->bodies[kBodyFrame]);
    float along = (p.x - start.x) * fx + (p.z - start.z) * fz;
    float across = -(p.x - start.x) * fz + (p.z - start.z) * fx;
    EXPECT_GT(along, 150) << "down the straight";
    EXPECT_LT(std::fabs(across), 15) << "within the track bed";
    EXPECT_LT(worst_lean, 0.5f);
    EXPECT_EQ(b->crash_timer, 0);
    EXPECT_EQ(b->mishap, 0) << "only the tyres touched the ground";
    EXPECT_GT(b->gear, 0);
    float ground = terrain_height_of(g_race.terrain, p.x, p.z);
    EXPECT_GT(p.y, ground + 0.5f);
    EXPECT_LT(p.y, ground + 4);
}

}  // namespace
