// The robot's look for a bike ahead whose footprint crosses its own: passing
// over the bikes whose footprints lie apart must find the same bike as
// testing every footprint edge by edge, also at the edge of the margin.
#include "ai/robot_drive.h"
#include "bike/bike_fixture.h"
#include "engine/race_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct BikeAhead : PhysFixture {
    Bike* robot = nullptr;
    Bike* others[3] = {};

    void SetUp() override {
        PhysFixture::SetUp();
        robot = make_bike();
        for (Bike*& o : others) o = make_bike();
        g_race.bikes[0] = robot;
        for (int k = 0; k < 3; k++) g_race.bikes[k + 1] = others[k];
        // The robot at the origin riding toward -z at 10 ft/s: its footprint
        // spans x -2..2 and z -14..4.
        place(robot, 0, 0, 0, -10);
        for (int k = 0; k < 3; k++) place(others[k], 1000 + 100 * k, 0, 0, 0);  // far off
    }
    void TearDown() override {
        for (Bike*& b : g_race.bikes) b = nullptr;
        PhysFixture::TearDown();
    }

    static void place(Bike* b, double x, double z, double vx, double vz) {
        dBodySetPosition(b->bodies[kBodyFrame], x, 1, z);
        dBodySetLinearVel(b->bodies[kBodyFrame], vx, 0, vz);
    }
    // Both searches agree; returns what they found.
    const Bike* ahead() {
        const Bike* full = ai_bike_ahead(robot, 0);
        EXPECT_EQ(ai_bike_ahead(robot, 1), full);
        return full;
    }
};

// One bike moved across the robot's footprint and past it in steps of 1/32 ft
// (its footprint's edges crossing, touching, inside and outside the margin),
// riding across the robot either way, the same way and standing, level with
// it and with the footprints' ends overlapping or apart by less or more than
// the margin. Edges are matched by their place (the sides, the back, the
// front), so only a bike riding across the robot's path is ever found.
TEST_F(BikeAhead, PassingOverFootprintsApartFindsTheSameBike) {
    struct Case {
        double z, vx, vz;  // where it rides beside the robot, and its velocity
        bool found;        // found somewhere on the way across
    } cases[] = {{-8, 10, 0, true},      {-8, -10, 0, true},     {-8, 7, -7, true},     {-15.5, 10, 0, true},
                 {-16.5, 10, 0, false},  {-17.5, 10, 0, false},  {-8, 0, -10, false},   {-8, 0, 0, false},
                 {-8, 60, 0, true}};
    for (const Case& c : cases) {
        int found = 0, none = 0;
        for (int step = 0; step <= 1024; step++) {
            double x = step / 32.0;  // 0 to 32 ft right of the robot
            place(others[0], x, c.z, c.vx, c.vz);
            const Bike* b = ahead();
            found += b == others[0];
            none += b == nullptr;
            ASSERT_TRUE(b == nullptr || b == others[0]) << x;
        }
        EXPECT_GT(none, 0) << c.z << " " << c.vx << " " << c.vz;
        EXPECT_EQ(found > 0, c.found) << c.z << " " << c.vx << " " << c.vz;
    }
}

// Several bikes riding across: the nearest crossing one is found with the
// others passed over or tested; a bike without finite numbers is tested as before.
TEST_F(BikeAhead, TheNearestOfSeveralIsFoundEitherWay) {
    struct Case {
        double x[3], z[3];
        int expected;  // index of others, -1 for none
    } cases[] = {
        {{0, 0, 30}, {-11, -5, 0}, 1},      // two ahead across its path: the nearer
        {{0, 7.01, 30}, {-11, -5, 0}, 0},   // the nearer 1.01 ft beyond its footprint
        {{6.5, 7.01, 30}, {-11, -5, 0}, -1},  // both beside it, one within the margin
        {{5.5, 40, -40}, {-8, -8, -8}, 0},  // overlapping by half a foot
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; k++) place(others[k], c.x[k], c.z[k], 10, 0);
        const Bike* b = ahead();
        EXPECT_EQ(b, c.expected < 0 ? nullptr : others[c.expected]) << c.x[0] << " " << c.x[1];
    }
    place(others[0], 0, -9, NAN, 0);  // no velocity frame: it stands in the fallback one
    place(others[1], NAN, -8, 10, 0);
    place(others[2], 0, -10, 10, 0);
    EXPECT_EQ(ahead(), others[2]);
}

// The field held for a riders' step: with a bike's footprint renewed after
// its own part (moved, or put back to its rest pose and placed), the look
// finds the same bike as a look reading every body, with ties at equal
// distances going to the first slot and bikes without finite numbers among them.
TEST_F(BikeAhead, AHeldFieldFindsTheSameBikeAsReadingEveryBody) {
    struct Pose {
        double x, z, vx, vz;
    };
    constexpr double kFar = 1000;
    struct Case {
        Pose start[3];
        int moved;   // slot moved in its own part (0 the robot), -1 none
        bool reset;  // put back to its rest pose first (and left there when to.x is NAN)
        Pose to;
        int expected;  // index of others, -1 for none, -2 not stated
    } cases[] = {
        {{{0, -11, 10, 0}, {0, -5, 10, 0}, {30, 0, 10, 0}}, -1, false, {}, 1},
        {{{0, -11, 10, 0}, {0, -5, 10, 0}, {30, 0, 10, 0}}, 2, false, {30, -5, 10, 0}, 0},   // the nearer moves off
        {{{0, -5, 10, 0}, {kFar, 0, 0, 0}, {30, 0, 10, 0}}, 1, false, {30, -5, 10, 0}, -1},  // the only one moves off
        {{{0, -11, 10, 0}, {40, -5, 10, 0}, {30, 0, 10, 0}}, 3, false, {0, -5, 10, 0}, 2},   // a nearer one moves in
        {{{0, -11, 10, 0}, {40, -5, 10, 0}, {kFar, 0, 0, 0}}, 2, false, {0, -5, 10, 0}, 1},  // moved back into reach
        {{{0, -8, 10, 0}, {0, -8, 10, 0}, {kFar, 0, 0, 0}}, -1, false, {}, 0},               // a tie: the first slot
        {{{0, -8, 10, 0}, {0, -8, 10, 0}, {kFar, 0, 0, 0}}, 3, false, {0, -8, 10, 0}, 0},    // a three-way tie
        {{{0, -8, 10, 0}, {0, -8, 10, 0}, {0, -8, 10, 0}}, 1, false, {kFar, 0, 0, 0}, 1},    // the first leaves a tie
        {{{0, -11, 10, 0}, {0, -5, 10, 0}, {kFar, 0, 0, 0}}, 2, true, {kFar, 0, 0, 0}, 0},   // crashed, placed far off
        {{{0, -11, 10, 0}, {0, -5, 10, 0}, {kFar, 0, 0, 0}}, 2, true, {NAN, 0, 0, 0}, -2},   // back to its rest pose
        {{{0, -11, 10, 0}, {0, -5, 10, 0}, {kFar, 0, 0, 0}}, 0, false, {0, 3, 0, -10}, -2},  // the robot itself moved
        {{{0, -9, NAN, 0}, {NAN, -8, 10, 0}, {0, -10, 10, 0}}, -1, false, {}, 2},
        {{{0, -9, NAN, 0}, {NAN, -8, 10, 0}, {0, -10, 10, 0}}, 3, false, {kFar, 0, 0, 0}, -2},  // the finite one leaves
        {{{0, -9, NAN, 0}, {kFar, 0, 0, 0}, {0, -10, 10, 0}}, 2, false, {NAN, -8, 10, 0}, 2},   // one turns not finite
    };
    Bike* const all[4] = {robot, others[0], others[1], others[2]};
    for (const Case& c : cases) {
        const int at = int(&c - cases);
        place(robot, 0, 0, 0, -10);
        for (int k = 0; k < 3; k++) place(others[k], c.start[k].x, c.start[k].z, c.start[k].vx, c.start[k].vz);
        ai_bike_ahead(robot, 1);  // every slot's footprint made before the step, as in a race
        ai_field_hold();
        if (c.moved >= 0) {
            Bike* m = all[c.moved];
            if (c.reset) bike_reset(m);
            if (!c.reset || !std::isnan(c.to.x)) place(m, c.to.x, c.to.z, c.to.vx, c.to.vz);
            ai_field_renew(c.moved);
        }
        const Bike* held_apart = ai_bike_ahead(robot, 1);
        const Bike* held_edges = ai_bike_ahead(robot, 0);
        ai_field_release();
        const Bike* full = ai_bike_ahead(robot, 0);
        EXPECT_EQ(held_apart, full) << "case " << at;
        EXPECT_EQ(held_edges, full) << "case " << at;
        if (c.expected != -2) {
            EXPECT_EQ(full, c.expected < 0 ? nullptr : others[c.expected]) << "case " << at;
        }
    }
}

}  // namespace
