// The gearbox, the engine's torque curves, the clutch and the brakes, each
// against the rules of its row; the engine itself in the ride tests.
#include "bike/drivetrain.h"

#include "bike/bike_settings.h"
#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Drivetrain = RideFixture;

TEST_F(Drivetrain, GearsStayWithinTheBox) {
    Bike* five = make_bike("crf450(2013)");   // no sixth gear
    Bike* six = make_bike("250sxf(2013)");
    bike_set_gear(five, 5);
    EXPECT_EQ(five->gear, 4);
    bike_set_gear(six, 5);
    EXPECT_EQ(six->gear, 5);
    bike_set_gear(six, 9);
    EXPECT_EQ(six->gear, 5);
    bike_set_gear(five, -3);
    EXPECT_EQ(five->gear, 0);

    // One gear per press: the input has to come back to 0 in between.
    bike_shift(five, 1);
    bike_shift(five, 1);
    EXPECT_EQ(five->gear, 1);
    bike_shift(five, 0);
    bike_shift(five, 1);
    EXPECT_EQ(five->gear, 2);
    bike_shift(five, -1);
    EXPECT_EQ(five->gear, 1);
    bike_shift(five, 2);  // not a shift input
    EXPECT_EQ(five->gear, 1);
    EXPECT_EQ(five->last_shift, -1);
    bike_set_gear(five, 4);
    bike_shift(five, 0);
    bike_shift(five, 1);
    EXPECT_EQ(five->gear, 4) << "fifth is the top";
    // A crashed rider does not shift.
    bike_shift(five, 0);
    five->crash_timer = 40;
    bike_shift(five, -1);
    EXPECT_EQ(five->gear, 4);
    EXPECT_EQ(five->last_shift, 0);
}

TEST_F(Drivetrain, TorqueFollowsTheCurvesOnePointPer500Rpm) {
    Bike* b = make_bike();
    const TorqueCurve& full = b->model.full_torque;
    const TorqueCurve& closed = b->model.closed_torque;
    struct Case {
        float rpm, throttle, expected;
    } cases[] = {
        {0, 1, 5},
        {-300, 1, 5},                                   // below idle: point 0
        {1500, 0, 0},                                   // the closed curve crosses zero at idle
        {12000, 1, 0},                                  // the full curve crosses zero at the rev limit
        {11250, 1, (full.p[22] + full.p[23]) / 2},
        {11250, 0.5f, closed.p[22] + ((full.p[22] + full.p[23]) / 2 - closed.p[22]) * 0.5f},
        {24500, 1, -34},                                // the last point holds
        {40000, 0, -23},
    };
    for (const Case& c : cases) {
        b->engine_speed = c.rpm / kRadPerSecToRpm;
        b->throttle = c.throttle;
        EXPECT_NEAR(bike_engine_torque(b), c.expected, 1e-3f) << c.rpm << " rpm at " << c.throttle;
    }
}

TEST_F(Drivetrain, WheelieCutDropsDriveWhileTheFrontIsUp) {
    Bike* b = make_bike();
    bike_set_stop_wheelies(b, 1);
    b->throttle = 1;
    b->engine_speed = 8000 / kRadPerSecToRpm;
    float drive = bike_engine_torque(b);
    ASSERT_GT(drive, 20);
    b->wheels[kWheelFront].depth = 0;
    b->wheels[kWheelRear].depth = 0.1f;
    EXPECT_EQ(bike_engine_torque(b), 0) << "front up, rear down, not falling back";
    dBodySetAngularVel(b->bodies[kBodyFrame], -0.1, 0, 0);  // the front coming down
    EXPECT_EQ(bike_engine_torque(b), drive);
    dBodySetAngularVel(b->bodies[kBodyFrame], 0, 0, 0);
    b->throttle = 0;
    EXPECT_LT(bike_engine_torque(b), 0) << "engine braking stays";
    b->throttle = 1;
    bike_set_stop_wheelies(b, 2);  // front brake release only
    EXPECT_EQ(bike_engine_torque(b), drive);
}

TEST_F(Drivetrain, TheAutomaticClutchOpensBelowItsRpm) {
    Bike* b = make_bike();
    struct Case {
        float rpm, lever_clutch, torque, expected;
    } cases[] = {
        {5000, 1, 100, 0},   {6000, 1, 100, 0.5f}, {7000, 1, 100, 1},     {9000, 1, 100, 1},
        {9000, 0.3f, 100, 0.3f}, {6500, 0.3f, 100, 0.3f}, {4000, 1, -50, 1}, {4000, 0.2f, -50, 0.2f},
    };
    for (const Case& c : cases) {
        b->engine_speed = c.rpm / kRadPerSecToRpm;
        b->clutch = c.lever_clutch;
        EXPECT_NEAR(bike_clutch_engagement(b, c.torque), c.expected, 1e-3f) << c.rpm << " " << c.torque;
    }
    bike_set_auto_clutch_rpm(b, 0);
    b->engine_speed = 1000 / kRadPerSecToRpm;
    b->clutch = 1;
    EXPECT_NEAR(bike_clutch_engagement(b, 10), 0.5f, 1e-3f);
}

TEST_F(Drivetrain, BrakesLetGoOfASlidingWheel) {
    Bike* b = make_bike();
    struct Case {
        uint8_t flags;
        float front_depth, rear_depth, slide, front_fmax, rear_fmax;
    } cases[] = {
        {0x00, 0.1f, 0.1f, 3, 250, 250},    // no assists: the brakes hold
        {0x08, 0.1f, 0.1f, 3, 0, 250},      // front antilock, sliding at 3 ft/s
        {0x08, 0.1f, 0.1f, 1.9f, 250, 250}, // not yet sliding
        {0x08, 0, 0.1f, 3, 250, 250},       // in the air it cannot slide
        {0x10, 0.1f, 0.1f, 3, 250, 0},      // rear antilock
        {0x04, 0.1f, 0, 0, 0, 250},         // no stoppie: front down, rear up
        {0x04, 0.1f, 0.1f, 0, 250, 250},
    };
    for (const Case& c : cases) {
        b->assist_flags = c.flags;
        b->front_brake = 1;
        b->rear_brake = 1;
        for (int w = 0; w < 2; w++) b->wheels[w].velocity = {0, 0, c.slide};
        b->wheels[kWheelFront].depth = c.front_depth;
        b->wheels[kWheelRear].depth = c.rear_depth;
        bike_drivetrain_step(b);
        EXPECT_EQ(dJointGetHingeParam(b->joints[kJointFrontAxle], dParamFMax), c.front_fmax) << int(c.flags);
        EXPECT_EQ(dJointGetHingeParam(b->joints[kJointRearAxle], dParamFMax), c.rear_fmax) << int(c.flags);
        EXPECT_EQ(dJointGetHingeParam(b->joints[kJointFrontAxle], dParamVel), 0);
    }
    b->assist_flags = 0;
    b->front_brake = 0.5f;
    bike_drivetrain_step(b);
    EXPECT_EQ(dJointGetHingeParam(b->joints[kJointFrontAxle], dParamFMax), 125);
}

// With the clutch lever pulled the engine runs free: it idles where the
// closed curve crosses zero and revs to where the full curve does.
TEST_F(Drivetrain, AFreeEngineIdlesAndRevsToItsLimit) {
    Bike* b = place_bike(60, 60);
    bike_set_sit_dab(b, 1);
    bike_set_clutch(b, 0);
    run(128);
    struct Phase {
        float throttle, seconds, rpm;
    } phases[] = {{1, 3, 12000}, {0, 6, 1500}};
    for (const Phase& p : phases) {
        bike_set_throttle(b, p.throttle);
        run(int(p.seconds * 128));
        EXPECT_NEAR(bike_engine_rpm(b), p.rpm, p.rpm * 0.01f) << p.throttle;
        EXPECT_LT(std::fabs(dJointGetHingeAngleRate(b->joints[kJointRearAxle])), 0.1) << "nothing reaches the wheel";
    }
}

}  // namespace
