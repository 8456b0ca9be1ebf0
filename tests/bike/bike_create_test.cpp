// Bike creation, reset, moves and teardown as bodies and joints in the real
// physics library.
#include "bike/bike.h"
#include "bike/bike_assets.h"
#include "bike/bike_step.h"
#include "bike/phys_world.h"
#include "engine/shape.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "platform/vorn_log.h"

#include "bike_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

namespace {

using BikeCreate = PhysFixture;

// Kept in double: the steering stops are compared to within 1e-12, and pi rounded to float is
// already off by about 9e-8.
constexpr double kPi = std::numbers::pi;

// The rest position of a body by its index. The array has to follow the order of the kBody
// constants: frame, front wheel, rear wheel, upper fork, lower fork, swingarm, rider.
Vec3f rest(const BikeInfo& m, int body) {
    const Vec3f p[kBikeBodies] = {m.frame_position,      m.front.position,     m.rear.position,  m.fork_upper_position,
                                  m.fork_lower_position, m.swingarm_position, m.rider_position};
    return p[body];
}

dMass mass_of(dBodyID b) {
    dMass m;
    dBodyGetMass(b, &m);
    return m;
}

// I * u is parallel to u: u is a principal axis of the body's inertia.
void expect_principal_axis(const dMass& m, Vec3f u) {
    // Widened to double first, so that the products below lose nothing more than the float input
    // already lost. The vector must not be zero, since its length is a divisor.
    double v[3] = {u.x, u.y, u.z};
    double iu[3];
    // ODE stores a 3x3 matrix as three rows of four reals, the fourth being padding, so row r
    // starts at r * 4.
    for (int r = 0; r < 3; r++) iu[r] = m.I[r * 4 + 0] * v[0] + m.I[r * 4 + 1] * v[1] + m.I[r * 4 + 2] * v[2];
    double len = std::sqrt(iu[0] * iu[0] + iu[1] * iu[1] + iu[2] * iu[2]);
    double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The cosine of the angle between I * u and u. It is 1 only when the two are parallel, and a
    // physical inertia cannot turn the vector round to give -1. The tolerance of 1e-9 on the
    // cosine allows an angle of about 4.5e-5 radians.
    double cosang = (iu[0] * v[0] + iu[1] * v[1] + iu[2] * v[2]) / (len * vl);
    EXPECT_NEAR(cosang, 1, 1e-9);
}

// Compares the three used components of an ODE vector. The tight default suits axes that are
// exact, such as {1, 0, 0}; values that went through float arithmetic are passed a tolerance of
// 1e-6.
void expect_dvec(const dReal* v, Vec3f e, double tol = 1e-9) {
    EXPECT_NEAR(v[0], e.x, tol);
    EXPECT_NEAR(v[1], e.y, tol);
    EXPECT_NEAR(v[2], e.z, tol);
}

// Every joint reads its rest value and its anchors agree on both bodies.
void expect_joints_at_rest(const Bike* b, double tol) {
    for (int j : {kJointFrontAxle, kJointRearAxle, kJointSteering, kJointSwingarm}) {
        SCOPED_TRACE(j);
        // ODE measures a hinge angle from the pose the bodies had when the joint was set up, so 0
        // means that the parts stand to each other as they did then.
        EXPECT_NEAR(dJointGetHingeAngle(b->joints[j]), 0, tol);
        dVector3 a1, a2;
        // The first call gives the anchor as body 1 carries it, the second as body 2 carries it.
        // They coincide only while the joint holds, so a gap between them is the joint's
        // positional error.
        dJointGetHingeAnchor(b->joints[j], a1);
        dJointGetHingeAnchor2(b->joints[j], a2);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(a1[k], a2[k], tol);
    }
    // A slider has no anchor to compare, so its position along the axis has to do.
    EXPECT_NEAR(dJointGetSliderPosition(b->joints[kJointFork]), 0, tol);
    EXPECT_NEAR(dJointGetHinge2Angle1(b->joints[kJointRider]), 0, tol);
    dVector3 a1, a2;
    dJointGetHinge2Anchor(b->joints[kJointRider], a1);
    dJointGetHinge2Anchor2(b->joints[kJointRider], a2);
    // The rider's anchor lies 50 ft away, so an error of tol radians in a body's rotation shifts
    // it by about 50 * tol. The factor of 100 leaves room for both bodies.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(a1[k], a2[k], tol * 100);  // 50 ft lever
}

TEST_F(BikeCreate, EveryRowBuildsItsBodiesAndJoints) {
    const int wheel_bodies[] = {kBodyFrontWheel, kBodyRearWheel};
    // The model table ends with a null entry, which stops the loop.
    for (int i = 0; g_bike_models[i]; i++) {
        const BikeInfo& m = *g_bike_models[i];
        SCOPED_TRACE(m.model_name);
        Bike* b = make_bike(m.model_name);
        EXPECT_STREQ(b->model.model_name, m.model_name);
        // A byte comparison of the whole record: the bike keeps a copy of its row, and creation
        // must not alter any field of it.
        EXPECT_EQ(std::memcmp(&b->model, &m, sizeof m), 0);

        // The fork mass counts twice because the upper and the lower fork are separate bodies with
        // one fork_mass each. The swingarm is a single body made of two halves.
        double expected = m.frame_mass + m.rider_mass + m.front.tyre_mass + m.front.hub_mass + m.rear.tyre_mass +
                          m.rear.hub_mass + 2.0 * m.fork_mass + 2.0 * m.swingarm_half_mass;
        EXPECT_NEAR(b->total_mass, expected, 1e-5);
        double sum = 0;
        for (int k = 0; k < kBikeBodies; k++) {
            dMass mk = mass_of(b->bodies[k]);
            // Summed over the bodies as well, since total_mass alone would not show a share that
            // was counted twice or dropped when the rider's mass is split between two bodies.
            sum += mk.mass;
            // ODE takes a body's origin as its centre of mass, so the centre in each mass record
            // must be exactly zero.
            EXPECT_EQ(mk.c[0], 0);
            EXPECT_EQ(mk.c[1], 0);
            EXPECT_EQ(mk.c[2], 0);
            Vec3f p = body_pos(b->bodies[k]);
            Vec3f e = rest(m, k);
            EXPECT_FLOAT_EQ(p.x, e.x);
            EXPECT_FLOAT_EQ(p.y, e.y);
            EXPECT_FLOAT_EQ(p.z, e.z);
        }
        EXPECT_NEAR(sum, expected, 1e-5);
        // Mode 1 makes ODE integrate the rotation as a finite turn instead of an infinitesimal
        // one, which stays accurate for bodies that spin fast. The wheels need it; the frame keeps
        // the cheaper default.
        for (int w : wheel_bodies) EXPECT_EQ(dBodyGetFiniteRotationMode(b->bodies[w]), 1);
        EXPECT_EQ(dBodyGetFiniteRotationMode(b->bodies[kBodyFrame]), 0);
        expect_joints_at_rest(b, 1e-9);
        EXPECT_EQ(b->wheels[kWheelFront].body, b->bodies[kBodyFrontWheel]);
        EXPECT_EQ(b->wheels[kWheelRear].body, b->bodies[kBodyRearWheel]);
        EXPECT_FLOAT_EQ(b->wheels[kWheelFront].ring_radius, m.front.ring_radius);
        EXPECT_FLOAT_EQ(b->wheels[kWheelRear].tube_radius, m.rear.tube_radius);
        EXPECT_FLOAT_EQ(b->engine_inertia, m.engine_inertia);
    }
    // Row 1 weighs 13.9587 slugs: 446.7 lbf.
    EXPECT_NEAR(bikes[0]->total_mass, 13.9587, 1e-4);
    // The weight takes gravity as 32 ft/s^2: 13.9587 * 32 = 446.68.
    EXPECT_NEAR(bikes[0]->total_mass * 32, 446.68, 0.01);
}

TEST_F(BikeCreate, JointsJoinThePartsInOrder) {
    Bike* b = make_bike();
    const BikeInfo& m = b->model;
    // Which body comes first matters: ODE measures the angle or slide of body 1 against body 2, so
    // swapping them would flip the sign and put the stops checked below on the wrong side.
    struct {
        int joint, type, body1, body2;
    } order[] = {
        {kJointFrontAxle, dJointTypeHinge, kBodyForkLower, kBodyFrontWheel},
        {kJointRearAxle, dJointTypeHinge, kBodySwingarm, kBodyRearWheel},
        {kJointSteering, dJointTypeHinge, kBodyForkUpper, kBodyFrame},
        {kJointFork, dJointTypeSlider, kBodyForkUpper, kBodyForkLower},
        {kJointSwingarm, dJointTypeHinge, kBodySwingarm, kBodyFrame},
        {kJointRider, dJointTypeHinge2, kBodyRider, kBodyFrame},
    };
    for (auto& o : order) {
        SCOPED_TRACE(o.joint);
        EXPECT_EQ(dJointGetType(b->joints[o.joint]), o.type);
        EXPECT_EQ(dJointGetBody(b->joints[o.joint], 0), b->bodies[o.body1]);
        EXPECT_EQ(dJointGetBody(b->joints[o.joint], 1), b->bodies[o.body2]);
        // The library keeps this pointer and writes through it during a world step, so the joint
        // must be gone, or its feedback cleared, before the bike's record is freed.
        EXPECT_EQ(dJointGetFeedback(b->joints[o.joint]), &b->joint_feedback[o.joint]);
    }
    dVector3 v;
    dJointGetHingeAnchor(b->joints[kJointFrontAxle], v);
    expect_dvec(v, m.front.position, 1e-6);
    dJointGetHingeAnchor(b->joints[kJointRearAxle], v);
    expect_dvec(v, m.rear.position, 1e-6);
    dJointGetHingeAnchor(b->joints[kJointSteering], v);
    expect_dvec(v, m.fork_upper_position, 1e-6);
    dJointGetHingeAnchor(b->joints[kJointSwingarm], v);
    expect_dvec(v, m.swingarm_pivot, 1e-6);
    dJointGetHinge2Anchor(b->joints[kJointRider], v);
    // The rider turns about a point 50 ft off along -z at its own height. Over so long a lever a
    // small turn about x is nearly a straight vertical move: 1 ft up or down is only about 0.02
    // radians.
    expect_dvec(v, {0, m.rider_position.y, -50}, 1e-6);

    // The steering axis points from the lower fork to the upper one and is scaled to length 1,
    // because ODE hands back its axes normalised. The fork slides along this same line.
    Vec3f steer = m.fork_upper_position - m.fork_lower_position;
    steer = steer * (1 / vec_length(steer));
    dJointGetHingeAxis(b->joints[kJointFrontAxle], v);
    expect_dvec(v, {1, 0, 0});
    dJointGetHingeAxis(b->joints[kJointSteering], v);
    expect_dvec(v, steer, 1e-6);
    dJointGetSliderAxis(b->joints[kJointFork], v);
    expect_dvec(v, steer, 1e-6);
    dJointGetHingeAxis(b->joints[kJointSwingarm], v);
    expect_dvec(v, {1, 0, 0});
    dJointGetHinge2Axis1(b->joints[kJointRider], v);
    // The first axis is perpendicular to the second, {1, 0, 0}; a hinge-2 joint cannot work with
    // parallel axes. The stops checked at the end hold the turn about this axis at zero, which
    // leaves the rider only the turn about x.
    expect_dvec(v, {0, float(std::sqrt(0.5)), float(std::sqrt(0.5))}, 1e-6);
    dJointGetHinge2Axis2(b->joints[kJointRider], v);
    expect_dvec(v, {1, 0, 0});

    // The steering turns 45 degrees to either side.
    EXPECT_NEAR(dJointGetHingeParam(b->joints[kJointSteering], dParamLoStop), -kPi / 4, 1e-12);
    EXPECT_NEAR(dJointGetHingeParam(b->joints[kJointSteering], dParamHiStop), kPi / 4, 1e-12);
    // The position is the upper fork's against the lower one's along an axis that points up the
    // fork, so compression is negative: the fork can close by 1 ft.
    EXPECT_NEAR(dJointGetSliderParam(b->joints[kJointFork], dParamLoStop), -1, 1e-12);
    // The extension stops sit a hair beyond the rest pose.
    EXPECT_NEAR(dJointGetSliderParam(b->joints[kJointFork], dParamHiStop), 0, 1e-5);
    // With no bounce, a fork that reaches its stop halts there instead of being thrown back.
    EXPECT_EQ(dJointGetSliderParam(b->joints[kJointFork], dParamBounce), 0);
    // The swingarm may turn 0.55 radians, about 31.5 degrees, from rest in one direction and
    // practically nothing in the other. The value is stored as a float, hence the wider tolerance.
    EXPECT_NEAR(dJointGetHingeParam(b->joints[kJointSwingarm], dParamLoStop), -0.55, 1e-6);
    EXPECT_NEAR(dJointGetHingeParam(b->joints[kJointSwingarm], dParamHiStop), 0, 1e-5);
    EXPECT_EQ(dJointGetHinge2Param(b->joints[kJointRider], dParamLoStop), 0);
    EXPECT_EQ(dJointGetHinge2Param(b->joints[kJointRider], dParamHiStop), 0);
}

TEST_F(BikeCreate, MassModels) {
    Bike* b = make_bike();
    const BikeInfo& m = b->model;
    // Two thirds of the rider's mass ride rigidly on the frame, and only the last third belongs to
    // the sprung rider body. Anything that changes one share has to change the other, or the total
    // drifts.
    EXPECT_NEAR(mass_of(b->bodies[kBodyFrame]).mass, m.frame_mass + m.rider_mass * 2 / 3.0, 1e-6);
    EXPECT_NEAR(mass_of(b->bodies[kBodyRider]).mass, m.rider_mass / 3.0, 1e-6);
    // The rider is a sphere of radius 1: 2/5 m r^2 about every axis.
    dMass rider = mass_of(b->bodies[kBodyRider]);
    EXPECT_NEAR(rider.I[0], 0.4 * rider.mass, 1e-9);

    // A wheel: hub sphere plus sixteen tube spheres around the axle.
    dMass w = mass_of(b->bodies[kBodyFrontWheel]);
    // The tyre's mass is shared equally by the sixteen spheres, whose centres lie on a circle of
    // the ring radius.
    double ms = m.front.tyre_mass / 16.0, rt = m.front.tube_radius, rr = m.front.ring_radius;
    double hub = 0.4 * m.front.hub_mass * m.front.hub_radius * m.front.hub_radius;
    EXPECT_NEAR(w.mass, m.front.hub_mass + m.front.tyre_mass, 1e-9);
    // The diagonal of the inertia sits at indices 0, 5 and 10. Every tube sphere is one ring
    // radius from the axle, so the parallel-axis term is the full 16 * ms * rr^2.
    EXPECT_NEAR(w.I[0], hub + 16 * (0.4 * ms * rt * rt + ms * rr * rr), 1e-9);        // about the axle
    // About a diameter, a sphere's squared distance is rr^2 times a squared sine or cosine. Over
    // sixteen evenly spaced spheres those squares add up to 8, so the ring counts half of what it
    // does about the axle.
    EXPECT_NEAR(w.I[5], hub + 16 * (0.4 * ms * rt * rt) + 8 * ms * rr * rr, 1e-9);   // across it
    EXPECT_NEAR(w.I[10], w.I[5], 1e-9);
    // The ring is symmetric, so the products of inertia cancel. Index 1 is the xy term and index 6
    // the yz term.
    EXPECT_NEAR(w.I[1], 0, 1e-12);
    EXPECT_NEAR(w.I[6], 0, 1e-12);

    // The fork legs lie along the steering axis, the swingarm along pivot -> axle.
    EXPECT_NEAR(mass_of(b->bodies[kBodyForkUpper]).mass, m.fork_mass, 1e-9);
    EXPECT_NEAR(mass_of(b->bodies[kBodyForkLower]).mass, m.fork_mass, 1e-9);
    expect_principal_axis(mass_of(b->bodies[kBodyForkUpper]), m.fork_upper_position - m.fork_lower_position);
    // The lower fork is checked only across the bike, along x, where left and right halves that
    // mirror each other must give a principal axis.
    expect_principal_axis(mass_of(b->bodies[kBodyForkLower]), {1, 0, 0});
    EXPECT_NEAR(mass_of(b->bodies[kBodySwingarm]).mass, 2 * m.swingarm_half_mass, 1e-9);
    expect_principal_axis(mass_of(b->bodies[kBodySwingarm]), m.rear.position - m.swingarm_pivot);
}

TEST_F(BikeCreate, ResetRestoresRestAfterACrashDetachedTheRider) {
    Bike* b = make_bike();
    // Throw everything about, detach the rider, move and spin it, run the world a while.
    dJointAttach(b->joints[kJointRider], nullptr, nullptr);
    for (int k = 0; k < kBikeBodies; k++) {
        // Each body gets a different motion, so the joints are really strained and no value
        // matches the rest state by chance.
        dBodySetLinearVel(b->bodies[k], k, -2 * k, 3);
        dBodySetAngularVel(b->bodies[k], 1, k * 0.5, -k);
        dBodyAddForce(b->bodies[k], 10, 20, 30);
    }
    // Without its joint nothing pulls the rider back, so the reset has to undo both the distance
    // and the turn before it attaches the joint again.
    dBodySetPosition(b->bodies[kBodyRider], 7, 9, -3);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0.3, 1, 0.2, 1.1);
    dBodySetRotation(b->bodies[kBodyRider], r);
    for (int t = 0; t < 100; t++) phys_world_step(world);
    // Each field gets a value other than the one a reset leaves, so a field that bike_reset skips
    // fails its check below.
    b->gear = 3;
    b->crash_timer = 200;
    b->throttle = 1;
    b->rut_write = 17;
    b->landing_factor = 2;
    b->last_bike_contact_tick = 55;
    b->lean_limit_tick = 4;
    // Puts one entry into the list, so that the count of 0 after the reset means it was emptied.
    vorn_array_append(&b->gate_ticks, nullptr);
    b->rider_velocity_ring[2] = {1, 2, 3};

    bike_reset(b);
    for (int k = 0; k < kBikeBodies; k++) {
        SCOPED_TRACE(k);
        Vec3f p = body_pos(b->bodies[k]), e = rest(b->model, k);
        EXPECT_FLOAT_EQ(p.x, e.x);
        EXPECT_FLOAT_EQ(p.y, e.y);
        EXPECT_FLOAT_EQ(p.z, e.z);
        const dReal* v = dBodyGetLinearVel(b->bodies[k]);
        const dReal* w = dBodyGetAngularVel(b->bodies[k]);
        const dReal* f = dBodyGetForce(b->bodies[k]);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(v[i], 0);
            EXPECT_EQ(w[i], 0);
            EXPECT_EQ(f[i], 0);
        }
        const dReal* rot = dBodyGetRotation(b->bodies[k]);
        // The identity in ODE's layout of three rows of four: of the indices 0 to 11, the
        // multiples of 5 (0, 5 and 10) are the diagonal. The comparison is exact, as the rotation
        // must be set afresh and not turned back.
        for (int i = 0; i < 12; i++) EXPECT_EQ(rot[i], (i % 5 == 0) ? 1 : 0) << i;
        // The remembered position must move with the body, or it would still hold the place from
        // before the reset.
        EXPECT_EQ(b->last_positions[k].y, e.y);
    }
    // The order must be rider first, then frame, as at creation, since the sign of the joint's
    // angles depends on it.
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 0), b->bodies[kBodyRider]);
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 1), b->bodies[kBodyFrame]);
    expect_joints_at_rest(b, 1e-9);
    dVector3 a;
    dJointGetHinge2Anchor(b->joints[kJointRider], a);
    // The check before this one shows only that both bodies agree on the anchor. This one shows
    // that they agree on the right point, the one used at creation.
    expect_dvec(a, {0, b->model.rider_position.y, -50}, 1e-6);
    dJointGetHinge2Axis1(b->joints[kJointRider], a);
    expect_dvec(a, {0, float(std::sqrt(0.5)), float(std::sqrt(0.5))}, 1e-6);
    EXPECT_EQ(b->gear, 0);
    EXPECT_EQ(b->crash_timer, 0);
    EXPECT_EQ(b->throttle, 0);
    EXPECT_EQ(b->rut_write, 0);
    // Not every field returns to zero: the landing factor is neutral at 1, and the two remembered
    // ticks go to negative values that no tick counted from 0 can equal.
    EXPECT_EQ(b->landing_factor, 1);
    EXPECT_EQ(b->last_bike_contact_tick, -1);
    EXPECT_EQ(b->lean_limit_tick, -1000000);
    EXPECT_EQ(b->gate_ticks.count, 0);
    EXPECT_EQ(b->rider_velocity_ring[2].y, 0);

    // At rest the reattached bike holds still: one more step moves nothing but gravity.
    phys_world_step(world);
    // Looser than before the step, because the solver leaves a small error in the joints each time
    // it runs.
    expect_joints_at_rest(b, 1e-6);
}

TEST_F(BikeCreate, TranslateAndDisableKeepTheJointsAtRest) {
    Bike* b = make_bike();
    // All bodies are shifted by the same amount. ODE stores the anchors relative to the bodies, so
    // the joints follow and need no new setup.
    bike_translate(b, 100, 20, -300);
    for (int k = 0; k < kBikeBodies; k++) {
        Vec3f p = body_pos(b->bodies[k]), e = rest(b->model, k);
        EXPECT_FLOAT_EQ(p.x, e.x + 100);
        EXPECT_FLOAT_EQ(p.y, e.y + 20);
        EXPECT_FLOAT_EQ(p.z, e.z - 300);
    }
    expect_joints_at_rest(b, 1e-9);

    bike_disable(b);
    for (dBodyID body : b->bodies) EXPECT_FALSE(dBodyIsEnabled(body));
    phys_world_step(world);
    // The world step leaves disabled bodies out, so gravity has not lowered the frame from the 20
    // ft it was raised by.
    EXPECT_FLOAT_EQ(body_pos(b->bodies[kBodyFrame]).y, b->model.frame_position.y + 20);
    // Re-enabled, the rider's velocity history is the present one, not what it was before.
    dBodySetLinearVel(b->bodies[kBodyRider], 0, -5, 0);
    // A stale entry unlike the present velocity: if bike_enable left the ring alone, this slot
    // would still read 9 instead of -5.
    b->rider_velocity_ring[1] = {9, 9, 9};
    bike_enable(b);
    for (dBodyID body : b->bodies) EXPECT_TRUE(dBodyIsEnabled(body));
    for (Vec3f v : b->rider_velocity_ring) EXPECT_EQ(v.y, -5);
}

TEST_F(BikeCreate, UnknownModelsFallBackWithAMessage) {
    TempDir dir;
    // Sends the log to a file in the temporary folder, where the messages can be read back.
    vorn_log_directive((dir.path() + "log.txt").c_str());
    // The two unknown names end at different models, so the fallback depends on the name asked
    // for. The upper-case name finds no match of its own, and a null name also gives a bike
    // instead of failing.
    EXPECT_STREQ(make_bike("crf450(2014)")->model.model_name, "kx250f(2013)");
    EXPECT_STREQ(make_bike("xr125-special")->model.model_name, "cr125");
    EXPECT_STREQ(make_bike("CRF450(2013)")->model.model_name, "kx250f(2013)");
    EXPECT_STREQ(make_bike(nullptr)->model.model_name, "kx250f(2013)");
    EXPECT_STREQ(make_bike("rs50rm")->model.model_name, "rs50rm");
    // The log is closed before it is read, so that everything written is in the file.
    vorn_log_close();
    std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("bike info for 'crf450(2014)' not found using 'kx250f(2013)' instead\n"), std::string::npos);
    EXPECT_NE(log.find("bike info for 'xr125-special' not found using 'cr125' instead"), std::string::npos);
    // A name found in the table must not leave a message.
    EXPECT_EQ(log.find("'rs50rm' not found"), std::string::npos);
}

TEST_F(BikeCreate, NumberTextKeepsSevenCharacters) {
    // A longer text is cut to its first seven characters, not refused, and a null text becomes an
    // empty string.
    EXPECT_STREQ(make_bike("cr125", "1234567890")->number_text, "1234567");
    EXPECT_STREQ(make_bike("cr125", "42")->number_text, "42");
    EXPECT_STREQ(make_bike("cr125", nullptr)->number_text, "");
}

TEST_F(BikeCreate, SetupDefaults) {
    Bike* b = make_bike();
    const BikeInfo& m = b->model;
    EXPECT_FLOAT_EQ(b->final_drive, 48.0f / 13);
    EXPECT_FLOAT_EQ(b->fork_compression, 60);
    EXPECT_FLOAT_EQ(b->fork_rebound, 32);
    // The default spring is the midpoint of the two values in the model's row, so it follows the
    // model while most of the numbers here are fixed.
    EXPECT_FLOAT_EQ(b->fork_spring, (m.fork_spring[0] + m.fork_spring[1]) / 2);
    EXPECT_FLOAT_EQ(b->fork_preload, 1.0f / 24);
    EXPECT_FLOAT_EQ(b->fork_oil_level, 5.0f / 12);
    EXPECT_FLOAT_EQ(b->shock_compression, 800);
    EXPECT_FLOAT_EQ(b->shock_rebound, 650);
    EXPECT_FLOAT_EQ(b->shock_spring, (m.shock_spring[0] + m.shock_spring[1]) / 2);
    EXPECT_FLOAT_EQ(b->shock_preload, 0.01375f);
    EXPECT_EQ(b->rider_forward_damping, 0.5f);
    // 0x0D is binary 1101: flags 0, 2 and 3 are on and flag 1 is off.
    EXPECT_EQ(b->assist_flags, 0x0D);
    const float expected[19] = {60, 20,   10,    float(kPi / 4), 45,  75,  400, 1,  0,  1,
                                0.25f, 2, 5000, 250,            250, 30, 10,  50, float(kPi / 36)};
    // Reads the record as a plain array of floats, which works only while roll_damping is its
    // first field and all the others are floats too. The size check at the end catches an added or
    // removed field; a reordered one shows up as a wrong value at its index.
    const float* got = &b->assists.roll_damping;
    for (int i = 0; i < 19; i++) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(sizeof(BikeAssists), 19 * sizeof(float));
}

TEST_F(BikeCreate, ManyBikesComeAndGoWithoutLeaks) {
    // The library frees whatever a world still holds when the world goes, so a
    // leak checker never sees a body or joint that a teardown forgot: the
    // world's own counts must come back to nothing.
    for (int round = 0; round < 5; round++) {
        // The rows are taken in turn and wrap at the end of the table. Round 1 goes on at row 40
        // modulo the number of models, so the rounds need not begin with the same bike.
        for (int i = 0; i < 40; i++) make_bike(g_bike_models[(round * 40 + i) % kBikeModelCount]->model_name);
        EXPECT_EQ(world->live_bodies, 40 * kBikeBodies);
        EXPECT_EQ(world->live_joints, 40 * kBikeJoints);
        for (int t = 0; t < 3; t++) {
            // The force step makes the rider's spring contacts for the next world step.
            for (Bike* b : bikes) bike_step(b, 1);
            // At least two contacts for each of the 40 bikes, 80 in all. They are made by
            // bike_step, used by the one world step that follows and then discarded, which the
            // zero below confirms.
            EXPECT_GE(world->pending_joints, 40 * 2);
            phys_world_step(world);
            EXPECT_EQ(world->pending_joints, 0);
        }
        for (Bike* b : bikes) bike_free(b);
        // The list still holds the freed pointers. Left there, the next round's loop would step
        // bikes that no longer exist.
        bikes.clear();
        EXPECT_EQ(world->live_bodies, 0) << "round " << round;
        EXPECT_EQ(world->live_joints, 0) << "round " << round;
    }
}

TEST_F(BikeCreate, FreeEmptiesContactsThatPointIntoTheRecord) {
    Bike* doomed = make_bike();
    Bike* other = make_bike("cr125");
    bike_translate(other, 20, 0, 0);
    // A contact of this tick whose feedback lives inside the bike being freed.
    dContact c = {};
    c.surface.mode = kSoftContactMode;
    c.surface.mu = 1;
    c.geom.pos[1] = 0.2;
    c.geom.normal[1] = 1;
    c.geom.depth = 0.05;
    // Made through phys_contact_create, so the world counts it as pending. A null second body ties
    // the wheel to the fixed world.
    dJointID j = phys_contact_create(world, &c);
    dJointAttach(j, doomed->bodies[kBodyFrontWheel], nullptr);
    dJointSetFeedback(j, &doomed->wheels[kWheelFront].feedback);
    // Freeing a bike while contacts are pending must empty them first, as one of them may write
    // its feedback into the record. The world counts each such forced emptying.
    bike_free(doomed);
    // The doomed bike was made first, so it is the first entry of the list.
    bikes.erase(bikes.begin());
    EXPECT_EQ(world->forced_empties, 1);
    EXPECT_EQ(world->pending_joints, 0);
    // Stepping now writes no feedback into freed memory (the sanitizer watches).
    phys_world_step(world);
    bike_free(other);
    bikes.clear();
    // Still 1: the world step had already used up the contacts, so freeing the second bike had
    // nothing to empty.
    EXPECT_EQ(world->forced_empties, 1);
}

// The variant is the text between the first two dashes of the texture's file name, with folders
// ignored. It goes after the model's name without its extension, and the given extension follows:
// in gear-blue-2-x.png it is blue, so @rider_body.zm becomes @rider_body-blue.zm. Fewer than two
// dashes, or a model name without an extension, gives no variant.
TEST(BikeAssets, SkinVariantNames) {
    struct {
        const char* model;
        const char* texture;
        const char* ext;
        const char* expect;  // NULL: no variant
    } cases[] = {
        {"@crf450v2013_frame.zm", "red-fast-x.png", ".zm", "@crf450v2013_frame-fast.zm"},
        {"@crf450v2013_frame.zm", "skins/red-fast-x.png", ".zm", "@crf450v2013_frame-fast.zm"},
        {"@crf450v2013_frame.zm", "a-b-c/red.png", ".zm", nullptr},        // dashes only in the folder
        {"@crf450v2013_frame.zm", "red-fast.png", ".zm", nullptr},         // one dash
        {"@crf450v2013_frame.zm", "plain.png", ".zm", nullptr},
        {"@crf450v2013.png", "@red--x.png", ".foo", "@crf450v2013-.foo"},  // empty middle
        {"@frame", "red-fast-x.png", ".zm", nullptr},                      // no extension
        {"@v1.2/frame", "red-fast-x.png", ".zm", nullptr},                 // the dot is in a folder
        {"@rider_body.zm", "gear-blue-2-x.png", ".zm", "@rider_body-blue.zm"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.texture);
        char out[256] = "untouched";
        int ok = bike_skin_variant_name(out, sizeof out, c.model, c.texture, c.ext);
        EXPECT_EQ(ok, c.expect != nullptr);
        if (c.expect) {
            EXPECT_STREQ(out, c.expect);
        }
    }
    char small[8];
    // The full name, @crf450v2013_frame-b.zm, does not fit in 8 bytes. The call reports failure
    // instead of handing back a shortened name that could match some other file.
    EXPECT_EQ(bike_skin_variant_name(small, sizeof small, "@crf450v2013_frame.zm", "a-b-c", ".zm"), 0);
    EXPECT_EQ(bike_skin_variant_name(small, sizeof small, nullptr, "a-b-c", ".zm"), 0);
}

TEST(BikeAssets, PlateColoursAndTextureNames) {
    uint8_t rgb[3] = {1, 1, 1};
    // Each number is limited to the range 0 to 1 and scaled by 255: 2 gives 255, -1 gives 0, and
    // 0.5 gives 127.5, which is cut to 127.
    EXPECT_EQ(bike_plate_colour("x [numberbackground:2,-1,0.5] y", "[numberbackground:", rgb), 1);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 127);  // 127.5 truncated
    // Only two of the three numbers are there, so the call fails and must leave the colour alone.
    // Had it stored what it read, the first component would now be 0.2 * 255 = 51 instead of the
    // 255 checked below.
    EXPECT_EQ(bike_plate_colour("[numberforeground:0.2,0.4]", "[numberforeground:", rgb), 0);
    EXPECT_EQ(bike_plate_colour(nullptr, "[numberforeground:", rgb), 0);
    EXPECT_EQ(rgb[0], 255);

    // A name is refused when it is null or empty, starts at the root, holds a backslash or has a
    // folder step of two dots, even behind the @ mark. Two dots inside a longer name, as in
    // @a..b.png, are allowed.
    struct {
        const char* name;
        int ok;
    } names[] = {{"@rider_body.png", 1}, {"skins/red-fast-x.png", 1}, {"@a..b.png", 1}, {"", 0},
                 {"/etc/passwd", 0},     {"@../x.png", 0},           {"a/../../x", 0},  {"..", 0},
                 {"a\\b.png", 0},        {nullptr, 0}};
    for (auto& n : names) EXPECT_EQ(bike_texture_name_ok(n.name), n.ok) << (n.name ? n.name : "NULL");
}

TEST(PhysWorld, SoftContactConversion) {
    dReal erp, cfm;
    // Turns a spring of 2500 and a damper of 250 into ODE's softness terms for a step of 1/128 s.
    // The step times the spring is 19.53, and with the damper 269.53, so erp is 19.53 / 269.53 =
    // 0.0725 and cfm is 1 / 269.53 = 0.00371.
    phys_soft_contact(2500, 250, &erp, &cfm);
    double hk = 2500.0 / 128 + 250;
    EXPECT_DOUBLE_EQ(erp, (2500.0 / 128) / hk);
    EXPECT_DOUBLE_EQ(cfm, 1 / hk);
    // The sum of ODE's contact flags: 0x08 for a per-contact ERP, 0x10 for a per-contact CFM, and
    // 0x1000 with 0x2000 for friction limits that scale with the normal force in both directions.
    // Without the first two, the values computed above would be ignored.
    EXPECT_EQ(kSoftContactMode, 0x3018);
}

TEST(PhysWorld, JointsOverSeveralGroupsAllGoWhenEmptied) {
    PhysWorld* w = phys_world_create();
    phys_world_reserve(w, 4);
    const int reserved_groups = w->group_count;
    dBodyID body = phys_body_create(w);
    dContact c = phys_soft_contact_at({0, 0, 0}, {0, 1, 0}, 0.01f, 1, 2500, 250);
    // Two rounds, because the second has to reuse the groups that the first one filled and
    // emptied.
    for (int tick = 0; tick < 2; tick++) {
        // Three groups filled exactly, then a motor that opens the fourth.
        for (int i = 0; i < 3 * kGroupJoints; i++) dJointAttach(phys_contact_create(w, &c), body, nullptr);
        // This joint is created straight through the library in the group of the tick, so the
        // world does not see it. The call after it adds it to the count, which phys_contact_create
        // does by itself for contacts.
        dJointAttach(dJointCreateAMotor(w->world, phys_tick_group(w)), body, nullptr);
        phys_group_joint_added(w);
        EXPECT_EQ(dBodyGetNumJoints(body), 3 * kGroupJoints + 1);
        phys_world_empty_contacts(w);
        // Emptying a group destroys its joints and so takes them off the body. A group that was
        // passed over would leave its joints counted here.
        EXPECT_EQ(dBodyGetNumJoints(body), 0) << "tick " << tick;
        EXPECT_EQ(w->pending_joints, 0);
    }
    EXPECT_EQ(w->group_count, reserved_groups) << "the reserve made every group those ticks used";
    phys_body_destroy(w, body);
    phys_world_destroy(w);
}

TEST(PhysWorld, LibraryIsDoublePrecisionAndItsAbortsEndTheProgramOurWay) {
    phys_init();
    // Headers and library must agree on the size of dReal, or each vector and matrix passed
    // between them would be misread.
    EXPECT_EQ(dCheckConfiguration("ODE_double_precision"), 1);
    PhysWorld* w = phys_world_create();
    // Created directly in the library's world, so it is not counted among the live bodies; it goes
    // when the world is destroyed.
    dBodyID body = dBodyCreate(w->world);
    dMass m;
    dMassSetSphereTotal(&m, 1, 1);
    dMassTranslate(&m, 0.5, 0, 0);  // the library refuses an off-centre mass
    // The statement runs in a child process, which is the one that exits. The test itself goes on
    // with a body whose mass was never set.
    EXPECT_EXIT(dBodySetMass(body, &m), ::testing::ExitedWithCode(1), "Error: ODE internal error");
    phys_body_set_mass(body, &m);  // the same mass, centred, is taken
    dMass back;
    dBodyGetMass(body, &back);
    EXPECT_EQ(back.mass, 1);
    phys_world_destroy(w);
    phys_close();
}

}  // namespace

namespace {

// With the game's data directory, every bike gets its own copy of each stock shape.
TEST_F(BikeCreate, TheStockShapesComeFromTheData) {
    // The data folder has to be named, and the file system's old state dropped, before the first
    // bike is made, because making a bike loads its shapes.
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    vfs_reset_for_tests();
    Bike* a = make_bike("crf450(2013)");
    Bike* b = make_bike("cr125");
    const BikeAssets& x = a->assets;
    const CollisionShape* shapes[] = {x.frame_shape,       x.fork_upper_shape, x.fork_lower_shape, x.swingarm_shape,
                                      x.front_wheel_shape, x.rear_wheel_shape, x.rider_shape};
    // In the same order as the shapes above, as the two arrays are compared index by index.
    const char* names[] = {"@generic_frame.shp",   "@generic_fork_upper.shp", "@generic_fork_lower.shp",
                           "@generic_swingarm.shp", "@front_wheel.shp",        "@rear_wheel.shp",
                           "@generic_rider.shp"};
    for (int i = 0; i < 7; i++) {
        // Stops the test on a missing shape, since the checks that follow read through the
        // pointer.
        ASSERT_NE(shapes[i], nullptr) << names[i];
        EXPECT_STREQ(shape_get_name(shapes[i]), names[i]);
        EXPECT_GT(shapes[i]->count, 0);
        EXPECT_NE(shapes[i]->source, nullptr);  // an instance, not the cached template
    }
    // Two bikes must not share a shape or its array of spheres, or a change to one would show on
    // the other. Both still name the same cached template as their source.
    EXPECT_NE(a->assets.frame_shape, b->assets.frame_shape);
    EXPECT_NE(a->assets.frame_shape->spheres, b->assets.frame_shape->spheres);
    EXPECT_EQ(a->assets.frame_shape->source, b->assets.frame_shape->source);
    // The bikes go first, because their shapes still point at the templates that the shape reset
    // clears.
    for (Bike* k : bikes) bike_free(k);
    bikes.clear();
    shape_reset_for_tests();
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

}  // namespace

namespace {

// Skin variants of a model from the data set: the variant, then its file name
// in the texture's folder, each miss warned about when asked.
TEST(BikeAssets, ModelVariantsFallBackToTheTexturesFolderWithWarnings) {
    TempDir home, logs;
    // Points the per-user data folder at an empty one, so a skin installed on the machine cannot
    // satisfy a lookup that is meant to miss.
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("QV_HOME", SKARVO_GAME_DIR, 1);
    vfs_reset_for_tests();
    vorn_log_directive((logs.path() + "log.txt").c_str());
    struct Case {
        const char* texture;
        int warn;
        bool loads;
        const char* message;  // NULL: none
    };
    // With a folder in the texture's name there is a second place to look, so the warning names
    // both files; without one it names only the first. The green case misses as well but asks for
    // no warning.
    const Case cases[] = {
        {nullptr, 1, true, nullptr},      // the model itself
        {"plain.png", 1, true, nullptr},  // no variant name: the model itself
        {"gear-blue-x.png", 1, false, "Warning: Can't load @rider_body-blue.zm\n"},
        {"skins/gear-blue-x.png", 1, false, "Warning: Can't load @rider_body-blue.zm or skins/rider_body-blue.zm\n"},
        {"skins/gear-green-x.png", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture ? c.texture : "no texture");
        EXPECT_EQ(bike_load_model_variant("@rider_body.zm", c.texture, c.warn) != nullptr, c.loads);
    }
    // The plain model name can miss too, and with no texture there is no second place to try.
    EXPECT_EQ(bike_load_model_variant("@no_such_part.zm", nullptr, 1), nullptr);
    vorn_log_close();
    const std::string log = logs.read("log.txt");
    for (const Case& c : cases)
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.message << " in\n" << log;
        }
    EXPECT_NE(log.find("Warning: Can't load @no_such_part.zm\n"), std::string::npos);
    // Green occurs only in the case that asked for no warning, so finding it anywhere in the log
    // would mean that the flag was ignored.
    EXPECT_EQ(log.find("green"), std::string::npos) << "no warning asked";
    vfs_reset_for_tests();
    unsetenv("QV_HOME");
}

}  // namespace
