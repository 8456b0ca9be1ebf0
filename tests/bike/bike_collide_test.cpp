// The per-bike collision step: parts against the ground with its two riding
// decisions (crash, mishap), and the statues of the grid around the bike.
#include "bike/bike_collide.h"

#include "ride_fixture.h"
#include "world/terrain.h"
#include "world/track_assets.h"
#include "world/track_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

ShapeSphere sphere(float x, float y, float z, float r, float kp = 10000, float kd = 500) {
    return {x, y, z, r, 0.8f, kp, kd};
}

// A bike with only the shapes a test gives it.
struct BikeCollide : RideFixture {
    std::vector<std::unique_ptr<TestShape>> kept;
    CollisionShape* shape(const std::vector<ShapeSphere>& spheres) {
        kept.push_back(std::make_unique<TestShape>(shp(spheres)));
        return kept.back()->instance();
    }
    Bike* bare_bike(float x, float z) {
        Bike* b = place_bike(x, z, 0, "crf450(2013)", false);
        return b;
    }
    int pending() const { return world->pending_joints; }
};

bool rider_attached(const Bike* b) { return dJointGetBody(b->joints[kJointRider], 0) != nullptr; }

TEST_F(BikeCollide, AForkOnTheGroundIsAMishapTheFrameAloneIsNot) {
    Bike* b = bare_bike(40, 40);
    // A frame sphere hanging below the wheels.
    b->assets.frame_shape = shape({sphere(0, -2.0f, 0, 0.3f)});
    EXPECT_NE(bike_collide_terrain(b), 0);
    EXPECT_EQ(b->mishap, 0);
    b->assets.fork_lower_shape = shape({sphere(0, -1.9f, 0, 0.3f)});
    EXPECT_NE(bike_collide_terrain(b), 0);
    EXPECT_EQ(b->mishap, 1);
    // A mishap already counted stays as the auto pilot left it.
    b->mishap = 2;
    bike_collide_terrain(b);
    EXPECT_EQ(b->mishap, 2);
}

TEST_F(BikeCollide, ARiderLyingOnItsBackAndSlidingCrashes) {
    struct Case {
        float speed, collision_timer;
        bool upside_down, crashes;
    } cases[] = {{6, 0, true, true}, {4, 0, true, false}, {6, -1, true, false}, {6, 0, false, false}};
    for (const Case& c : cases) {
        Bike* b = bare_bike(60, 60);
        b->assets.rider_shape = shape({sphere(0, 0, 0, 0.5f, 2500, 250)});
        b->collision_timer = c.collision_timer;
        dBodyID rider = b->bodies[kBodyRider];
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 0, 1, c.upside_down ? std::numbers::pi : 0.2);
        dBodySetRotation(rider, r);
        dBodySetPosition(rider, 60, 0.4, 64);
        dBodySetLinearVel(rider, c.speed, 0, 0);
        bike_collide_terrain(b);
        EXPECT_EQ(b->crash_timer, c.crashes ? 512 : 0) << c.speed << " " << c.collision_timer;
        EXPECT_EQ(rider_attached(b), !c.crashes);
        if (c.crashes) {
            // The feet are freed where the pegs were, moving with the rider.
            EXPECT_NEAR(b->left_foot.x, body_pos(b->bodies[kBodyFrame]).x - 0.6f, 1e-4f);
            EXPECT_TRUE(std::isfinite(b->right_foot_velocity.x));
        }
        // No second crash while the first one runs.
        b->crash_timer = 300;
        bike_collide_terrain(b);
        EXPECT_LE(b->crash_timer, 300);
    }
}

TEST_F(BikeCollide, ArcadeGripFadesWithTheLean) {
    Bike* b = bare_bike(40, 40);
    EXPECT_EQ(bike_friction_scale(b), 1.0f);
    bike_set_arcade_physics(b, 1);
    EXPECT_NEAR(bike_friction_scale(b), 1.0f, 1e-6f);
    dMatrix3 r;
    for (double lean : {std::numbers::pi / 8, std::numbers::pi / 4, std::numbers::pi / 3}) {
        dRFromAxisAndAngle(r, 0, 0, 1, lean);
        dBodySetRotation(b->bodies[kBodyFrame], r);
        EXPECT_NEAR(bike_friction_scale(b), 1 - 0.375 * std::fmin(4 * lean / std::numbers::pi, 1), 1e-5) << lean;
    }
}

// Statues on a flat terrain of 256 ft (grid cells change at 128 ft).
struct StatueCollide : BikeCollide {
    inline static const TestShape* post_shape = nullptr;
    TestShape post{shp({sphere(0, 1, 0, 1)})};
    TrackAssets saved = g_track_assets;

    static CollisionShape* make_shape(const char*) { return post_shape->instance(); }
    static void free_shape(CollisionShape* s) { std::free(s); }

    void SetUp() override {
        BikeCollide::SetUp();
        ASSERT_EQ(terrain_create(&g_terrain, 6, 2.0f), 1);
        g_race.terrain = &g_terrain;
        bike_ground_from_terrain(&g_terrain);
        post_shape = &post;
        g_track_assets.shape_instance = make_shape;
        g_track_assets.shape_free = free_shape;
        g_track_assets.shape_radius = shape_get_radius;
        track_objects_init();
    }
    void TearDown() override {
        bike_collide_release();
        track_objects_free();
        bike_ground_use(nullptr);
        terrain_free(&g_terrain);
        g_race.terrain = nullptr;
        g_track_assets = saved;
        BikeCollide::TearDown();
    }
    int32_t statue(float x, float z) { return track_statue_add(x, 0, z, 0, nullptr, nullptr, "post.shp"); }
    std::vector<int32_t> near(float x, float z) {
        const DynArray* l = bike_statues_near(x, z);
        return {vorn_array_items<int32_t>(l), vorn_array_items<int32_t>(l) + l->count};
    }
};

TEST_F(StatueCollide, AStatueInFourCellsIsCollidedOnce) {
    EXPECT_EQ(statue(128, 128), 0);  // on the corner of four cells
    EXPECT_EQ(statue(125, 125), 1);  // in one of them
    EXPECT_EQ(statue(131, 131), 2);  // in the opposite one
    EXPECT_EQ(statue(40, 200), 3);   // far away
    statue_grid_rebuild();
    EXPECT_EQ(near(128, 128), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(near(125, 120), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(near(40, 200), (std::vector<int32_t>{3}));
    EXPECT_EQ(near(200, 40), (std::vector<int32_t>{}));

    // A bike with its frame in the post: the world pass collides the post once.
    Bike* b = bare_bike(128, 124.4f);
    b->assets.frame_shape = shape({sphere(0, 0, 0, 0.6f)});
    g_race.tick = 77;
    bike_collide_terrain(b);
    int terrain_only = pending();
    phys_world_empty_contacts(world);
    bike_collide_world(b);
    int with_statues = pending();
    phys_world_empty_contacts(world);
    Statue* s = track_statue(0);
    const float at[3] = {s->x, s->y, s->z};
    ShapePose pose = shape_pose_of(at, s->orientation);
    EXPECT_NE(bike_collide_object_crash(b, s->shape, nullptr, pose) & kPartFrame, 0);
    int one_pass = pending();
    EXPECT_GT(one_pass, 0);
    EXPECT_EQ(with_statues - terrain_only, one_pass);
    EXPECT_EQ(track_statue(0)->last_contact_tick, 77);
    EXPECT_EQ(track_statue(1)->last_contact_tick, 0);
}

// A rider hitting a statue at 25 ft/s is thrown off; at 15 ft/s the contact only pushes.
TEST_F(StatueCollide, RidingIntoAStatueFastThrowsTheRider) {
    for (float speed : {25.0f, 15.0f}) {
        Bike* b = bare_bike(60, 60);
        b->assets.rider_shape = shape({sphere(0, 0, 0, 0.5f, 2500, 250)});
        Vec3f r = body_pos(b->bodies[kBodyRider]);
        for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -speed);
        float at[3] = {r.x, r.y - 1, r.z - 1.3f};
        int before = pending();
        CollisionShape* s = post.instance();
        int bits = bike_collide_object_crash(b, s, nullptr, shape_pose_identity(at));
        std::free(s);
        EXPECT_EQ(bits, kPartRider) << speed;
        EXPECT_GT(pending(), before);
        EXPECT_EQ(b->crash_timer, speed > 20 ? 512 : 0) << speed;
        std::free(b->assets.rider_shape);
        b->assets.rider_shape = nullptr;
        phys_world_empty_contacts(world);
    }
}

// In front-end mode the front wheel and forks only report; otherwise they push.
TEST_F(StatueCollide, FrontEndOnlyReports) {
    Bike* b = bare_bike(60, 60);
    b->assets.fork_lower_shape = shape({sphere(0, 0, 0, 0.3f)});
    Vec3f f = body_pos(b->bodies[kBodyForkLower]);
    float at[3] = {f.x, f.y - 1, f.z - 1.0f};
    CollisionShape* s = post.instance();
    int before = pending();
    EXPECT_EQ(bike_collide_object(b, s, nullptr, shape_pose_identity(at), kPairJoint, 1), kPartFrontWheel | kPartForkLower);
    EXPECT_EQ(pending(), before);
    EXPECT_EQ(bike_collide_object(b, s, nullptr, shape_pose_identity(at), kPairJoint, 0), kPartFrontWheel | kPartForkLower);
    EXPECT_GT(pending(), before);
    std::free(s);
}

// The reach balls one by one, as the object test's first tests compare them.
bool any_reach_meets(const BikeReach& r, Vec3f at, float radius) {
    for (int i = 0; i < r.count; i++)
        if (shape_within_reach(at, r.at[i], r.reach[i] + radius)) return true;
    return false;
}

// The bike's enclosing ball passes over an object only where no reach ball
// meets it: objects stepped in ever finer steps across the edge of the
// outermost reach ball (where the enclosing ball is tightest) and of the
// others, near the origin and far from it; records whose ball stands for
// nothing (a reach below zero, a position not a number) test every ball.
TEST(BikeReach, TheEnclosingBallPassesOverOnlyWhatNoReachBallMeets) {
    struct Layout {
        Vec3f origin;
        float stretch;     // the whole bike scaled
        float odd_reach;   // the last part's reach
        float odd_x;       // and its position across
    };
    const Layout layouts[] = {{{500, 3, 700}, 1, 2.5f, 0},        {{-3, 0.5f, 2}, 1, 1.25f, 0},
                              {{1.2e5f, -40, -3.7e4f}, 1, 2.5f, 0}, {{900, 2, -800}, 4, 30, 0},
                              {{40, 1, 40}, 1, -0.5f, 0},          {{40, 1, 40}, 1, 1, NAN}};
    const Vec3f ways[5] = {{1, 0, 0}, {0, 0, 1}, {-0.6f, 0.8f, 0}, {0.48f, -0.6f, 0.64f}, {0, 1, 0}};
    int met = 0, missed = 0, usable = 0;
    for (const Layout& l : layouts) {
        BikeReach r{};
        const Vec3f spots[7] = {{0, 0, 2.4f}, {0, 0, -2.4f}, {0, 0.8f, 0}, {0, 1.2f, 1.5f},
                                {0, 0.4f, 1.9f}, {0, 0.3f, -1.1f}, {l.odd_x, 4.2f, -0.2f}};
        const float reaches[7] = {1.1f, 1.1f, 1.8f, 1, 1, 1.5f, l.odd_reach};
        for (int i = 0; i < 7; i++) {
            r.at[i] = l.origin + spots[i] * l.stretch;
            r.reach[i] = reaches[i] * l.stretch;
        }
        r.count = 7;
        bike_reach_bound(&r);
        usable += r.ball_usable;
        // The last part lies farthest out: along the way from the ball's
        // centre through it, the two edges lie closest.
        Vec3f out = r.at[6] - Vec3f{float(r.ball[0]), float(r.ball[1]), float(r.ball[2])};
        out = out * (1 / std::sqrt(vec_length2(out)));
        for (int i = 0; i < 7; i++)
            for (Vec3f way : {ways[0], ways[1], ways[2], ways[3], ways[4], out})
                for (float radius : {0.0f, 0.4f, 6.0f, -0.3f})
                    for (int step = -64; step <= 64; step++) {
                        // 2^-21 ft apart at the edge, 1/8 ft at the ends.
                        float edge = r.reach[i] + radius, off = float(step * step * step) / 2097152;
                        Vec3f at = r.at[i] + way * (edge + off);
                        bool meets = any_reach_meets(r, at, radius);
                        ASSERT_EQ(bike_may_meet(r, at, radius), meets)
                            << l.origin.x << " part " << i << " radius " << radius << " step " << step;
                        (meets ? met : missed)++;
                    }
    }
    EXPECT_EQ(usable, 4) << "a reach below zero or a position not a number stands for nothing";
    EXPECT_GT(met, 1000);
    EXPECT_GT(missed, 1000);
}

}  // namespace
