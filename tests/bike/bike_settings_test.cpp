// Setters clamp and store, crashed bikes refuse the rider's inputs, the setup
// defaults, the flag groups and the accessors.
#include "bike/bike_settings.h"

#include "bike/drivetrain.h"
#include "bike_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Reads a bike's fields, body masses and accessors straight after each setup call, without
// stepping the world. One table drives the single-value setters through function pointers, and the
// tests after it write out the expected defaults, setup results, mass split and unit conversions
// as numbers. Each test makes its own bike, but the calls inside a test build on one another: the
// flag and mass checks depend on what earlier calls left behind.
constexpr float kPi = std::numbers::pi_v<float>;

using BikeSettings = PhysFixture;

// One row of the setter table. Both members are plain function pointers, so a setter must match
// void(Bike*, float) exactly, and a getter can be a lambda only if it captures nothing. The
// crashed flag comes last with a default so that most rows can leave it out.
struct SetterCase {
    const char* name;
    void (*set)(Bike*, float);
    float (*get)(const Bike*);
    float input, expected;
    bool crashed = false;
};

// The argument is pasted after b->, so a nested path such as assists.leveling works as well as a
// direct field.
#define FIELD(f) [](const Bike* b) { return b->f; }

TEST_F(BikeSettings, EverySetterClampsAndStores) {
    // Crashing does not zero every input: throttle, sit/dab, back up and lean must read 0, while
    // clutch and steer still store 0.5 and 0.25. The NaN rows matter because every ordered
    // comparison with NaN is false, so a clamp built from plain comparisons can let it through.
    // Rows that share a name are told apart by the input printed on failure.
    const SetterCase cases[] = {
        {"throttle", bike_set_throttle, FIELD(throttle), 0.4f, 0.4f},
        {"throttle", bike_set_throttle, FIELD(throttle), 7, 1},
        {"throttle", bike_set_throttle, FIELD(throttle), -1, 0},
        {"throttle crashed", bike_set_throttle, FIELD(throttle), 1, 0, true},
        {"throttle NaN", bike_set_throttle, FIELD(throttle), NAN, 0},
        {"clutch", bike_set_clutch, FIELD(clutch), 1.5f, 1},
        {"clutch crashed", bike_set_clutch, FIELD(clutch), 0.5f, 0.5f, true},
        {"front brake", bike_set_front_brake, FIELD(front_brake), -0.5f, 0},
        {"rear brake", bike_set_rear_brake, FIELD(rear_brake), 2, 1},
        {"steer", bike_set_steer, FIELD(steer), -3, -1},
        {"steer crashed", bike_set_steer, FIELD(steer), 0.25f, 0.25f, true},
        {"steer NaN", bike_set_steer, FIELD(steer), NAN, 0},
        {"sit/dab", bike_set_sit_dab, FIELD(sit_dab), 0.7f, 0.7f},
        {"sit/dab crashed", bike_set_sit_dab, FIELD(sit_dab), 1, 0, true},
        {"back up", bike_set_back_up, FIELD(back_up), 4, 1},
        {"back up crashed", bike_set_back_up, FIELD(back_up), 1, 0, true},
        {"lean", bike_set_lean, FIELD(lean), -2, -1},
        {"lean crashed", bike_set_lean, FIELD(lean), 0.5f, 0, true},
        {"roll damping", bike_set_roll_damping, FIELD(assists.roll_damping), 250, 200},
        {"leveling", bike_set_leveling, FIELD(assists.leveling), -5, 0},
        {"roll limit factor", bike_set_roll_limit_factor, FIELD(assists.roll_limit_factor), 100, 64},
        {"roll limit angle", bike_set_roll_limit_angle, FIELD(assists.roll_limit_angle), 4, kPi},
        {"steering damping", bike_set_steering_damping, FIELD(assists.steering_damping), 101, 100},
        {"steering strength", bike_set_steering_strength, FIELD(assists.steering_strength), 300, 200},
        {"max steering force", bike_set_max_steering_force, FIELD(assists.max_steering_force), 2000, 1000},
        {"direct steering", bike_set_direct_steering, FIELD(assists.direct_steering), 0.5f, 0.5f},
        {"slow damping speed", bike_set_slow_damping_speed, FIELD(assists.slow_damping_speed), 150, 100},
        {"slow damping factor", bike_set_slow_damping_factor, FIELD(assists.slow_damping_factor), 0, 1},
        {"landing falloff", bike_set_landing_damping_falloff, FIELD(assists.landing_damping_falloff), 2, 1},
        {"landing factor", bike_set_landing_damping_factor, FIELD(assists.landing_damping_factor), 0.5f, 1},
        {"landing factor", bike_set_landing_damping_factor, FIELD(assists.landing_damping_factor), 5, 3},
        {"auto clutch", bike_set_auto_clutch_rpm, FIELD(assists.auto_clutch_rpm), 9000, 5000},
        {"front brake torque", bike_set_front_brake_torque, FIELD(assists.front_brake_torque), 600, 500},
        {"rear brake torque", bike_set_rear_brake_torque, FIELD(assists.rear_brake_torque), -1, 0},
        {"max dab speed", bike_set_max_dab_speed, FIELD(assists.max_dab_speed), 5, 7},
        {"max dab speed", bike_set_max_dab_speed, FIELD(assists.max_dab_speed), 40, 30},
        {"full lock speed", bike_set_full_lock_speed, FIELD(assists.full_lock_speed), 0.2f, 1},
        {"full lock speed", bike_set_full_lock_speed, FIELD(assists.full_lock_speed), 500, 500},
        {"restricted lock speed", bike_set_restricted_lock_speed, FIELD(assists.restricted_lock_speed), -3, 1},
        // Held to 0..pi/4: near -0.12 rad the lock limiter would divide by zero.
        {"restricted lock angle", bike_set_restricted_lock_angle, FIELD(assists.restricted_lock_angle), -0.12f, 0},
        {"restricted lock angle", bike_set_restricted_lock_angle, FIELD(assists.restricted_lock_angle), 2, kPi / 4},
        {"restricted lock angle", bike_set_restricted_lock_angle, FIELD(assists.restricted_lock_angle), 0.1f, 0.1f},
    };
    // One bike serves all rows, so a field enters a row holding what the row before stored;
    // throttle is 1 when the -1 row has to bring it to 0.
    Bike* b = make_bike();
    for (const SetterCase& c : cases) {
        // Set on every row, so that a crashed row does not carry over: the throttle NaN row
        // follows one and must run uncrashed.
        b->crash_timer = c.crashed ? 100 : 0;
        c.set(b, c.input);
        // Compared exactly, since a clamp yields either the input itself or the limit.
        EXPECT_EQ(c.get(b), c.expected) << c.name << " " << c.input;
    }
}

TEST_F(BikeSettings, SetupDefaults) {
    Bike* b = make_bike();  // crf450(2013): 13/48, fork spring 376.303..913.878
    const BikeAssists& a = b->assists;
    // Paired with got by position, and a failure prints only the index, so a new assist must go in
    // at the same place in both lists. The loop takes its length from got.
    const float expected[] = {60, 20, 10, kPi / 4, 45, 75, 400, 1, 0, 1, 0.25f, 2, 5000, 250, 250, 30, 10, 50, kPi / 36};
    const float got[] = {a.roll_damping, a.leveling, a.roll_limit_factor, a.roll_limit_angle, a.steering_damping,
                         a.steering_strength, a.max_steering_force, a.direct_steering, a.slow_damping_speed,
                         a.slow_damping_factor, a.landing_damping_falloff, a.landing_damping_factor, a.auto_clutch_rpm,
                         a.front_brake_torque, a.rear_brake_torque, a.max_dab_speed, a.full_lock_speed,
                         a.restricted_lock_speed, a.restricted_lock_angle};
    for (size_t i = 0; i < sizeof got / sizeof got[0]; i++) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(b->assist_flags, 0x0D);
    EXPECT_FLOAT_EQ(b->final_drive, 48.0f / 13);
    // The default spring is the midpoint of the model's range, about 645.09.
    EXPECT_FLOAT_EQ(b->fork_spring, (376.303f + 913.878f) / 2);
    EXPECT_FLOAT_EQ(b->fork_preload, 1.0f / 24);
    EXPECT_FLOAT_EQ(b->fork_oil_level, 5.0f / 12);
    EXPECT_FLOAT_EQ(b->fork_compression, 60);
    EXPECT_FLOAT_EQ(b->shock_compression, 800);
    EXPECT_FLOAT_EQ(b->rider_forward_damping, 0.5f);
}

TEST_F(BikeSettings, SetupRules) {
    Bike* b = make_bike();
    // 13/48 with the countershaft 20 teeth smaller: at least 3 teeth.
    bike_set_sprockets(b, -20, 0);
    // 13 - 20 is -7, raised to 3, and 48 / 3 = 16.
    EXPECT_FLOAT_EQ(b->final_drive, 16);
    bike_set_sprockets(b, 1, -2);
    // Offsets count from the stock 13/48 and not from the previous call, giving 14 and 46.
    EXPECT_FLOAT_EQ(b->final_drive, 46.0f / 14);

    // Compression 3 stores 120, twice the default 60 and not three times it; the shock's 0.5 below
    // stores 400, half its default 800.
    EXPECT_EQ(bike_set_fork(b, 3, -1, 0.5f, 2, 0), 1);
    EXPECT_FLOAT_EQ(b->fork_compression, 120);
    EXPECT_FLOAT_EQ(b->fork_rebound, 0);
    EXPECT_FLOAT_EQ(b->fork_spring, (376.303f + 913.878f) / 2);
    EXPECT_FLOAT_EQ(b->fork_preload, 1.0f / 12);
    EXPECT_FLOAT_EQ(b->fork_oil_level, 5.0f / 12);
    EXPECT_EQ(bike_set_shock(b, 0.5f, 2, 1, -1), 1);
    EXPECT_FLOAT_EQ(b->shock_compression, 400);
    EXPECT_FLOAT_EQ(b->shock_rebound, 1300);
    EXPECT_FLOAT_EQ(b->shock_spring, 5174.16f);
    EXPECT_FLOAT_EQ(b->shock_preload, 0);

    bike_set_rider_springs(b, 2, -1);
    EXPECT_EQ(b->rider_vertical_spring, 1);
    EXPECT_EQ(b->rider_forward_spring, 0);
    bike_set_rider_damping(b, 0.25f, 0.75f);
    EXPECT_EQ(b->rider_vertical_damping, 0.25f);
    EXPECT_EQ(b->rider_forward_damping, 0.75f);

    // Flag groups change only their own bits.
    bike_set_stop_wheelies(b, 6);
    EXPECT_EQ(b->assist_flags, 0x0D);  // 6 & 3 = 2: bit 2 only, which was set
    // The level sits one bit up in the flags: 3 becomes 0x06, which adds only 0x02 to 0x0D.
    bike_set_stop_wheelies(b, 3);
    EXPECT_EQ(bike_get_stop_wheelies(b), 3);
    EXPECT_EQ(b->assist_flags, 0x0F);
    bike_set_stop_wheelies(b, 0);
    bike_set_auto_shift(b, 1);
    bike_set_arcade_physics(b, 7);
    bike_set_front_abs(b, 0);
    bike_set_rear_abs(b, 1);
    bike_set_dab_when_stopped(b, 1);
    bike_set_keep_direct_steering(b, 0);
    // The low four bits are all clear: level 0 removed 0x06, and front ABS and keep direct
    // steering, both switched off, removed 0x01 and 0x08.
    EXPECT_EQ(b->assist_flags, 0x10 | 0x20 | 0x40 | 0x80);
    // The 7 passed in counts as plain on and reads back as 1, without spilling into neighbouring
    // bits.
    EXPECT_EQ(bike_get_arcade_physics(b), 1);
    EXPECT_EQ(bike_get_front_abs(b), 0);
    EXPECT_EQ(bike_get_keep_direct_steering(b), 0);
}

TEST_F(BikeSettings, RiderMassSplitMovesMassBetweenRiderAndFrame) {
    Bike* b = make_bike();
    auto mass = [](dBodyID body) {
        dMass m;
        dBodyGetMass(body, &m);
        return m.mass;
    };
    double frame = mass(b->bodies[kBodyFrame]), rider = mass(b->bodies[kBodyRider]);
    // The whole rider is 175 / 32 = 5.469; by default a third of it, 1.823, sits on the rider body
    // and the rest on the frame.
    EXPECT_NEAR(rider, 175.0 / 32 / 3, 1e-6);
    bike_set_rider_mass_split(b, 0.5f);
    EXPECT_NEAR(mass(b->bodies[kBodyRider]), 175.0 / 64, 1e-6);
    // At a split of 0.5 the rider body gains about 0.911, which the frame must lose. The tolerance
    // leaves room for rounding.
    EXPECT_NEAR(mass(b->bodies[kBodyFrame]) + mass(b->bodies[kBodyRider]), frame + rider, 1e-5);
    float total = b->total_mass;
    // A rider without mass would end the program in the physics library.
    bike_set_rider_mass_split(b, 0);
    EXPECT_GT(mass(b->bodies[kBodyRider]), 0);
    // Exact equality: changing the split must leave the stored total as it was.
    EXPECT_EQ(b->total_mass, total);
}

TEST_F(BikeSettings, AccessorsReadTheBike) {
    Bike* b = make_bike("yz125", "1234567890");
    EXPECT_STREQ(bike_get_model_name(b), "yz125");
    EXPECT_STREQ(bike_get_class(b), "125");
    // Ten digits went in and only the first seven are kept.
    EXPECT_STREQ(bike_get_number_text(b), "1234567");
    EXPECT_EQ(bike_get_rev_limit(b), 12750);
    EXPECT_EQ(bike_get_frame_body(b), b->bodies[kBodyFrame]);
    EXPECT_EQ(bike_get_rider_body(b), b->bodies[kBodyRider]);
    EXPECT_EQ(bike_get_bike_texture_name(b), nullptr);  // nothing was loaded

    // Forward is -z of the frame: 10 ft/s forward is 6.818182 mph, backwards negative.
    dBodySetLinearVel(b->bodies[kBodyFrame], 3, 1, -10);
    // 10 * 3600 / 5280 = 6.818182. The sideways 3 and upward 1 must not count; the full speed
    // would give about 7.15.
    EXPECT_NEAR(bike_speed_mph(b), 6.818182f, 1e-5f);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 1, 0, std::numbers::pi);  // turned round
    // Only the orientation changes. The velocity stays in world axes, so the same motion now runs
    // backwards along the frame.
    dBodySetRotation(b->bodies[kBodyFrame], r);
    EXPECT_NEAR(bike_speed_mph(b), -6.818182f, 1e-5f);
    b->engine_speed = 1000;
    // Engine speed is in radians per second: 1000 * 60 / (2 * pi) = 9549.296.
    EXPECT_NEAR(bike_engine_rpm(b), 9549.296f, 1e-2f);
}

}  // namespace
