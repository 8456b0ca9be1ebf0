#pragma once
// Bikes riding on a test ground: the collision step, the world step and the
// force step in the race tick's order, with the race's tick counter.
#include "bike/bike_collide.h"
#include "bike/bike_ground.h"
#include "bike/bike_settings.h"
#include "bike/bike_step.h"
#include "bike/drivetrain.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "engine/shape.h"

#include "bike_fixture.h"
#include "ground_fixture.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A shape instance of the given ".shp" text, with its template kept by the owner.
struct TestShape {
    CollisionShape* tmpl = nullptr;
    explicit TestShape(const std::string& text) {
        ScanMemory m = scan_memory(text);
        tmpl = shape_parse("test.shp", scan_source_memory(&m));
    }
    ~TestShape() { std::free(tmpl); }
    TestShape(const TestShape&) = delete;
    TestShape& operator=(const TestShape&) = delete;
    // A fresh instance (freed with the bike, or by the caller).
    CollisionShape* instance() const {
        auto* s = static_cast<CollisionShape*>(std::malloc(sizeof(CollisionShape) + sizeof(ShapeSphere) * size_t(tmpl->count)));
        *s = *tmpl;
        s->spheres = reinterpret_cast<ShapeSphere*>(s + 1);
        for (int32_t i = 0; i < tmpl->count; i++) s->spheres[i] = tmpl->spheres[i];
        s->name = nullptr;
        s->source = tmpl;
        s->posed = 0;
        return s;
    }
};

// Spheres of a ".shp" text: count, then x y z r mu kp kd each.
inline std::string shp(const std::vector<ShapeSphere>& spheres) {
    std::string s = std::to_string(spheres.size()) + "\n";
    char line[200];
    for (const ShapeSphere& p : spheres) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.x, p.y, p.z, p.radius, p.mu, p.kp,
                      p.kd);
        s += line;
    }
    return s;
}

// Test shapes for the bike's parts, body-local, laid out like the stock ones:
// clear of flat ground with the tyres on it, fully compressed too.
struct BikeTestShapes {
    TestShape frame{shp({{0, -0.23f, -0.3f, 0.42f, 0.5f, 10000, 500},
                         {0, 0.62f, -0.7f, 0.42f, 0.5f, 10000, 500},
                         {0, 0.87f, 0.3f, 0.3f, 0.5f, 10000, 500},
                         {0, 1.0f, 1.95f, 0.28f, 0.5f, 10000, 500}})};
    TestShape fork_upper{shp({{0, 0.05f, 0.04f, 0.3f, 0.5f, 10000, 500}, {0, 1.1f, 0.72f, 0.22f, 0.5f, 10000, 500}})};
    TestShape fork_lower{shp({{-0.4167f, -0.28f, -0.28f, 0.13f, 0.5f, 10000, 500},
                              {0.4167f, -0.28f, -0.28f, 0.13f, 0.5f, 10000, 500}})};
    TestShape swingarm{shp({{-0.35f, 0.33f, -0.64f, 0.15f, 0.5f, 10000, 500},
                            {0.35f, 0.33f, -0.64f, 0.15f, 0.5f, 10000, 500}})};
    TestShape rider{shp({{0, 0.81f, -0.94f, 0.45f, 0.8f, 2500, 250},
                         {0, 0.35f, -0.47f, 0.45f, 0.8f, 2500, 250},
                         {0, -0.1f, 0.08f, 0.45f, 0.8f, 2500, 250}})};

    // In place of whatever shapes the bike has.
    void give(Bike* b) const {
        BikeAssets& a = b->assets;
        CollisionShape** slots[] = {&a.frame_shape, &a.fork_upper_shape, &a.fork_lower_shape, &a.swingarm_shape,
                                    &a.rider_shape};
        const TestShape* mine[] = {&frame, &fork_upper, &fork_lower, &swingarm, &rider};
        for (int i = 0; i < 5; i++) {
            std::free(*slots[i]);
            *slots[i] = mine[i]->instance();
        }
    }
};

// Turns every body about the vertical through the origin.
inline void bike_turn(Bike* b, float heading) {
    if (heading == 0) return;
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 1, 0, heading);
    for (dBodyID body : b->bodies) {
        const dReal* p = dBodyGetPosition(body);
        dVector3 q = {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[4] * p[0] + r[5] * p[1] + r[6] * p[2],
                      r[8] * p[0] + r[9] * p[1] + r[10] * p[2]};
        dBodySetPosition(body, q[0], q[1], q[2]);
        dMatrix3 out;
        dMultiply0_333(out, r, dBodyGetRotation(body));
        dBodySetRotation(body, out);
    }
    dJointAttach(b->joints[kJointRider], b->bodies[kBodyRider], b->bodies[kBodyFrame]);
}

// Placing as race reset does: rest pose, turn, move onto the bikes' ground,
// then up in 1/4 ft steps until clear of it.
inline void bike_place_on_ground(Bike* b, float x, float z, float heading = 0, float y_extra = 0) {
    float y = ground_height(g_bike_ground, x, z) + y_extra;
    for (int tries = 0; tries < 400; tries++) {
        bike_reset(b);
        bike_turn(b, heading);
        bike_translate(b, x, y, z);
        if (!bike_collide_terrain(b)) break;
        y += 0.25f;
    }
    phys_world_empty_contacts(b->world);
}

// Counts the library's messages: a solver that gives up says so there.
inline int g_solver_messages = 0;
inline void count_solver_message(int, const char*, va_list) { g_solver_messages++; }

struct RideFixture : PhysFixture {
    std::unique_ptr<TestGround> ground;
    BikeTestShapes shapes;

    void SetUp() override {
        PhysFixture::SetUp();
        g_solver_messages = 0;
        dSetMessageHandler(count_solver_message);
        g_race.tick = 0;
        g_race.start_tick = 0;
        use_ground(2.0f, flat_ground(0));
    }
    void TearDown() override {
        EXPECT_EQ(g_solver_messages, 0) << "the physics library reported trouble";
        bike_ground_use(nullptr);
        PhysFixture::TearDown();
    }
    void use_ground(float cell, const std::function<float(float, float)>& height, int k = 6) {
        ground = std::make_unique<TestGround>(cell, height, k);
        bike_ground_use(ground->get());
    }
    // A bike with the test shapes, turned by heading about the vertical and
    // standing at (x, z): lifted in 1/4 ft steps until clear of the ground.
    Bike* place_bike(float x, float z, float heading = 0, const char* model = "crf450(2013)", bool with_shapes = true) {
        Bike* b = make_bike(model);
        if (with_shapes) shapes.give(b);
        put(b, x, z, heading);
        return b;
    }
    void put(Bike* b, float x, float z, float heading = 0, float y_extra = 0) {
        bike_place_on_ground(b, x, z, heading, y_extra);
    }
    // One race tick: collisions, the world step, the force step.
    void tick() {
        for (Bike* b : bikes) bike_collide_world(b);
        phys_world_step(world);
        for (Bike* b : bikes) bike_step(b, 1);
        g_race.tick++;
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; i++) tick();
    }
};

inline Vec3f body_vel(dBodyID b) {
    const dReal* v = dBodyGetLinearVel(b);
    return {float(v[0]), float(v[1]), float(v[2])};
}
inline float forward_speed(const Bike* b) { return bike_speed_mph(b) / 0.6818182f; }
