// Whole bikes riding on test grounds through the collision step, the world
// step and the force step: resting, accelerating through the gears, braking,
// landing, rolling down a slope, keeping upright, arcade leaning.
#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Ride : RideFixture {
    // Rides to the speed at a part throttle, then holds it.
    void ride_to(Bike* b, float speed, int max_ticks = 20 * 128) {
        bike_set_clutch(b, 1);
        for (int i = 0; i < max_ticks && forward_speed(b) < speed; i++) {
            bike_set_throttle(b, 0.6f);
            tick();
        }
        bike_set_throttle(b, 0);
    }
    static float lean(const Bike* b) { return phys_body_lean_angle(b->bodies[kBodyFrame]); }
    static float wheel_surface_speed(const Bike* b, int wheel) {
        const WheelInfoRef w = wheel == kWheelFront ? WheelInfoRef{kJointFrontAxle, &b->model.front}
                                                    : WheelInfoRef{kJointRearAxle, &b->model.rear};
        return float(dJointGetHingeAngleRate(b->joints[w.joint])) * (w.info->ring_radius + w.info->tube_radius);
    }
    struct WheelInfoRef {
        int joint;
        const BikeWheelInfo* info;
    };
    static float max_body_speed(const Bike* b) {
        float m = 0;
        for (dBodyID body : b->bodies) m = std::fmax(m, vec_length(body_vel(body)));
        return m;
    }
};

// A bike set down on flat ground comes to rest on its tyres and suspension,
// carrying its weight on the two wheels' soft contacts.
TEST_F(Ride, ABikeSettlesOnItsWheels) {
    g_race.start_tick = 1 << 20;  // standing still before the start is no mishap
    Bike* b = place_bike(60, 60);
    bike_set_sit_dab(b, 1);
    run(int(3.5 * 128));
    Vec3f before[kBikeBodies];
    for (int i = 0; i < kBikeBodies; i++) before[i] = body_pos(b->bodies[i]);
    float fastest = 0;
    for (int i = 0; i < 64; i++) {
        tick();
        fastest = std::fmax(fastest, max_body_speed(b));
    }
    // At rest: nothing drifts. (The seated rider sits on the edge of its hard
    // seat spring and shivers there by a thousandth of a foot.)
    for (int i = 0; i < kBikeBodies; i++) EXPECT_LT(vec_length(body_pos(b->bodies[i]) - before[i]), 0.003f) << i;
    EXPECT_LT(fastest, 0.15f);
    float weight = b->total_mass * 32;  // 446.7 lbf for this row
    EXPECT_NEAR(weight, 446.7f, 0.1f);
    float carried = 0;
    for (const WheelContact& w : b->wheels) {
        ASSERT_GT(w.depth, 0);
        ASSERT_LT(w.depth, w.tube_radius);
        float load = float(w.feedback.f1[1]);
        carried += load;
        // The tyre's own spring at its depth carries the wheel's load.
        float t = w.depth / w.tube_radius;
        EXPECT_NEAR((1000 + 24000 * t * t * t) * w.depth, load, load * 0.05f);
    }
    EXPECT_NEAR(carried, weight, weight * 0.02f);
    float fork = float(dJointGetSliderPosition(b->joints[kJointFork]));
    float arm = float(dJointGetHingeAngle(b->joints[kJointSwingarm]));
    EXPECT_LT(fork, -0.05f);
    EXPECT_GT(fork, -b->model.fork_travel);
    EXPECT_LT(arm, -0.02f);
    EXPECT_GT(arm, -b->model.swingarm_travel);
    EXPECT_EQ(b->mishap, 0) << "only the tyres touch the ground";
    EXPECT_EQ(b->crash_timer, 0);
}

// Full throttle with automatic shifting: each upshift comes when the rear
// wheel turns the engine past the row's up-shift speed, on a 32-tick beat.
TEST_F(Ride, FullThrottleRunsUpThroughTheGears) {
    use_ground(2.0f, flat_ground(0), 8);  // 1024 ft
    Bike* b = place_bike(500, 1000);
    bike_set_auto_shift(b, 1);
    bike_set_sit_dab(b, 1);
    run(128);
    bike_set_sit_dab(b, 0);
    bike_set_clutch(b, 1);
    bike_set_throttle(b, 1);
    int gear = b->gear;
    float last_speed = 0;
    std::vector<int> shift_ticks;
    for (int i = 0; i < 12 * 128; i++) {
        float ratio = bike_overall_ratio(b);
        int32_t t = g_race.tick;
        tick();
        // The engine speed the rear wheel asked for in the old gear, when the force step shifted.
        float wheel_rpm = ratio * float(dJointGetHingeAngleRate(b->joints[kJointRearAxle])) * kRadPerSecToRpm;
        if (b->gear != gear) {
            EXPECT_EQ(b->gear, gear + 1) << "only up at full throttle";
            EXPECT_EQ(t & 31, 0);
            EXPECT_GT(wheel_rpm, b->model.upshift_rpm);
            EXPECT_LT(wheel_rpm, b->model.upshift_rpm * 1.1f) << "gear " << gear;
            shift_ticks.push_back(t);
            gear = b->gear;
        }
        if (i % 128 == 127) {
            float v = forward_speed(b);
            EXPECT_GT(v, last_speed - 0.5f);
            last_speed = v;
        }
    }
    EXPECT_EQ(gear, 4) << "fifth, the top gear of this row";
    EXPECT_GT(last_speed, 120);
    EXPECT_LT(std::fabs(lean(b)), 0.05f);
    EXPECT_EQ(shift_ticks.size(), 4u);
}

// Braking from 40 ft/s: the bike stops in a plausible distance; the front
// antilock keeps the front wheel turning while the plain rear brake locks it.
// The rear antilock lets go whenever the tyre slides, so it locks only briefly.
TEST_F(Ride, BrakingStopsTheBikeAndAntilockKeepsTheWheelTurning) {
    use_ground(2.0f, flat_ground(0), 8);
    for (int rear_abs : {0, 1}) {
        Bike* b = place_bike(500, 1000);
        bike_set_auto_shift(b, 1);
        bike_set_rear_abs(b, rear_abs);
        run(64);
        ride_to(b, 40);
        ASSERT_GE(forward_speed(b), 40);
        Vec3f start = body_pos(b->bodies[kBodyFrame]);
        bike_set_clutch(b, 0);
        bike_set_front_brake(b, 1);
        bike_set_rear_brake(b, 1);
        int front_locked = 0, rear_locked = 0, sliding = 0;
        int ticks = 0;
        while (forward_speed(b) > 0.5f && ticks < 10 * 128) {
            tick();
            ticks++;
            float v = forward_speed(b);
            if (v > 3) {
                sliding++;
                front_locked += wheel_surface_speed(b, kWheelFront) < 0.2f * v;
                rear_locked += wheel_surface_speed(b, kWheelRear) < 0.2f * v;
            }
        }
        float distance = vec_length(body_pos(b->bodies[kBodyFrame]) - start);
        EXPECT_LT(forward_speed(b), 0.5f) << "stopped";
        EXPECT_GT(distance, 1600.0f / 64) << "no better than full grip allows";
        EXPECT_LT(distance, 120) << rear_abs;
        EXPECT_EQ(front_locked, 0);
        if (rear_abs)
            EXPECT_LT(rear_locked, sliding / 4);
        else
            EXPECT_GT(rear_locked, sliding * 3 / 4);
        EXPECT_LT(std::fabs(lean(b)), 0.1f);
        bike_free(b);
        bikes.clear();
    }
}

// Dropped from 3 ft the bike lands on its tyres and suspension, without a part
// touching the ground, and settles where it rests when set down.
TEST_F(Ride, ADroppedBikeLandsOnItsSuspensionAndSettles) {
    g_race.start_tick = 1 << 20;
    Bike* rest = place_bike(40, 40);
    Bike* drop = make_bike();
    shapes.give(drop);
    put(drop, 80, 40, 0, 3);
    bike_set_sit_dab(rest, 1);
    bike_set_sit_dab(drop, 1);
    float deepest_fork = 0, deepest_rest = 0;
    for (int i = 0; i < 5 * 128; i++) {
        tick();
        deepest_fork = std::fmin(deepest_fork, float(dJointGetSliderPosition(drop->joints[kJointFork])));
        deepest_rest = std::fmin(deepest_rest, float(dJointGetSliderPosition(rest->joints[kJointFork])));
    }
    EXPECT_LT(deepest_fork, deepest_rest - 0.1f) << "the landing compresses the fork";
    EXPECT_GT(deepest_fork, -drop->model.fork_travel + 0.01f) << "without bottoming out";
    EXPECT_EQ(drop->mishap, 0);
    EXPECT_EQ(drop->crash_timer, 0);
    EXPECT_LT(max_body_speed(drop), 0.15f);
    EXPECT_NEAR(body_pos(drop->bodies[kBodyFrame]).y, body_pos(rest->bodies[kBodyFrame]).y, 0.01f);
    EXPECT_NEAR(body_pos(drop->bodies[kBodyFrame]).z, 43.6f, 0.5f) << "straight down";
}

TEST_F(Ride, ABikeRollsDownASlope) {
    use_ground(2.0f, slope_ground(10));  // rising along +z: the bike faces downhill
    Bike* b = place_bike(60, 200);
    bike_set_clutch(b, 0);
    float y0 = body_pos(b->bodies[kBodyFrame]).y;
    run(3 * 128);
    float v = forward_speed(b);
    // Gravity along the slope is 32 sin 10 = 5.6 ft/s^2; rolling resistance takes some.
    EXPECT_GT(v, 3 * 3.0f);
    EXPECT_LT(v, 3 * 5.6f);
    EXPECT_LT(body_pos(b->bodies[kBodyFrame]).y, y0 - 2);
    EXPECT_LT(std::fabs(lean(b)), 0.1f);
    EXPECT_EQ(b->mishap, 0);
}

// At 20 ft/s the assists keep a nudged bike upright; without roll damping and
// leveling it falls over.
TEST_F(Ride, TheAssistsKeepARidingBikeUpright) {
    use_ground(2.0f, flat_ground(0), 8);
    for (int assists : {1, 0}) {
        Bike* b = place_bike(500, 1000);
        run(64);
        ride_to(b, 20);
        if (!assists) {
            bike_set_roll_damping(b, 0);
            bike_set_leveling(b, 0);
        }
        dBodyAddTorque(b->bodies[kBodyFrame], 0, 0, 200);  // a nudge to the left
        float worst = 0;
        for (int i = 0; i < 5 * 128; i++) {
            bike_set_throttle(b, forward_speed(b) < 20 ? 0.4f : 0);
            tick();
            worst = std::fmax(worst, std::fabs(lean(b)));
        }
        if (assists)
            EXPECT_LT(worst, 0.3f);
        else
            EXPECT_GT(worst, 1.0f);
        bike_free(b);
        bikes.clear();
    }
}

// Steering right with the lean-target steering turns right, leaning into the turn.
TEST_F(Ride, SteeringRightTurnsRight) {
    use_ground(2.0f, flat_ground(0), 8);
    Bike* b = place_bike(500, 1000);
    bike_set_direct_steering(b, 0);
    run(64);
    ride_to(b, 20);
    for (int i = 0; i < 3 * 128; i++) {
        bike_set_steer(b, 0.1f);
        bike_set_throttle(b, forward_speed(b) < 20 ? 0.4f : 0);
        tick();
    }
    const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
    EXPECT_LT(r[2], -0.3) << "the nose swung toward +x";
    EXPECT_LT(lean(b), -0.1f);
    EXPECT_GT(lean(b), -0.6f);
}

// The arcade lean motor turns with the bike: heading off the z axis.
TEST_F(Ride, ArcadeLeanFollowsTheSteering) {
    use_ground(2.0f, flat_ground(0), 8);
    Bike* b = place_bike(700, 500, 2.0f);
    bike_set_arcade_physics(b, 1);
    run(64);
    ride_to(b, 20);
    for (float steer : {0.5f, -0.3f}) {
        for (int i = 0; i < 2 * 128; i++) {
            bike_set_steer(b, steer);
            bike_set_throttle(b, forward_speed(b) < 20 ? 0.4f : 0);
            tick();
        }
        EXPECT_NEAR(lean(b), -steer * kPi / 4, 0.05f) << steer;
    }
}

// Full throttle with the wheels in the air, in every gear: the drivetrain stays
// finite and the automatic shifting waits for the rear wheel to carry load.
TEST_F(Ride, FullThrottleInTheAir) {
    Bike* b = make_bike("kx125");
    bike_translate(b, 60, 500, 60);
    bike_set_auto_shift(b, 1);
    bike_set_clutch(b, 1);
    bike_set_throttle(b, 1);
    for (int gear = 0; gear < 6; gear++) {
        bike_set_gear(b, gear);
        for (int i = 0; i < 128; i++) {
            // Hold it up: free fall would land it.
            for (dBodyID body : b->bodies) dBodyAddForce(body, 0, 32 * 1.0 * [&] {
                dMass m;
                dBodyGetMass(body, &m);
                return m.mass;
            }(), 0);
            tick();
        }
        EXPECT_EQ(b->gear, gear);
        EXPECT_TRUE(std::isfinite(b->engine_speed));
        EXPECT_TRUE(std::isfinite(b->crank_angle));
        for (dBodyID body : b->bodies) EXPECT_TRUE(std::isfinite(body_pos(body).y + body_vel(body).y));
        EXPECT_GT(bike_engine_rpm(b), 1000);
    }
}

}  // namespace
