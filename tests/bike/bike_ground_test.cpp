// A whole bike on the ground through its two wheel contacts: where it comes
// to rest, and the same ride giving the same bodies every time.
//
// The springs of the fork, the shock and the rider's seat come with the
// per-tick force step; here those joints are locked at their rest length, so
// the bike stands as one rigid frame on its two tyres.
#include "bike/wheel_contact.h"

#include "bike_fixture.h"
#include "ground_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The rider's seat has no stop of its own (the rider springs hold it), so a
// fixed joint takes its place; the world frees it with the others.
void lock_suspension(Bike* b) {
    dJointSetSliderParam(b->joints[kJointFork], dParamLoStop, 0);
    dJointSetHingeParam(b->joints[kJointSwingarm], dParamLoStop, 0);
    dJointSetHingeParam(b->joints[kJointSteering], dParamLoStop, 0);
    dJointSetHingeParam(b->joints[kJointSteering], dParamHiStop, 0);
    dJointID seat = dJointCreateFixed(b->world->world, nullptr);
    dJointAttach(seat, b->bodies[kBodyRider], b->bodies[kBodyFrame]);
    dJointSetFixed(seat);
}

void collide_wheels(PhysWorld* w, const GroundCells* g, Bike* b) {
    contact_wheel_terrain(w, g, &b->wheels[kWheelFront], 1);
    contact_wheel_terrain(w, g, &b->wheels[kWheelRear], 1);
}

double tyre_depth_for(double load, double tube_r) {
    double lo = 0, hi = tube_r * 3;
    for (int i = 0; i < 200; i++) {
        double d = (lo + hi) / 2;
        double t = std::min(1.0, d / tube_r);
        ((1000 + 24000 * t * t * t) * d < load ? lo : hi) = d;
    }
    return lo;
}

struct RestPose {
    double frame_y, front_load, rear_load, front_depth, rear_depth;
};

// The rigid bike on flat ground at height 0: pitch and height such that each
// tyre sinks as far as its share of the weight presses it.
RestPose expected_rest(const Bike* b) {
    const BikeInfo& m = b->model;
    const Vec3f rest[kBikeBodies] = {m.frame_position,      m.front.position,     m.rear.position,  m.fork_upper_position,
                                     m.fork_lower_position, m.swingarm_position, m.rider_position};
    double mass = 0, cy = 0, cz = 0;
    for (int k = 0; k < kBikeBodies; k++) {
        dMass mk;
        dBodyGetMass(b->bodies[k], &mk);
        mass += mk.mass;
        cy += mk.mass * rest[k].y;
        cz += mk.mass * rest[k].z;
    }
    cy /= mass;
    cz /= mass;
    const double weight = mass * kGravity;
    const double fy = m.frame_position.y, fz = m.frame_position.z;
    auto turned = [&](double y, double z, double th, double* ty, double* tz) {
        *ty = (y - fy) * std::cos(th) - (z - fz) * std::sin(th);
        *tz = (y - fy) * std::sin(th) + (z - fz) * std::cos(th);
    };
    const double reach_f = m.front.ring_radius + m.front.tube_radius, reach_r = m.rear.ring_radius + m.rear.tube_radius;
    double th = 0, h = 0;
    RestPose r{};
    for (int it = 0; it < 20; it++) {
        double yf, zf, yr, zr, yc, zc;
        turned(m.front.position.y, m.front.position.z, th, &yf, &zf);
        turned(m.rear.position.y, m.rear.position.z, th, &yr, &zr);
        turned(cy, cz, th, &yc, &zc);
        r.front_load = weight * (zr - zc) / (zr - zf);
        r.rear_load = weight - r.front_load;
        r.front_depth = tyre_depth_for(r.front_load, m.front.tube_radius);
        r.rear_depth = tyre_depth_for(r.rear_load, m.rear.tube_radius);
        // Newton on the pitch: the two wheel centres stand at their tyre heights.
        double target = (reach_f - r.front_depth) - (reach_r - r.rear_depth);
        double dy = double(m.front.position.y) - m.rear.position.y, dz = double(m.front.position.z) - m.rear.position.z;
        for (int k = 0; k < 20; k++) {
            double f = dy * std::cos(th) - dz * std::sin(th) - target;
            double fp = -dy * std::sin(th) - dz * std::cos(th);
            th -= f / fp;
        }
        turned(m.front.position.y, m.front.position.z, th, &yf, &zf);
        h = (reach_f - r.front_depth) - (fy + yf);
    }
    r.frame_y = fy + h;
    return r;
}

using BikeOnGround = PhysFixture;

TEST_F(BikeOnGround, ADroppedBikeComesToRestOnItsWheels) {
    TestGround ground(2.0f, flat_ground(0));
    for (const char* model : {"crf450(2013)", "cr125", "rs50yz"}) {
        SCOPED_TRACE(model);
        Bike* b = make_bike(model);
        lock_suspension(b);
        bike_translate(b, 60, 0.35, 120);  // both tyres a few inches above the ground
        for (int t = 0; t < 4 * 128; t++) {
            collide_wheels(world, ground.get(), b);
            phys_world_step(world);
        }
        RestPose e = expected_rest(b);
        double weight = b->total_mass * kGravity;
        for (dBodyID body : b->bodies) {
            const dReal* v = dBodyGetLinearVel(body);
            EXPECT_LT(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.02);
        }
        const WheelContact& f = b->wheels[kWheelFront];
        const WheelContact& r = b->wheels[kWheelRear];
        ASSERT_GT(f.depth, 0);
        ASSERT_GT(r.depth, 0);
        EXPECT_NEAR(f.feedback.f1[1] + r.feedback.f1[1], weight, 0.005 * weight);
        EXPECT_NEAR(f.feedback.f1[1], e.front_load, 0.02 * e.front_load);
        EXPECT_NEAR(r.feedback.f1[1], e.rear_load, 0.02 * e.rear_load);
        EXPECT_NEAR(f.depth, e.front_depth, 0.05 * e.front_depth);
        EXPECT_NEAR(r.depth, e.rear_depth, 0.05 * e.rear_depth);
        EXPECT_NEAR(dBodyGetPosition(b->bodies[kBodyFrame])[1], e.frame_y, 1e-3);
        // It stood straight: nothing leaned it or pushed it sideways.
        EXPECT_NEAR(dBodyGetPosition(b->bodies[kBodyFrame])[0], 60, 1e-5);
        EXPECT_NEAR(dBodyGetPosition(b->bodies[kBodyFrame])[2], 120 + b->model.frame_position.z, 0.05);
        RecordProperty(std::string(model) + "_frame_height",
                       std::to_string(dBodyGetPosition(b->bodies[kBodyFrame])[1]) + " expected " +
                           std::to_string(e.frame_y));
        bike_disable(b);  // parked while the next one drops
    }
}

// One scripted ride over bumps: the bike pushed forward, steered by a sideways
// shove, then braked; every body's position, orientation and velocities at the end.
std::vector<double> ride(int extra_bikes) {
    PhysWorld* w = phys_world_create();
    TestGround ground(1.5f, bumpy_ground(0.4f, 9));
    std::vector<Bike*> others;
    for (int i = 0; i < extra_bikes; i++) {
        others.push_back(bike_create(w, g_bike_models[i]->model_name, i + 1, "9", nullptr, nullptr, nullptr, nullptr));
        lock_suspension(others.back());
        bike_translate(others.back(), 20 + 10 * i, 1, 40);
    }
    Bike* b = bike_create(w, "yz250f(2009)", 0, "7", nullptr, nullptr, nullptr, nullptr);
    lock_suspension(b);
    bike_translate(b, 90, 1.2, 150);
    for (int t = 0; t < 3 * 128; t++) {
        dBodyID frame = b->bodies[kBodyFrame];
        if (t < 256) dBodyAddForce(frame, 0, 0, -600);
        if (t > 100 && t < 140) dBodyAddForceAtRelPos(frame, 40 * std::sin(t * 0.2), 0, 0, 0, 1, 0);
        if (t >= 256) dBodyAddTorque(b->bodies[kBodyRearWheel], 80, 0, 0);
        collide_wheels(w, ground.get(), b);
        for (Bike* o : others) collide_wheels(w, ground.get(), o);
        phys_world_step(w);
    }
    std::vector<double> state;
    for (dBodyID body : b->bodies) {
        for (const dReal* v : {dBodyGetPosition(body), dBodyGetQuaternion(body), dBodyGetLinearVel(body),
                               dBodyGetAngularVel(body)})
            state.insert(state.end(), v, v + 4);
    }
    for (Bike* o : others) bike_free(o);
    bike_free(b);
    phys_world_destroy(w);
    return state;
}

TEST(Determinism, TheSameRideGivesBitIdenticalBodies) {
    std::vector<double> first = ride(0);
    // It went somewhere: the test is not comparing two bikes at rest.
    EXPECT_LT(first[2], 150 + 3.6 - 20);

    // Other worlds come and go, with bikes of their own.
    for (int round = 0; round < 3; round++) {
        PhysWorld* w = phys_world_create();
        TestGround ground(2.0f, bumpy_ground(1, 13));
        Bike* o = bike_create(w, "kx125", 3, "3", nullptr, nullptr, nullptr, nullptr);
        bike_translate(o, 50, 1, 50);
        for (int t = 0; t < 200; t++) {
            collide_wheels(w, ground.get(), o);
            phys_world_step(w);
        }
        bike_free(o);
        phys_world_destroy(w);
    }
    std::vector<double> second = ride(0);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);

    // Bikes that never meet it, stepped in the same world, change nothing either.
    std::vector<double> crowded = ride(3);
    EXPECT_EQ(std::memcmp(first.data(), crowded.data(), first.size() * sizeof(double)), 0);
    phys_close();
}

}  // namespace
