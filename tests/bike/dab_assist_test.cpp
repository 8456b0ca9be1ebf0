// The dab and pivot assist: a foot put down at low speed holds the bike
// upright, and a stopped, leaning bike turns toward the course.
#include "bike/bike_hooks.h"
#include "bike/dab_assist.h"
#include "bike/rider_pose.h"
#include "world/timing_gates.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Dab : RideFixture {
    // Every body turned about the frame's forward axis: a positive angle leans to the left.
    static void lean_bike(Bike* b, float angle) {
        Vec3f c = body_pos(b->bodies[kBodyFrame]);
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 0, 1, angle);
        for (dBodyID body : b->bodies) {
            Vec3f p = body_pos(body) - c;
            dBodySetPosition(body, c.x + r[0] * p.x + r[1] * p.y + r[2] * p.z, c.y + r[4] * p.x + r[5] * p.y + r[6] * p.z,
                             c.z + r[8] * p.x + r[9] * p.y + r[10] * p.z);
            dMatrix3 out;
            dMultiply0_333(out, r, dBodyGetRotation(body));
            dBodySetRotation(body, out);
        }
    }
    static void set_speed(Bike* b, Vec3f v) {
        for (dBodyID body : b->bodies) dBodySetLinearVel(body, v.x, v.y, v.z);
    }
    static Vec3f force_on(dBodyID body) {
        const dReal* f = dBodyGetForce(body);
        return {float(f[0]), float(f[1]), float(f[2])};
    }
    static void clear(Bike* b) {
        for (dBodyID body : b->bodies) dBodySetForce(body, 0, 0, 0);
    }
};

// Standing still and seated with a foot out, the bike stays up; without the
// foot it falls over.
TEST_F(Dab, AFootDownHoldsAStoppedBikeUpright) {
    g_race.start_tick = 1 << 20;
    Bike* held = place_bike(40, 60);
    Bike* free = place_bike(80, 60);
    lean_bike(held, 0.05f);
    lean_bike(free, 0.05f);
    float worst = 0;
    for (int i = 0; i < 15 * 128; i++) {
        bike_set_sit_dab(held, 1);
        bike_set_sit_dab(free, 0);
        tick();
        worst = std::fmax(worst, std::fabs(phys_body_lean_angle(held->bodies[kBodyFrame])));
    }
    EXPECT_LT(worst, 0.1f);
    EXPECT_EQ(held->crash_timer, 0);
    EXPECT_GT(std::fabs(phys_body_lean_angle(free->bodies[kBodyFrame])), kPi / 4) << "no foot, no help";
    // The foot is down: the drawing plants it on the ground.
    EXPECT_FLOAT_EQ(held->dab, 1 - 4.0f / 128);  // up to 1, then the feet's decay
    Vec3f feet[2];
    float w[2];
    rider_pose_body(held, &feet[0], &feet[1], &w[0], &w[1]);
    EXPECT_GT(w[0] + w[1], 0.99f);
}

// The dab value climbs at 8 a second against the feet's 4: up in a quarter
// second (at the end of a tick it reads the decay below 1).
TEST_F(Dab, TheFootGoesDownInAQuarterSecond) {
    Bike* b = place_bike(60, 60);
    int ticks = 0;
    while (b->dab < 1 - 4.0f / 128 && ticks < 100) {
        bike_set_sit_dab(b, 1);
        tick();
        ticks++;
    }
    EXPECT_NEAR(ticks, 32, 1);
}

// One call of the assist on a posed bike: what it raises and what it pushes.
TEST_F(Dab, WhenTheAssistActs) {
    struct Case {
        const char* what;
        float speed, lean, steer;  // ft/s forward, radians
        int crash, collision;
        uint8_t flags;
        bool dab_rises, pushes;
    };
    const uint8_t normal = 0x0D, arcade = 0x0D | kAssistArcade;
    const Case cases[] = {
        {"standing, leaning", 0, 0.3f, 0, 0, 0, normal, true, true},
        {"20 ft/s, leaning 20 degrees", 20, 20 * kPi / 180, 0, 0, 0, normal, false, false},
        {"20 ft/s, leaning 40 degrees, within the lean range", 20, 40 * kPi / 180, 0, 0, 0, normal, true, false},
        {"... steering hard into the lean", 20, 40 * kPi / 180, 1, 0, 0, normal, true, true},
        {"faster than the dab speed", 31, 0.7f, 0, 0, 0, normal, false, false},
        {"crashed", 0, 0.3f, 0, 100, 0, normal, true, false},
        {"arcade", 0, 0.3f, 0, 0, 0, arcade, true, false},
        {"held back after a collision", 0, 0.3f, 0, 0, 10, normal, true, false},
    };
    for (const Case& c : cases) {
        Bike* b = place_bike(60, 60);
        b->assist_flags = c.flags;
        lean_bike(b, c.lean);
        set_speed(b, {0, 0, -c.speed});
        for (WheelContact& w : b->wheels) w.depth = 0.01f;
        b->sit_dab = 1;
        b->steer = c.steer;
        b->dab = 0;
        b->crash_timer = c.crash;
        b->collision_timer = float(c.collision);
        clear(b);
        bike_dab_assist(b);
        EXPECT_EQ(b->dab > 0, c.dab_rises) << c.what;
        Vec3f f = force_on(b->bodies[kBodyFrame]);
        EXPECT_EQ(vec_length(f) > 0, c.pushes) << c.what;
        if (c.pushes) {
            EXPECT_GT(f.y, 0) << c.what;
        }
        bike_free(b);
        bikes.clear();
    }
}

// Lying more than 45 degrees over, the bike is only lifted at the rider's height.
TEST_F(Dab, ABikeLyingFlatIsLifted) {
    Bike* b = place_bike(60, 60);
    lean_bike(b, 1.2f);
    b->sit_dab = 1;
    for (WheelContact& w : b->wheels) w.depth = 0.01f;
    clear(b);
    bike_dab_assist(b);
    Vec3f f = force_on(b->bodies[kBodyFrame]);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.z, 0);
    EXPECT_FLOAT_EQ(f.y, 400);
}

// A track of three gates along +z from the bike, for the pivot and the look-ahead.
struct Course : Dab {
    Gate gates[3] = {};
    int32_t entries[6] = {0, 1, 2 + kLapEntryNoSegment, 0, 1, 2};
    LineSlot slots[5 * kLineSlotsPerSegment] = {};
    LinePoint line_a[8], line_b[3];

    void SetUp() override {
        Dab::SetUp();
        for (int i = 0; i < 3; i++) gates[i] = {60, 0, 100.0f + 50 * i, 0, 0, 1, 10, 0};
        for (LineSlot& s : slots) s.middle_time = kNoLineTime;
        g_race.gates = gates;
        g_race.gate_count = 3;
        g_race.lap_entries = entries;
        g_race.first_lap_count = 3;
        g_race.normal_lap_count = 3;
        g_race.first_lap_segments = 2;
        g_race.normal_lap_segments = 3;
        g_race.line_store = slots;
        for (int i = 0; i < 8; i++) line_a[i] = {60, 1, 50.0f + 5 * i, 10, 0};
        for (int i = 0; i < 3; i++) line_b[i] = {70, 1, 90.0f + 5 * i, 10, 0};
    }
    void TearDown() override {
        g_race.gates = nullptr;
        g_race.gate_count = 0;
        g_race.lap_entries = nullptr;
        g_race.first_lap_count = g_race.normal_lap_count = 0;
        g_race.first_lap_segments = g_race.normal_lap_segments = 0;
        g_race.line_store = nullptr;
        g_bike_race_hooks = BikeRaceHooks{};
        Dab::TearDown();
    }
    void put_line(int segment, int slot, LinePoint* points, int count, int32_t middle) {
        LineSlot& s = slots[segment * kLineSlotsPerSegment + slot];
        s.points = points;
        s.count = count;
        s.middle_time = middle;
    }
};

TEST_F(Course, TheLookAheadFollowsTheBestLine) {
    Bike* b = place_bike(60, 60);
    dBodySetPosition(b->bodies[kBodyFrame], 60, 1, 60);  // at line_a's point 2
    b->next_gate = 1;              // segment 1: one segment ends before gate 1
    auto near = [](Vec3f a, Vec3f e) { return vec_length(a - e) < 1e-4f; };
    // Nothing recorded: the next gate.
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {60, 0, 150}));
    // The faster of two lines: four points past the nearest.
    put_line(1, 3, line_b, 3, 900);
    put_line(1, 7, line_a, 8, 500);
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {60, 1, 80}));
    // Past its end: into the best line of the next segment.
    dBodySetPosition(b->bodies[kBodyFrame], 60, 1, 70);  // nearest point 4: 4 + 4 - 8 = 0
    put_line(2, 0, line_b, 3, 700);
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {70, 1, 90}));
    // Nearest to its last point: the next segment's own look-ahead; there the
    // point four on lies past a line with nothing after it: its nearest point.
    dBodySetPosition(b->bodies[kBodyFrame], 70, 1, 88);
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {70, 1, 90}));
    // Nearest to the last point of that one too: two levels is as deep as it goes.
    dBodySetPosition(b->bodies[kBodyFrame], 70, 1, 110);
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {60, 0, 150}));
    // A flagged lap entry still names its gate; segments wrap into the laps.
    b->next_gate = 2;
    EXPECT_TRUE(near(bike_line_lookahead(b, 2), {60, 0, 200}));
    // A robot follows its own line.
    b->personality = 1;
    LinePoint own = {1, 2, 3, 0, 0};
    vorn_array_append(&b->followed_line, &own);
    b->follow_index = 0;
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {1, 2, 3}));
    b->follow_index = 1;
    EXPECT_TRUE(near(bike_line_lookahead(b, 0), {60, 0, 200}));
}

// At a standstill, leaning 30 degrees with the course behind: lifted by its
// weight on each grounded wheel and turned toward the course.
TEST_F(Course, AStoppedLeaningBikePivotsTowardTheCourse) {
    Bike* b = place_bike(60, 60);
    b->assist_flags |= kAssistDabWhenStopped;
    b->next_gate = 1;  // the gate at z = 150 lies behind the bike (it faces -z), a little to its right
    gates[1].x = 65;
    lean_bike(b, kPi / 6);
    b->sit_dab = 1;
    for (WheelContact& w : b->wheels) w.depth = 0.01f;
    clear(b);
    bike_dab_assist(b);
    float weight = 32 * b->total_mass;
    EXPECT_NEAR(force_on(b->bodies[kBodyFrontWheel]).y, weight, 1e-3f);
    EXPECT_NEAR(force_on(b->bodies[kBodyRearWheel]).y, weight, 1e-3f);
    EXPECT_EQ(vec_length(force_on(b->bodies[kBodyFrame])), 0) << "no uprighting push while turning hard";
    for (dBodyID body : b->bodies) dBodySetAngularVel(body, 0, 0, 0);
    set_speed(b, {0, 0, 0});
    phys_world_step(world);
    // Turning toward +x, where the gate lies: about -y at pi/2.
    EXPECT_NEAR(dBodyGetAngularVel(b->bodies[kBodyFrame])[1], -kPi / 2, 0.05);

    // A finished rider gets no pivot, only the push.
    g_bike_race_hooks.check_finished = [](Bike*) { return 1; };
    clear(b);
    bike_dab_assist(b);
    EXPECT_EQ(b->finished, 1);
    EXPECT_EQ(vec_length(force_on(b->bodies[kBodyFrontWheel])), 0);
    EXPECT_GT(vec_length(force_on(b->bodies[kBodyFrame])), 0);
    phys_world_empty_contacts(world);
}

}  // namespace
