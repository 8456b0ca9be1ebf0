// Spheres of collision shapes against the ground, each other and wheel tori:
// the contact geometry, the pair modes and what the bodies feel.
#include "bike/shape_contact.h"

#include "bike/contact_kernels.h"
#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ShapeSphere sphere(float x, float y, float z, float r, float mu = 1, float kp = 2500, float kd = 250) {
    return {x, y, z, r, mu, kp, kd};
}

struct ShapeContact : RideFixture {
    std::vector<dBodyID> extra;
    void TearDown() override {
        phys_world_empty_contacts(world);
        for (dBodyID b : extra) dBodyDestroy(b);
        RideFixture::TearDown();
    }
    dBodyID ball(Vec3f at, double mass = 1, double radius = 1) {
        dBodyID b = dBodyCreate(world->world);
        dMass m;
        dMassSetSphereTotal(&m, mass, radius);
        dBodySetMass(b, &m);
        dBodySetPosition(b, at.x, at.y, at.z);
        extra.push_back(b);
        return b;
    }
    static Vec3f force(dBodyID b) { return phys_vec(dBodyGetForce(b)); }
};

TEST_F(ShapeContact, SpherePairGeometry) {
    // Two unit spheres 1.5 ft apart along a slanted line.
    Vec3f dir = vec_normalize_or({1, 2, -2}, {1, 0, 0});
    Vec3f a = {3, 4, 5}, bpos = a + dir * 1.5f;
    ContactRecord r = {};
    dBodyID body = ball(a);
    dBodySetLinearVel(body, 1, 2, 3);
    ASSERT_EQ(contact_sphere_sphere(world, sphere(a.x, a.y, a.z, 1), body, sphere(bpos.x, bpos.y, bpos.z, 1), nullptr,
                                    kPairReport, &r),
              1);
    EXPECT_NEAR(r.depth, 0.5f, 1e-6f);
    EXPECT_NEAR(vec_length(r.point - a), 0.75f, 1e-5f);
    EXPECT_NEAR(vec_length(r.point - bpos), 0.75f, 1e-5f);
    EXPECT_NEAR(vec_dot(r.normal, dir), 1.0f, 1e-6f);  // from A toward B
    EXPECT_NEAR(vec_length(r.velocity - Vec3f{1, 2, 3}), 0, 1e-6f);
    EXPECT_EQ(world->pending_joints, 0) << "report mode makes no joint";

    // Just touching is no overlap; two static spheres only report.
    Vec3f c = a + dir * 2.0f;
    EXPECT_EQ(contact_sphere_sphere(world, sphere(a.x, a.y, a.z, 1), body, sphere(c.x, c.y, c.z, 1), nullptr, kPairJoint,
                                    nullptr),
              0);
    ContactRecord untouched = {};
    untouched.depth = -7;
    EXPECT_EQ(contact_sphere_sphere(world, sphere(a.x, a.y, a.z, 1), nullptr, sphere(bpos.x, bpos.y, bpos.z, 1), nullptr,
                                    kPairJoint, &untouched),
              1);
    EXPECT_EQ(untouched.depth, -7);
    EXPECT_EQ(world->pending_joints, 0);
    // Concentric spheres push along a direction of their own, never NaN.
    EXPECT_EQ(contact_sphere_sphere(world, sphere(a.x, a.y, a.z, 1), body, sphere(a.x, a.y, a.z, 1), nullptr, kPairReport,
                                    &r),
              1);
    EXPECT_TRUE(std::isfinite(r.normal.x + r.normal.y + r.normal.z + r.point.x + r.point.y + r.point.z));
}

TEST_F(ShapeContact, SpringPairForcesAreCappedAndTakeTheSofterValues) {
    dBodyID a = ball({0, 10, 0}), b = ball({0, 11.5f, 0});
    // kp 2500 (the softer of the two) at depth 0.5: 1250, capped at 1000.
    ASSERT_EQ(contact_sphere_sphere(world, sphere(0, 10, 0, 1, 1, 9000, 900), a, sphere(0, 11.5f, 0, 1, 1, 2500, 250), b,
                                    kPairSpring, nullptr),
              1);
    EXPECT_NEAR(force(b).y, 1000, 1e-3);
    EXPECT_NEAR(force(a).y, -1000, 1e-3);
    EXPECT_EQ(world->pending_joints, 0);

    // Below the cap: kp 1000 at depth 0.5 plus kd 100 times the approach speed of 2 ft/s.
    dBodySetForce(a, 0, 0, 0);
    dBodySetForce(b, 0, 0, 0);
    dBodySetLinearVel(a, 0, 1, 0);
    dBodySetLinearVel(b, 0, -1, 0);
    contact_sphere_sphere(world, sphere(0, 10, 0, 1, 1, 1000, 100), a, sphere(0, 11.5f, 0, 1, 1, 3000, 300), b,
                          kPairSpring, nullptr);
    EXPECT_NEAR(force(b).y, 700, 1e-3);
    // A disabled body gets nothing; the other still does.
    dBodySetForce(a, 0, 0, 0);
    dBodySetForce(b, 0, 0, 0);
    dBodyDisable(b);
    contact_sphere_sphere(world, sphere(0, 10, 0, 1, 1, 1000, 100), a, sphere(0, 11.5f, 0, 1, 1, 3000, 300), b,
                          kPairSpring, nullptr);
    EXPECT_EQ(force(b).y, 0);
    EXPECT_NEAR(force(a).y, -700, 1e-3);
}

// A moving sphere dropped onto a static one is pushed back up: the joint is
// attached the right way round.
TEST_F(ShapeContact, AJointPushesAMovingSphereOffAStaticOne) {
    dBodyID a = ball({0, 12, 0});
    dBodySetLinearVel(a, 0, -4, 0);
    ShapeSphere fixed = sphere(0, 10, 0, 1);
    float lowest = 12;
    for (int i = 0; i < 256; i++) {
        Vec3f p = body_pos(a);
        contact_sphere_sphere(world, sphere(p.x, p.y, p.z, 1), a, fixed, nullptr, kPairJoint, nullptr);
        phys_world_step(world);
        lowest = std::fmin(lowest, body_pos(a).y);
    }
    EXPECT_GT(lowest, 11.0f);
    EXPECT_LT(lowest, 11.98f);  // it did sink in on the way down
    // At rest on the static sphere: the weight of 32 lbf on a soft contact of kp 2500.
    EXPECT_NEAR(body_pos(a).y, 12 - 32.0f / 2500, 2e-3);
    EXPECT_NEAR(body_vel(a).y, 0, 1e-2);
}

// A shape file may give a sphere no spring and no damper, or negative ones:
// such a pair still reports its touch, but a joint of no stiffness (or of a
// negative one) would hand the library an ERP of 0/0 or a negative CFM.
TEST_F(ShapeContact, ASphereWithoutStiffnessMakesNoJoint) {
    struct {
        float kp, kd;
        int joints;
    } cases[] = {{0, 0, 0}, {-100, 0, 0}, {0, -50, 0}, {-1, -1, 0}, {0, 250, 1}, {2500, 0, 1}, {2500, -50, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kp " << c.kp << " kd " << c.kd);
        dBodyID a = ball({0, 12, 0});
        dBodySetLinearVel(a, 0, -4, 0);
        ShapeSphere fixed = sphere(0, 10, 0, 1, 1, c.kp, c.kd);
        int before = world->pending_joints;
        ContactRecord r = {};
        ASSERT_EQ(contact_sphere_sphere(world, sphere(0, 11.8f, 0, 1), a, fixed, nullptr, kPairJoint, &r), 1);
        EXPECT_NEAR(r.depth, 0.2f, 1e-5f);
        EXPECT_EQ(world->pending_joints - before, c.joints);
        // A few steps with whatever joint the pair made: the body stays a number.
        for (int i = 0; i < 16; i++) {
            Vec3f at = body_pos(a);
            contact_sphere_sphere(world, sphere(at.x, at.y, at.z, 1), a, fixed, nullptr, kPairJoint, nullptr);
            phys_world_step(world);
        }
        Vec3f p = body_pos(a);
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
}

TEST_F(ShapeContact, SphereAgainstTheGround) {
    Vec3f p, n;
    float d;
    EXPECT_EQ(contact_sphere_terrain(ground->get(), {20, 0.7f, 20}, 1, &p, &n, &d), 1);
    EXPECT_NEAR(d, 0.3f, 1e-6f);
    EXPECT_NEAR(n.y, 1, 1e-6f);
    EXPECT_NEAR(p.y, -0.3f, 1e-6f);
    EXPECT_EQ(contact_sphere_terrain(ground->get(), {20, 1.01f, 20}, 1, &p, &n, &d), 0);
    EXPECT_EQ(contact_sphere_terrain(ground->get(), {NAN, 0, 20}, 1, &p, &n, &d), 0);
    EXPECT_EQ(contact_sphere_terrain(ground->get(), {1e30f, 0, 20}, 1, &p, &n, &d), 0);

    // Against the face of a 3 ft step the push is sideways, never down.
    use_ground(2.0f, step_ground(40, 3));
    ASSERT_EQ(contact_sphere_terrain(ground->get(), {20, 1.5f, 38.5f}, 1, &p, &n, &d), 1);
    EXPECT_GT(d, 0);
    EXPECT_GE(n.y, 0);
    EXPECT_LT(n.z, -0.5f);
    EXPECT_NEAR(vec_length(n), 1, 1e-5f);
}

// Whatever spring a shape file gives, a shape rests on the ground on kp 2500.
TEST_F(ShapeContact, ShapesRestOnTheGroundOnTheirOwnSpringOnly) {
    TestShape hard(shp({sphere(0, 0, 0, 1, 1, 99999, 9)}));
    CollisionShape* s = hard.instance();
    dBodyID b = ball({30, 0.99f, 30});
    for (int i = 0; i < 1024; i++) {
        contact_shape_terrain(world, ground->get(), s, b, shape_pose_of_body(b));
        phys_world_step(world);
    }
    EXPECT_NEAR(body_pos(b).y, 1 - 32.0f / 2500, 1e-3);
    // The instance holds the world centre of the last pass.
    EXPECT_NEAR(s->spheres[0].y, body_pos(b).y, 1e-3);
    EXPECT_EQ(s->source->spheres[0].y, 0);
    // Without a body the pass only reports.
    int before = world->pending_joints;
    EXPECT_EQ(contact_shape_terrain(world, ground->get(), s, nullptr, shape_pose_of_body(b)), 1);
    EXPECT_EQ(world->pending_joints, before);
    std::free(s);
}

// With a friction direction, mu acts across (normal x direction) and mu2 along it.
TEST_F(ShapeContact, FrictionDirectionSplitsTheGrip) {
    for (int along_x : {1, 0}) {
        dBodyID b = ball({40, 1 - 32.0f / 2500, 40});
        dBodySetLinearVel(b, along_x ? 10 : 0, 0, along_x ? 0 : 10);
        dBodySetAngularVel(b, 0, 0, 0);
        for (int i = 0; i < 64; i++) {
            Vec3f p = body_pos(b);
            contact_sphere_terrain_joint_fdir(world, ground->get(), p, 1, 1, 0, {1, 0, 0}, b);
            phys_world_step(world);
            dBodySetAngularVel(b, 0, 0, 0);  // slide, do not roll
        }
        float speed = vec_length(body_vel(b));
        if (along_x)
            EXPECT_GT(speed, 9.5f) << "no grip along the direction";
        else
            EXPECT_LT(speed, 1.0f) << "full grip across it";
    }
}

struct WheelAgainstShape : ShapeContact {
    TestShape post{shp({sphere(0, 0, 0, 0.5f, 0.7f, 8000, 400)})};
};

TEST_F(WheelAgainstShape, AnAirborneWheelTakesTheObjectContact) {
    Bike* b = make_bike();
    bike_translate(b, 50, 20, 50);
    WheelContact& front = b->wheels[kWheelFront];
    front.depth = 0;
    Vec3f c = body_pos(front.body);
    // A post just ahead of the tyre, at axle height.
    float at[3] = {c.x, c.y, c.z - 1.5f};
    CollisionShape* s = post.instance();
    ASSERT_EQ(contact_wheel_shape(world, s, nullptr, shape_pose_identity(at), &front, kPairJoint), 1);
    EXPECT_NEAR(front.depth, 5.0f / 6 + 1.0f / 3 + 0.5f - 1.5f, 1e-5f);
    EXPECT_NEAR(front.normal.z, -1, 1e-5f) << "from the tyre toward the object";
    EXPECT_EQ(front.feedback.f1[0], 0);
    EXPECT_EQ(world->pending_joints, 1);

    // A wheel on the ground keeps its ground contact.
    front.depth = 0.05f;
    front.normal = {0, 1, 0};
    EXPECT_EQ(contact_wheel_shape(world, s, nullptr, shape_pose_identity(at), &front, kPairJoint), 1);
    EXPECT_EQ(front.depth, 0.05f);
    EXPECT_EQ(front.normal.y, 1);
    // Beyond the bounds nothing is tested.
    float far[3] = {c.x, c.y, c.z - 3};
    EXPECT_EQ(contact_wheel_shape(world, s, nullptr, shape_pose_identity(far), &front, kPairJoint), 0);
    std::free(s);
}

TEST_F(ShapeContact, ShapesApartAreNotTransformed) {
    TestShape one(shp({sphere(0, 0, 0, 1)}));
    CollisionShape* a = one.instance();
    CollisionShape* b = one.instance();
    a->spheres[0].x = b->spheres[0].x = 123;  // left from an earlier pass
    float pa[3] = {0, 0, 0}, pb[3] = {2.01f, 0, 0};
    dBodyID body = ball({0, 0, 0});
    EXPECT_EQ(contact_shape_shape(world, a, body, shape_pose_identity(pa), b, nullptr, shape_pose_identity(pb), kPairJoint),
              0);
    EXPECT_EQ(a->spheres[0].x, 123);
    pb[0] = 1.99f;
    EXPECT_EQ(contact_shape_shape(world, a, body, shape_pose_identity(pa), b, nullptr, shape_pose_identity(pb), kPairJoint),
              1);
    EXPECT_EQ(a->spheres[0].x, 0);
    EXPECT_EQ(world->pending_joints, 1);
    std::free(a);
    std::free(b);
}

// Every pair of spheres that overlaps gets its joint, also where a pose
// stretches a shape beyond its template's radius (a scaled placement).
TEST_F(ShapeContact, ShapePairsMeetEveryOverlappingSpherePair) {
    TestShape row(shp({sphere(0, 0, 0, 0.5f), sphere(1.5f, 0, 0, 0.5f), sphere(3, 0, 0, 0.5f), sphere(4.5f, 0, 0, 0.75f)}));
    CollisionShape* a = row.instance();
    CollisionShape* b = row.instance();
    dBodyID body = ball({0, 0, 0});
    struct Case {
        float at[3];
        float rot[3][3];
    };
    const Case cases[] = {
        {{1, 0.5f, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{2, 0, 0.6f}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
        {{-3, 0.2f, 0}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{9, 0, 0}, {{-3, 0, 0}, {0, 3, 0}, {0, 0, 3}}},  // stretched three times
        {{4.5f, 4, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {{0, 0, 5}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},  // every sphere on the origin
    };
    static constexpr float kStill[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float origin[3] = {0, 0, 0};
    for (const Case& c : cases) {
        ShapePose pa = shape_pose_of(origin, kStill), pb = shape_pose_of(c.at, c.rot);
        shape_move_to_pose(a, pa);
        shape_move_to_pose(b, pb);
        int expected = 0;
        for (int i = 0; i < a->count; i++)
            for (int j = 0; j < b->count; j++)
                expected += contact_sphere_sphere(world, a->spheres[i], body, b->spheres[j], nullptr, kPairReport, nullptr);
        int before = world->pending_joints;
        EXPECT_EQ(contact_shape_shape(world, a, body, pa, b, nullptr, pb, kPairJoint), expected > 0) << c.at[0];
        EXPECT_EQ(world->pending_joints - before, expected) << c.at[0];
    }
    std::free(a);
    std::free(b);
}


// The per-sphere bounds inside the shape and wheel tests pass over only
// spheres that meet nothing: shapes and wheels nudged in 1/512 ft steps
// across the point where their spheres start to touch give the contacts,
// joints and wheel records of every pair tried one by one.
TEST_F(WheelAgainstShape, SphereBoundsKeepEveryTouch) {
    TestShape row(shp({sphere(0, 0, 0, 0.5f), sphere(1.5f, 0, 0, 0.5f), sphere(3, 0.4f, 0, 0.25f), sphere(4.5f, 0, 0, 0.75f)}));
    TestShape odd(shp({sphere(0, 0, 0, 0.5f), sphere(2, 0, 0, -1.5f), sphere(0, 1, 0, 0.3f, 1, 0, 0)}));
    dBodyID body = ball({0, 0, 0});
    struct Case {
        const TestShape* a;
        const TestShape* b;
        Vec3f at, dir;  // B's origin, then the direction it is nudged in
        float rot[3][3];
    };
    const Case cases[] = {
        {&row, &row, {6, 0, 0}, {-1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    // end to end
        {&row, &row, {1.5f, 1.2f, 0}, {0, -1, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},  // side by side
        {&row, &row, {3, 0, 2}, {-0.6f, 0, -0.8f}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},  // crossed
        {&row, &row, {2, 6, 0}, {0, -1, 0}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},       // standing on it
        {&row, &odd, {3.2f, 0.6f, 0}, {-1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},        // a radius below zero
        {&odd, &row, {-3, 0.5f, 0}, {1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    static constexpr float kStill[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float origin[3] = {0, 0, 0};
    for (const Case& c : cases) {
        CollisionShape* a = c.a->instance();
        CollisionShape* b = c.b->instance();
        int touched = 0;
        for (int step = 0; step < 512; step++) {
            Vec3f p = c.at + vec_normalize_or(c.dir, {1, 0, 0}) * (step / 512.0f);
            const float at[3] = {p.x, p.y, p.z};
            ShapePose pa = shape_pose_of(origin, kStill), pb = shape_pose_of(at, c.rot);
            shape_move_to_pose(a, pa);
            shape_move_to_pose(b, pb);
            int expected = 0;
            for (int i = 0; i < a->count; i++)
                for (int j = 0; j < b->count; j++)
                    expected += contact_sphere_sphere(world, a->spheres[i], body, b->spheres[j], nullptr, kPairReport,
                                                      nullptr) &&
                                a->spheres[i].kp > 0 && b->spheres[j].kp > 0;
            int before = world->pending_joints;
            contact_shape_shape(world, a, body, pa, b, nullptr, pb, kPairJoint);
            EXPECT_EQ(world->pending_joints - before, expected) << c.at.x << " step " << step;
            touched |= expected > 0;
            phys_world_empty_contacts(world);
        }
        EXPECT_TRUE(touched) << c.at.x;
        std::free(a);
        std::free(b);
    }

    // A wheel against a row of spheres passing by it on every side.
    Bike* bike = make_bike();
    bike_translate(bike, 50, 20, 50);
    WheelContact& front = bike->wheels[kWheelFront];
    Vec3f wc = body_pos(front.body);
    dVector3 axle;
    dBodyVectorToWorld(front.body, front.axle.x, front.axle.y, front.axle.z, axle);
    const Vec3f starts[][2] = {
        {{0, 0, -2.2f}, {0, 0, 1}},  // ahead, at axle height
        {{0, 2.2f, 0}, {0, -1, 0}},  // from above
        {{1.5f, 0, -0.8f}, {-1, 0, 0}},  // beside, towards the hub
        {{-6, 0.4f, -1.6f}, {1, 0, 0}},
    };
    CollisionShape* s = row.instance();
    for (const auto& start : starts) {
        int touched = 0;
        for (int step = 0; step < 512; step++) {
            Vec3f p = wc + start[0] + start[1] * (step / 512.0f);
            const float at[3] = {p.x, p.y, p.z};
            ShapePose pose = shape_pose_identity(at);
            shape_move_to_pose(s, pose);
            int expected = 0;
            float deepest = 0;
            for (int i = 0; i < s->count; i++) {
                const ShapeSphere& t = s->spheres[i];
                Vec3f k = geom_ring_nearest_point(wc, phys_vec(axle), front.ring_radius, {t.x, t.y, t.z});
                ContactRecord r = {};
                if (!contact_sphere_sphere(world, sphere(k.x, k.y, k.z, front.tube_radius), front.body, t, nullptr,
                                           kPairReport, &r))
                    continue;
                expected++;
                deepest = std::fmax(deepest, r.depth);
            }
            front.depth = 0;
            int before = world->pending_joints;
            EXPECT_EQ(contact_wheel_shape(world, s, nullptr, pose, &front, kPairJoint), expected > 0) << step;
            EXPECT_EQ(world->pending_joints - before, expected) << step;
            EXPECT_EQ(front.depth, deepest) << step;
            touched |= expected > 0;
            phys_world_empty_contacts(world);
        }
        EXPECT_TRUE(touched) << start[0].z;
    }
    std::free(s);
}

}  // namespace
