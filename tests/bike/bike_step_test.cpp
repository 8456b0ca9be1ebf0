// The pieces of the force step, each against its formula: the fork and shock
// motors, the steering torque rules, the stopped-bike helpers and the mishap test.
#include "bike/bike_step.h"

#include "bike/bike_crash.h"
#include "bike/steering.h"
#include "bike/suspension.h"
#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <numbers>

namespace {

struct ForceStep : RideFixture {
    Bike* b = nullptr;
    void SetUp() override {
        RideFixture::SetUp();
        b = make_bike();
        bike_translate(b, 50, 10, 50);
    }
    Vec3f steering_axis_world() const {
        Vec3f s = vec_normalize_or(b->model.fork_upper_position - b->model.fork_lower_position, {0, 1, 0});
        dVector3 w;
        dBodyVectorToWorld(b->bodies[kBodyFrame], s.x, s.y, s.z, w);
        return phys_vec(w);
    }
    // The steering torque of one pass of the normal steering.
    float steer_torque() {
        for (dBodyID body : b->bodies) dBodySetTorque(body, 0, 0, 0);
        bike_steer_normal(b);
        return vec_dot(phys_vec(dBodyGetTorque(b->bodies[kBodyFrontWheel])), steering_axis_world());
    }
    // Everything rolling forward at v, wheels turning with it.
    void rolling(float v) {
        for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -v);
        dBodySetAngularVel(b->bodies[kBodyFrontWheel], -v / (5.0 / 6 + 1.0 / 3), 0, 0);
        dBodySetAngularVel(b->bodies[kBodyRearWheel], -v / (0.75 + 1.0 / 3), 0, 0);
    }
};

TEST_F(ForceStep, ForkAirSpringCoilAndDamping) {
    dJointID fork = b->joints[kJointFork];
    Vec3f axis = vec_normalize_or(b->model.fork_upper_position - b->model.fork_lower_position, {0, 1, 0});
    const double travel = 1, gap = travel + b->fork_oil_level, preload = b->fork_preload, spring = b->fork_spring;
    auto expected = [&](double x, double v) {
        double c = std::fmin(std::fmax(-x, 0.0), travel);
        double f = 82.4616928 * (std::pow(gap / (gap - c), double(1.4f)) - 1) + (preload - x) * spring -
                   v * (v >= 0 ? b->fork_rebound : b->fork_compression);
        return f * std::fmin(std::fmax(x / (-travel / 32), 0.0), 1.0);
    };
    struct Case {
        double x, v;
    } cases[] = {{0, 0},       {0, -3},   {0.02, -3}, {-1.0 / 4096, -3}, {-1.0 / 4096, 3}, {-1.0 / 32, 0},
                 {-1.0 / 64, 0}, {-0.5, -2}, {-0.5, 3},  {-0.95, 0},        {-0.3, 40}};
    Vec3f rest = body_pos(b->bodies[kBodyForkLower]);
    for (const Case& c : cases) {
        // Slide the lower fork up the axis by the compression, moving at the rate.
        Vec3f p = rest + axis * float(-c.x);
        dBodySetPosition(b->bodies[kBodyForkLower], p.x, p.y, p.z);
        dBodySetLinearVel(b->bodies[kBodyForkLower], -axis.x * c.v, -axis.y * c.v, -axis.z * c.v);
        ASSERT_NEAR(dJointGetSliderPosition(fork), c.x, 1e-5);
        ASSERT_NEAR(dJointGetSliderPositionRate(fork), c.v, 1e-5);
        bike_fork_force(b);
        double f = expected(dJointGetSliderPosition(fork), dJointGetSliderPositionRate(fork));
        EXPECT_NEAR(dJointGetSliderParam(fork, dParamFMax), std::fabs(f), 1e-3 + 1e-5 * std::fabs(f)) << c.x << " " << c.v;
        EXPECT_EQ(dJointGetSliderParam(fork, dParamVel), f >= 0 ? 100 : 0) << c.x << " " << c.v;
    }
}

TEST_F(ForceStep, ShockThroughItsLinkage) {
    dJointID arm = b->joints[kJointSwingarm];
    const BikeInfo& m = b->model;
    const double travel = m.swingarm_travel, k0 = m.shock_ratio_extended, k1 = m.shock_ratio_compressed;
    auto expected = [&](double a, double w) {
        double s = -a / travel, r = k0 + (k1 - k0) / travel * s, xs = k0 * s + 0.5 * s * (k1 - k0) / travel * s;
        double d = -w * (w >= 0 ? b->shock_rebound : b->shock_compression);
        return std::fmin(std::fmax(a / (-travel / 32), 0.0), 1.0) * (d * r * r + (xs + b->shock_preload) * b->shock_spring * r);
    };
    dBodyID swingarm = b->bodies[kBodySwingarm];
    Vec3f pivot = m.swingarm_pivot + Vec3f{50, 10, 50};
    Vec3f rest = body_pos(swingarm);
    for (double a : {0.02, 0.0, -1.0 / 4096, -0.55 / 32, -0.1, -0.3, -0.5}) {
        for (double w : {0.0, -2.0, 1.5}) {
            // Turn the swingarm about its pivot (compressed: the rear axle goes up).
            dMatrix3 r;
            dRFromAxisAndAngle(r, 1, 0, 0, a);
            dBodySetRotation(swingarm, r);
            Vec3f d = rest - pivot;
            Vec3f p = pivot + Vec3f{d.x, float(r[5] * d.y + r[6] * d.z), float(r[9] * d.y + r[10] * d.z)};
            dBodySetPosition(swingarm, p.x, p.y, p.z);
            dBodySetAngularVel(swingarm, w, 0, 0);
            ASSERT_NEAR(dJointGetHingeAngle(arm), a, 1e-5);
            bike_shock_force(b);
            double t = expected(dJointGetHingeAngle(arm), dJointGetHingeAngleRate(arm));
            EXPECT_NEAR(dJointGetHingeParam(arm, dParamFMax), std::fabs(t), 1e-3 + 1e-5 * std::fabs(t)) << a << " " << w;
            EXPECT_EQ(dJointGetHingeParam(arm, dParamVel), t >= 0 ? 100 : 0);
        }
    }
}

TEST_F(ForceStep, InTheAirOnlyTheBarsAreCentred) {
    b->wheels[kWheelFront].depth = 0;
    bike_set_steer(b, 1);
    bike_set_keep_direct_steering(b, 0);
    EXPECT_NEAR(steer_torque(), 0, 1e-4f) << "no direct steering while the front is light";
    bike_set_keep_direct_steering(b, 1);
    EXPECT_NEAR(steer_torque(), 75 * 1.5f, 1e-3f);
    EXPECT_EQ(b->landing_factor, 2) << "the landing damping is armed";
}

TEST_F(ForceStep, ACollisionTimerHoldsTheStabilisingTorqueBack) {
    b->wheels[kWheelFront].depth = 0.1f;
    b->landing_factor = 1;
    struct Case {
        float timer, roll_rate, torque;
    } cases[] = {
        {0, 1, 60 * 1.5f},           // roll damping 60 times the roll rate
        {256, 1, -60 * 1.5f},        // turned round for a rammer
        {224, 1, -30 * 1.5f},        // half way
        {100, 5, 200 * 92.0f / 192 * 1.5f},  // limited to 200 * 92/192
        {0, 5, 400},                 // the steering force limit
    };
    for (const Case& c : cases) {
        rolling(20);
        dBodySetAngularVel(b->bodies[kBodyFrame], 0, 0, c.roll_rate);
        b->collision_timer = c.timer;
        EXPECT_NEAR(steer_torque(), c.torque, 0.05f) << c.timer << " " << c.roll_rate;
    }
}

TEST_F(ForceStep, DirectSteeringSkipsTheLeanTarget) {
    b->wheels[kWheelFront].depth = 0.1f;
    b->landing_factor = 1;
    rolling(20);
    bike_set_steer(b, 0.5f);
    EXPECT_NEAR(steer_torque(), 75 * 0.5f * 1.5f, 0.05f);
    // Below 1 the lean-target steering takes over: at 20 ft/s and upright,
    // steering right asks for a right lean, so the bars turn left first.
    bike_set_direct_steering(b, 0);
    EXPECT_NEAR(steer_torque(), 75 * 1.5f, 0.05f);
}

// A front wheel sliding sideways beyond the lock near the ground: the limiter
// turns the upper torque limit round, so the bars are pushed into the slide.
TEST_F(ForceStep, TheLockLimiterPushesTheBarsIntoASlide) {
    bike_translate(b, 0, -10, 0);  // the wheels on the ground (h < 0)
    b->wheels[kWheelFront].depth = 0.1f;
    b->landing_factor = 1;
    rolling(20);
    EXPECT_NEAR(steer_torque(), 0, 1e-3f) << "rolling straight: nothing to limit";
    // Sliding to the right at 10 ft/s: a slip of -atan(10 / 17.8) = -0.51 rad,
    // beyond the lock of 0.349 rad at 20 ft/s and its limit L = 0.408.
    dBodySetLinearVel(b->bodies[kBodyFrontWheel], 10, 0, -20);
    EXPECT_NEAR(bike_front_slip_angle(b), -0.51f, 0.01f);
    EXPECT_NEAR(steer_torque(), -100, 0.5f) << "hi = -0.25 * 400";
    // Half a foot or more above the ground the limiter is off.
    bike_translate(b, 0, 10, 0);
    EXPECT_NEAR(steer_torque(), 0, 1e-3f);
}

struct StoppedBike : RideFixture {};

TEST_F(StoppedBike, DabWhenStoppedBrakesForTheTickOnly) {
    Bike* b = place_bike(60, 60);
    run(128);
    bike_set_dab_when_stopped(b, 1);
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -1);
    ASSERT_GT(b->wheels[kWheelFront].depth, 0);
    ASSERT_GT(b->wheels[kWheelRear].depth, 0);
    bike_step(b, 1);
    EXPECT_EQ(dJointGetHingeParam(b->joints[kJointFrontAxle], dParamFMax), 250);
    EXPECT_EQ(dJointGetHingeParam(b->joints[kJointRearAxle], dParamFMax), 250);
    EXPECT_EQ(b->front_brake, 0);
    EXPECT_EQ(b->rear_brake, 0);
    EXPECT_EQ(b->sit_dab, 0) << "put back after the tick";
    // The push toward standstill: backwards on the frame.
    EXPECT_GT(dBodyGetForce(b->bodies[kBodyFrame])[2], 0);
    // With the throttle open and the clutch in, nothing holds the bike.
    phys_world_empty_contacts(world);
    bike_set_throttle(b, 0.5f);
    bike_set_clutch(b, 1);
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -6);
    bike_step(b, 1);
    EXPECT_EQ(dJointGetHingeParam(b->joints[kJointFrontAxle], dParamFMax), 0);
}

TEST_F(StoppedBike, WalkingBackTurnsWithAMotorForOneStep) {
    Bike* b = place_bike(60, 60);
    run(8);
    phys_world_empty_contacts(world);
    bike_step(b, 1);
    int riding = world->pending_joints;  // the two rider springs
    EXPECT_EQ(riding, 2);
    phys_world_empty_contacts(world);
    bike_set_back_up(b, 1);
    bike_step(b, 1);
    EXPECT_EQ(world->pending_joints, riding + 1);
    phys_world_empty_contacts(world);
    bike_set_back_up(b, 0);
    bike_set_arcade_physics(b, 1);
    bike_step(b, 1);
    EXPECT_EQ(world->pending_joints, riding + 1) << "the arcade lean motor";
}

TEST_F(StoppedBike, StandingStillAfterTheStartIsAMishap) {
    Bike* b = place_bike(60, 60);
    g_race.start_tick = 1000;
    g_race.tick = 1000 + 256;  // exactly 2 s: not yet
    bike_step(b, 1);
    EXPECT_EQ(b->mishap, 0);
    g_race.tick++;
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -6);
    bike_step(b, 1);
    EXPECT_EQ(b->mishap, 0) << "moving";
    for (dBodyID body : b->bodies) dBodySetLinearVel(body, 0, 0, -4);
    dBodySetForce(b->bodies[kBodyRider], 1, 2, 3);
    phys_world_empty_contacts(world);
    bike_step(b, 0);
    EXPECT_EQ(b->mishap, 1) << "also for a replayed bike";
    EXPECT_EQ(dBodyGetForce(b->bodies[kBodyRider])[1], 0) << "a replayed bike gets no forces";
    EXPECT_EQ(world->pending_joints, 0);
}

TEST_F(StoppedBike, TheVelocityRingAndTheCollisionTimer) {
    Bike* b = place_bike(60, 60);
    b->collision_timer = 2.5f;
    g_race.tick = 6;
    dBodySetLinearVel(b->bodies[kBodyRider], 1, 2, 3);
    bike_step(b, 1);
    EXPECT_EQ(b->collision_timer, 1.5f);
    EXPECT_EQ(b->rider_velocity_ring[2].y, 2);
    bike_step(b, 1);
    EXPECT_EQ(b->collision_timer, 0.5f);
    bike_step(b, 1);
    EXPECT_EQ(b->collision_timer, 0);
    b->collision_timer = -0.5f;
    bike_step(b, 1);
    EXPECT_EQ(b->collision_timer, 0);
}

// The axles' motors are the brakes: the force step sets only their strength,
// so their aim must stay at rest from creation through every state a bike
// goes through (riding, braking, arcade handling, a crash and re-mount, a reset).
TEST_F(StoppedBike, TheBrakesAimAtRestInEveryState) {
    Bike* b = place_bike(60, 60);
    auto at_rest = [&](const char* state) {
        for (int j : {kJointFrontAxle, kJointRearAxle})
            EXPECT_EQ(dJointGetHingeParam(b->joints[j], dParamVel), 0) << state << " joint " << j;
    };
    at_rest("made");
    struct Step {
        const char* state;
        std::function<void()> set;
        int ticks;
    } steps[] = {
        {"riding", [&] { b->throttle = 1, b->clutch = 1; }, 64},
        {"braking", [&] { b->throttle = 0, b->front_brake = b->rear_brake = 1; }, 32},
        {"arcade", [&] { bike_set_arcade_physics(b, 1), b->throttle = 1, b->steer = 0.5f; }, 64},
        {"crashed", [&] { bike_crash_start(b); }, 600},
        {"reset", [&] { bike_reset(b), put(b, 60, 60); }, 16},
    };
    for (const Step& s : steps) {
        s.set();
        run(s.ticks);
        at_rest(s.state);
    }
}

// Values that are not numbers, in everything the step reads: the rider's
// controls and the bike's own state, held for a few ticks, and every part of
// each body's pose and motion, for one step. The step hands the library only
// finite forces, motors and springs, and the bike rides on finite afterwards.
struct BrokenNumbers : RideFixture {
    Bike* b = nullptr;

    static bool finite3(const dReal* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
    // What the step gave the library: the bodies' forces and the joints' motors.
    bool handed_finite() const {
        for (dBodyID body : b->bodies)
            if (!finite3(dBodyGetForce(body)) || !finite3(dBodyGetTorque(body))) return false;
        for (int j : {kJointFrontAxle, kJointRearAxle, kJointSwingarm})
            for (int p : {dParamVel, dParamFMax})
                if (!std::isfinite(dJointGetHingeParam(b->joints[j], p))) return false;
        for (int p : {dParamVel, dParamFMax})
            if (!std::isfinite(dJointGetSliderParam(b->joints[kJointFork], p))) return false;
        return std::isfinite(dJointGetHinge2Param(b->joints[kJointRider], dParamSuspensionCFM));
    }
    bool bike_finite() const {
        for (dBodyID body : b->bodies) {
            if (!finite3(dBodyGetPosition(body)) || !finite3(dBodyGetLinearVel(body)) ||
                !finite3(dBodyGetAngularVel(body)))
                return false;
            const dReal* q = dBodyGetQuaternion(body);
            if (!std::isfinite(q[0]) || !finite3(q + 1)) return false;
        }
        for (float v : {b->engine_speed, b->crank_angle, b->landing_factor, b->collision_timer, bike_engine_torque(b),
                        b->dab})
            if (!std::isfinite(v)) return false;
        for (Vec3f f : {b->left_foot, b->right_foot, b->left_foot_velocity, b->right_foot_velocity})
            if (!phys_finite(f)) return false;
        return true;
    }
    // One race tick with something broken between the world step and the force step.
    void tick_with(const std::function<void()>& break_it, const std::function<void()>& mend) {
        bike_collide_world(b);
        phys_world_step(world);
        break_it();
        bike_step(b, 1);
        mend();
        g_race.tick++;
    }
};

TEST_F(BrokenNumbers, TheBikeStaysFinite) {
    const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // Fields of the record: controls are held for the ticks, state is broken once.
    struct Field {
        const char* name;
        float Bike::*field;
        bool held;
    } fields[] = {
        {"steer", &Bike::steer, true},           {"throttle", &Bike::throttle, true},
        {"clutch", &Bike::clutch, true},         {"front brake", &Bike::front_brake, true},
        {"rear brake", &Bike::rear_brake, true}, {"sit/dab", &Bike::sit_dab, true},
        {"back up", &Bike::back_up, true},       {"lean", &Bike::lean, true},
        {"engine speed", &Bike::engine_speed, false}, {"crank angle", &Bike::crank_angle, false},
        {"landing factor", &Bike::landing_factor, false}, {"collision timer", &Bike::collision_timer, false},
    };
    for (int arcade = 0; arcade < 2; arcade++) {
        b = bikes.empty() ? place_bike(60, 60) : b;
        bike_set_arcade_physics(b, arcade);
        for (float bad : {kNan, kInf, -kInf}) {
            auto ride = [&](const std::string& what, const std::function<void()>& break_it,
                            const std::function<void()>& mend, int broken_ticks) {
                put(b, 60, 60);
                bike_set_clutch(b, 1);
                bike_set_throttle(b, 0.4f);
                bike_set_auto_shift(b, 1);
                run(16);
                for (int i = 0; i < broken_ticks; i++) {
                    tick_with(break_it, mend);
                    ASSERT_TRUE(handed_finite()) << what << " = " << bad << ", arcade " << arcade;
                }
                run(32);
                ASSERT_TRUE(bike_finite()) << what << " = " << bad << ", arcade " << arcade;
            };
            for (const Field& f : fields) {
                float Bike::*p = f.field;
                float good = 0;
                ride(f.name, [&] { good = b->*p, b->*p = bad; }, [&] {
                    if (f.held) b->*p = good;
                }, f.held ? 8 : 1);
            }
            // Walking backwards the steering turns a motor.
            ride("steer walking back", [&] { b->back_up = 1, b->steer = bad; }, [&] { b->back_up = 0, b->steer = 0; }, 8);
            ride("front wheel depth", [&] { b->wheels[kWheelFront].depth = bad; }, [] {}, 4);
            ride("rear wheel velocity", [&] { b->wheels[kWheelRear].velocity.x = bad; }, [] {}, 4);
            // Crashed: the free feet, the rider's velocities of the last ticks, and
            // the thrown rider itself (the next ride's placing ends the crash).
            auto crashed = [&] {
                if (b->crash_timer == 0) bike_crash_start(b);
            };
            ride("crashed, left foot", [&] { crashed(), b->left_foot.y = bad; }, [] {}, 4);
            ride("crashed, right foot velocity", [&] { crashed(), b->right_foot_velocity.x = bad; }, [] {}, 4);
            ride("rider velocity ring", [&] { b->rider_velocity_ring[g_race.tick & 3].z = bad; }, [] {}, 4);
            ride("crashed, rider spin", [&] { crashed(), dBodySetAngularVel(b->bodies[kBodyRider], bad, 0, 0); },
                 [&] { dBodySetAngularVel(b->bodies[kBodyRider], 0, 0, 0); }, 1);
            ride("crashed, re-mounting", [&] { crashed(), b->crash_timer = 200, b->right_foot.x = bad; }, [] {}, 4);
            // The library's state of each body, for one step: position and motion
            // (a broken rotation the library refuses itself).
            for (int i = 0; i < kBikeBodies; i++) {
                dBodyID body = b->bodies[i];
                dVector3 p, v, w;
                dQuaternion q;
                auto keep = [&] {
                    for (int k = 0; k < 3; k++) p[k] = dBodyGetPosition(body)[k], v[k] = dBodyGetLinearVel(body)[k],
                                                w[k] = dBodyGetAngularVel(body)[k];
                    for (int k = 0; k < 4; k++) q[k] = dBodyGetQuaternion(body)[k];
                };
                auto mend = [&] {
                    dBodySetPosition(body, p[0], p[1], p[2]);
                    dBodySetLinearVel(body, v[0], v[1], v[2]);
                    dBodySetAngularVel(body, w[0], w[1], w[2]);
                    dBodySetQuaternion(body, q);
                };
                std::string n = "body " + std::to_string(i);
                ride(n + " position", [&] { keep(), dBodySetPosition(body, bad, p[1], p[2]); }, mend, 1);
                ride(n + " velocity", [&] { keep(), dBodySetLinearVel(body, v[0], bad, v[2]); }, mend, 1);
                ride(n + " spin", [&] { keep(), dBodySetAngularVel(body, bad, w[1], w[2]); }, mend, 1);
            }
        }
    }
}

}  // namespace
