// Bike frames: the codec against its own decoder, poses carried from one bike
// to another, the crash state, velocities from two frames, interpolation and
// the history look-up.
#include "bike/bike_crash.h"
#include "bike/bike_frame.h"
#include "bike/rotation.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/terrain_query.h"

#include "ride_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kE = 1536;  // not a power of two: the codec's products round
// The base is below zero, so a height encoded without subtracting it comes out 37.5 ft off and the
// checks on y notice.
constexpr float kBase = -37.5f;

// Multi-byte fields are little-endian: bytes 0x34, 0x12 read as 0x1234. The result holds at most
// four bytes.
uint32_t field(const BikeFrame& f, int off, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v |= uint32_t(f.bytes[off + i]) << (8 * i);
    return v;
}
// The inverse of field for values that fit. Higher bits are dropped: 0x12345 written to two bytes
// stores 0x45, 0x23.
void set_field(BikeFrame* f, int off, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; i++) f->bytes[off + i] = uint8_t(v >> (8 * i));
}

struct Field {
    const char* name;
    int off, bytes;
};
// The rows cover bytes 0 to 38 without a gap, so a change to the layout has to be made here too or
// expect_near_frames compares the wrong bytes. The swingarm byte is taken whole, its low bit being
// the live flag.
constexpr Field kFields[] = {
    {"x", 0, 3},          {"y", 3, 3},          {"z", 6, 3},           {"qw", 9, 2},         {"qx", 11, 2},
    {"qy", 13, 2},        {"qz", 15, 2},        {"steer", 17, 1},      {"swingarm", 18, 1},  {"fork", 19, 1},
    {"rider dx", 20, 2},  {"rider dy", 22, 2},  {"rider dz", 24, 2},   {"rider qw", 26, 2},  {"rider qx", 28, 2},
    {"rider qy", 30, 2},  {"rider qz", 32, 2},  {"front wheel", 34, 1}, {"rear wheel", 35, 1}, {"state", 36, 1},
    {"rpm", 37, 2},
};

// Each field of b within `steps` of a's (the state byte exactly; wheel angles round the turn).
void expect_near_frames(const BikeFrame& a, const BikeFrame& b, uint32_t steps, const char* what) {
    for (const Field& f : kFields) {
        int64_t va = field(a, f.off, f.bytes), vb = field(b, f.off, f.bytes);
        int64_t d = std::llabs(va - vb);
        // Bytes 0 and 255 are the same wheel angle, so the turn is 255 steps long, not 256: 254
        // against 1 differs by 253 directly but by 2 round the turn.
        if (f.off == 34 || f.off == 35) d = std::min<int64_t>(d, 255 - d);
        if (f.off == 36)
            EXPECT_EQ(va, vb) << what << ": " << f.name;
        else
            EXPECT_LE(d, int64_t(steps)) << what << ": " << f.name << " " << va << " vs " << vb;
    }
}

struct FrameFixture : RideFixture {
    void SetUp() override {
        RideFixture::SetUp();
        use_space(kE, kBase);
    }
    // The terrain and race state are globals that outlive a test, so they are put back before the
    // base fixture tears down the rest.
    void TearDown() override {
        g_race.terrain = nullptr;
        g_terrain.world_size = 0;
        g_terrain.min_height = g_terrain.loaded_min_height = 0;
        RideFixture::TearDown();
    }
    // Sets the square that positions are encoded against: x and z as fractions of size, y as a
    // fraction of size above base. Both minimum heights get the same value here; the rut test is
    // where they part.
    void use_space(float size, float base) {
        g_terrain.world_size = size;
        g_terrain.min_height = g_terrain.loaded_min_height = base;
        g_race.terrain = &g_terrain;
    }
    // A frame of random bytes of a bike that is riding (gear, foot, throttle) or crashed.
    BikeFrame random_frame(std::mt19937& rng) {
        BikeFrame f;
        for (uint8_t& byte : f.bytes) byte = uint8_t(rng());
        uint8_t state = uint8_t(rng());
        // Low bits of 7 mean crashed, and bit 3 is then cleared because the encoder leaves the
        // foot bit out of a crash: 0x3F becomes 0x37. Otherwise the gear is brought into 0 to 5:
        // 0x1E, gear 6, becomes 0x18, gear 0.
        f.bytes[36] = (state & 7) == 7 ? state & 0xF7 : uint8_t((state & 0xF8) | (state & 7) % 6);
        return f;
    }
};

TEST(FrameFractions, EveryDecodedValueEncodesToItself) {
    // Straight, and through the track square as positions are: x = E * f,
    // y = base + E * f, and back.
    struct Case {
        uint32_t max;
        uint32_t stride;
    } cases[] = {{255, 1}, {65535, 1}, {16777215, 997}};
    const double spaces[][2] = {{kE, 0}, {kE, kBase}, {2048, 0}, {1000.5, -3.25}};
    for (const Case& c : cases) {
        int wrong = 0;
        // A stride of 997 samples the 24-bit range instead of walking all of it. The last step is
        // cut short to land on max itself, and the step after that passes max and ends the loop.
        for (uint64_t v = 0; v <= c.max; v = (v + c.stride > c.max && v != c.max) ? c.max : v + c.stride) {
            uint32_t u = uint32_t(v);
            double f = bike_frame_fraction_decode(u, c.max);
            // Encoding takes the floor, so a product rounded to just below u could come back as u
            // - 1. Misses are counted and checked once per range, which keeps a broken codec from
            // printing thousands of failures.
            wrong += bike_frame_fraction_encode(f, c.max) != u;
            for (const auto& s : spaces) {
                double at = s[1] + s[0] * f;
                wrong += bike_frame_fraction_encode((at - s[1]) / s[0], c.max) != u;
            }
        }
        EXPECT_EQ(wrong, 0) << "max " << c.max;
    }
    // Input outside 0 to 1 is held to the nearest end, and a NaN becomes 0.
    EXPECT_EQ(bike_frame_fraction_encode(-0.5, 255), 0u);
    EXPECT_EQ(bike_frame_fraction_encode(1.5, 255), 255u);
    EXPECT_EQ(bike_frame_fraction_encode(std::nan(""), 65535), 0u);
    EXPECT_EQ(bike_frame_fraction_encode(0.5, 255), 127u) << "the floor";
}

TEST_F(FrameFixture, TheFrameTableAtItsEdges) {
    Bike* b = make_bike();
    dBodyID frame = b->bodies[kBodyFrame], rider = b->bodies[kBodyRider];
    BikeFrame f;

    dBodySetPosition(frame, kE, 0, -3);
    bike_frame_encode(b, &f);
    EXPECT_EQ(field(f, 0, 3), 0xFFFFFFu) << "x = E";
    EXPECT_EQ(field(f, 6, 3), 0u) << "z = -3";
    EXPECT_EQ(field(f, 3, 3), bike_frame_fraction_encode(37.5 / kE, 16777215)) << "y over the base";
    EXPECT_EQ(f.bytes[18] & 1, 1) << "live";

    // The rider is stored as an offset from the frame, -16 to 16 ft over 65535 steps. Level is (0
    // + 16) / 32 = 0.5, or 32767.5 before the floor. Offsets beyond the range stop at its ends.
    dBodySetPosition(rider, kE + 20, -30, -3);
    bike_frame_encode(b, &f);
    EXPECT_EQ(field(f, 20, 2), 0xFFFFu) << "rider 20 ft to the right: 16";
    EXPECT_EQ(field(f, 22, 2), 0u) << "30 ft down: -16";
    EXPECT_EQ(field(f, 24, 2), 32767u) << "level with the frame";

    // The state byte has the throttle in its high nibble, the foot in bit 3 and the gear in the
    // low three bits. 0.99 * 15 = 14.85 gives 0xE, and 8 + 3 gives 0xB.
    b->throttle = 0.99f;
    b->gear = 3;
    b->dab = 0.1f;
    bike_frame_encode(b, &f);
    EXPECT_EQ(f.bytes[36], 0xEB) << "throttle 14 (truncated), a foot out, gear 3";
    b->engine_speed = 12000 / kRadPerSecToRpm;
    bike_frame_encode(b, &f);
    // Engine speed spans 32768 rpm over 65535 steps, so 12000 rpm is about 23999.6. One step of
    // slack covers the floor and the float conversion from rad/s.
    EXPECT_NEAR(double(field(f, 37, 2)), 12000.0 / 32768 * 65535, 1.0);

    struct Crash {
        int32_t timer;
        uint8_t state;
    } crashes[] = {{512, 0xF7}, {127, 0xE7}, {1, 0x07}};
    // Throttle, foot and gear are still set from above, yet none of them shows: a crash puts its
    // timer in the high nibble and 7 in the low one. Timers too long for the nibble stop at 15.
    for (const Crash& c : crashes) {
        b->crash_timer = c.timer;
        bike_frame_encode(b, &f);
        EXPECT_EQ(f.bytes[36], c.state) << "crash timer " << c.timer;
    }
}

TEST_F(FrameFixture, PosesCarryOverToAnotherBikeWithinAStep) {
    use_ground(2.0f, bumpy_ground(0.4f, 9));
    Bike* rode = place_bike(60, 200);
    Bike* copy = make_bike();
    bike_set_auto_shift(rode, 1);
    bike_set_clutch(rode, 1);
    // The fixed seed gives the same ride and the same random frames on every run, so a failure can
    // be repeated.
    std::mt19937 rng(7);
    std::vector<BikeFrame> poses;
    // Poses the physics made, not on the codec's steps.
    for (int i = 0; i < 24; i++) {
        bike_set_throttle(rode, float(rng() % 100) / 100);
        // The cast to int comes before the subtraction because rng() is unsigned and would wrap
        // below zero. Steering runs from -0.30 to 0.30.
        bike_set_steer(rode, float(int(rng() % 61) - 30) / 100);
        run(12);
        BikeFrame f;
        bike_frame_encode(rode, &f);
        poses.push_back(f);
    }
    // And poses of every reach of every field.
    for (int i = 0; i < 40; i++) {
        // Random bytes can name a rotation of the wrong length or a gear the bike lacks. Decoding
        // them onto a bike and encoding that bike again gives a pose that a bike can really hold,
        // and that is what gets compared.
        ASSERT_EQ(bike_frame_decode(rode, random_frame(rng), 1), 1);
        BikeFrame f;
        bike_frame_encode(rode, &f);
        poses.push_back(f);
    }
    for (size_t i = 0; i < poses.size(); i++) {
        ASSERT_EQ(bike_frame_decode(copy, poses[i], 1), 1);
        BikeFrame again;
        bike_frame_encode(copy, &again);
        // One step is allowed because the floor is taken again on values that went through the
        // bodies' positions and rotations. The first 24 poses are the ridden ones, which picks the
        // label.
        expect_near_frames(poses[i], again, 1, i < 24 ? "ridden pose" : "random pose");
        // The decoded joints read back as the frame has them.
        double steer = double(poses[i].bytes[17]) / 255 * kPi / 2 - kPi / 4;
        EXPECT_NEAR(dJointGetHingeAngle(copy->joints[kJointSteering]), steer, 1e-9);
        // Fork position runs from -fork_travel at byte 0 to 0 at byte 255.
        double slide = copy->model.fork_travel * (double(poses[i].bytes[19]) / 255 - 1);
        EXPECT_NEAR(dJointGetSliderPosition(copy->joints[kJointFork]), slide, 1e-9);
    }
}

TEST_F(FrameFixture, CrashStateFollowsTheFrames) {
    Bike* b = make_bike();
    bike_set_throttle(b, 1);
    BikeFrame f;
    bike_frame_encode(b, &f);

    // The feet leave the pegs where the riding pose had them.
    Vec3f feet[2];
    // Taken before the decode, while the rider is still joined to the bike; afterwards there is no
    // riding pose to compare with.
    bike_rider_foot_points(b, feet);
    // Only the state byte changes, so the pose stays as encoded and any difference comes from the
    // crash: low bits 7, timer nibble 3.
    f.bytes[36] = 0x37;
    ASSERT_EQ(bike_frame_decode(b, f, 1), 1);
    EXPECT_EQ(b->crash_timer, 26) << "3 * 127 / 15 + 1";
    // While crashed the high nibble is the timer, so the frame has no throttle to give and the
    // full throttle set above must not survive.
    EXPECT_EQ(b->throttle, 0);
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 0), nullptr) << "the rider is thrown off";
    EXPECT_GT(b->dab, 0) << "a crashed rider's foot is out";
    EXPECT_LT(vec_length(b->left_foot - feet[0]), 1e-4f);
    EXPECT_LT(vec_length(b->right_foot - feet[1]), 1e-4f);

    // Every sixteenth of the crash timer comes back as it went: a replayed
    // crash recorded again keeps its timing.
    for (int n = 0; n < 16; n++) {
        f.bytes[36] = uint8_t(n << 4 | 7);
        ASSERT_EQ(bike_frame_decode(b, f, 1), 1);
        BikeFrame again;
        bike_frame_encode(b, &again);
        EXPECT_EQ(again.bytes[36], f.bytes[36]) << "crash nibble " << n << ", timer " << b->crash_timer;
    }

    // Back on the bike, where the frame puts the rider.
    f.bytes[36] = 0xF2;
    set_field(&f, 20, 2, 40000);
    ASSERT_EQ(bike_frame_decode(b, f, 1), 1);
    EXPECT_EQ(b->crash_timer, 0);
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 0), b->bodies[kBodyRider]);
    EXPECT_EQ(dJointGetBody(b->joints[kJointRider], 1), b->bodies[kBodyFrame]);
    EXPECT_EQ(b->gear, 2);
    EXPECT_FLOAT_EQ(b->throttle, 1);
    Vec3f off = body_pos(b->bodies[kBodyRider]) - body_pos(b->bodies[kBodyFrame]);
    EXPECT_NEAR(off.x, 32 * 40000.0 / 65535 - 16, 1e-4);

    // A gear the bike does not have steps down to one it has.
    ASSERT_LE(b->model.gear_ratios[5], 0) << "a five-speed";
    f.bytes[36] = 0x06;
    ASSERT_EQ(bike_frame_decode(b, f, 1), 1);
    EXPECT_EQ(b->gear, 4);
}

// A bike at its rest pose with both wheels turned by the same angle, turned
// to a heading and moved so that its frame body is at a place: the pose of a frame.
void pose(Bike* b, double heading, Vec3f at, double wheel) {
    // Starting from the rest pose makes the result independent of what the bike did before.
    bike_reset(b);
    dQuaternion q;
    // Wheel angles are measured about -x, so a growing angle is a negative spin about the frame's
    // x axis.
    dQFromAxisAndAngle(q, -1, 0, 0, wheel);
    dBodySetQuaternion(b->bodies[kBodyFrontWheel], q);
    dBodySetQuaternion(b->bodies[kBodyRearWheel], q);
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 1, 0, heading);
    // Each body is turned about the world origin, position and rotation alike, which keeps the
    // bike rigid. ODE stores a dMatrix3 as three rows of four, so the rows start at 0, 4 and 8.
    for (dBodyID body : b->bodies) {
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[4] * p[0] + r[5] * p[1] + r[6] * p[2],
                         r[8] * p[0] + r[9] * p[1] + r[10] * p[2]);
        dMatrix3 out;
        // Multiplying by r on the left applies the heading after the wheel turn. The product goes
        // to a separate matrix because the source is the body's own rotation, still being read.
        dMultiply0_333(out, r, dBodyGetRotation(body));
        dBodySetRotation(body, out);
    }
    // The turn about the origin has moved the frame body too, so the shift is measured from where
    // it is now.
    Vec3f frame = body_pos(b->bodies[kBodyFrame]);
    bike_translate(b, at.x - frame.x, at.y - frame.y, at.z - frame.z);
}

TEST_F(FrameFixture, TwoFramesOneTickApartGiveTheirVelocities) {
    Bike* source = make_bike();
    Bike* b = make_bike();
    const double step = 2 * kPi / 255;  // one wheel-angle step
    struct Case {
        const char* what;
        Vec3f velocity;  // ft/s
        double yaw_rate;  // rad/s
        int wheel_steps;  // per tick
        int n;            // ticks the frame stands for
    } cases[] = {
        {"rolling straight on", {0, 0, -25}, 0, 4, 1},
        {"turning on the spot", {0, 0, 0}, 1.5, 0, 1},
        {"climbing through a turn", {6, 3, -20}, -0.8, 3, 1},
        {"a frame standing for four ticks", {10, 0, 0}, 0.5, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double dt = kTick * c.n;
        // Wheel angles on the codec's steps, so that their change is exact.
        double wheel0 = 100 * step - kPi, wheel1 = (100 + c.wheel_steps) * step - kPi;
        Vec3f p0 = {500, 20, 700};
        BikeFrame f0, f1;
        pose(source, 0.3, p0, wheel0);
        bike_frame_encode(source, &f0);
        pose(source, 0.3 + c.yaw_rate * dt, p0 + c.velocity * float(dt), wheel1);
        bike_frame_encode(source, &f1);

        // The first decode gives the place the second is measured from. Its tick must not be 0,
        // since a decode at the start derives no velocity, and the ticks are c.n apart to match
        // the time passed to the decoder.
        g_race.tick = 10;
        ASSERT_EQ(bike_frame_decode(b, f0, c.n), 1);
        g_race.tick = 10 + c.n;
        ASSERT_EQ(bike_frame_decode(b, f1, c.n), 1);
        Vec3f v = body_vel(b->bodies[kBodyFrame]);
        EXPECT_LT(vec_length(v - c.velocity), 0.05f) << v.x << " " << v.y << " " << v.z;
        Vec3f w = phys_vec(dBodyGetAngularVel(b->bodies[kBodyFrame]));
        EXPECT_LT(vec_length(w - Vec3f{0, float(c.yaw_rate), 0}), 0.05f) << w.x << " " << w.y << " " << w.z;
        // Each wheel spins about its axle (the frame's x, as it points halfway
        // through the turn) as well as turning with the frame.
        double heading = 0.3 + c.yaw_rate * dt / 2;
        Vec3f axle = {float(std::cos(heading)), 0, float(-std::sin(heading))};
        // The minus sign follows from wheel angles being measured about -x.
        float spin = float(-c.wheel_steps * step / dt);
        for (int body : {kBodyFrontWheel, kBodyRearWheel}) {
            Vec3f ww = phys_vec(dBodyGetAngularVel(b->bodies[body]));
            Vec3f want = axle * spin + Vec3f{0, float(c.yaw_rate), 0};
            // The slack grows with the spin because a small error in the axle's direction shifts
            // the wheel's velocity in proportion to it.
            EXPECT_LT(vec_length(ww - want), 0.05f + 0.002f * std::fabs(spin))
                << "wheel " << body << ": " << ww.x << " " << ww.y << " " << ww.z;
        }
    }
}

TEST_F(FrameFixture, DecodingForNoTicksOrAtTheStartLeavesVelocitiesAlone) {
    Bike* source = make_bike();
    Bike* b = make_bike();
    BikeFrame f;
    pose(source, 0, {400, 10, 400}, 0);
    bike_frame_encode(source, &f);
    for (int tick : {0, 5}) {
        for (int n : {0, 1}) {
            // Leaves three pairs: tick 0 with n 0, tick 0 with n 1, and tick 5 with n 0. At tick 5
            // with n 1 velocities are derived, which the test before this covers.
            if (tick > 0 && n > 0) continue;
            g_race.tick = tick;
            bike_reset(b);
            // Marker velocities that the decode must leave exactly as they are, which is why they
            // are compared with equality further down.
            dBodySetLinearVel(b->bodies[kBodyFrame], 1, 2, 3);
            dBodySetAngularVel(b->bodies[kBodyRearWheel], 4, 0, 0);
            ASSERT_EQ(bike_frame_decode(b, f, n), 1);
            EXPECT_LT(vec_length(body_pos(b->bodies[kBodyFrame]) - Vec3f{400, 10, 400}), 1e-3f) << "moved";
            EXPECT_EQ(body_vel(b->bodies[kBodyFrame]).y, 2) << "tick " << tick << " n " << n;
            EXPECT_EQ(phys_vec(dBodyGetAngularVel(b->bodies[kBodyRearWheel])).x, 4);
            // The remembered position has to follow the body even when no velocity is derived.
            EXPECT_LT(vec_length(b->last_positions[kBodyFrame] - Vec3f{400, 10, 400}), 1e-3f);
        }
    }
}

TEST_F(FrameFixture, OldFramesSlideTheRiderAndGiveItTheFrameRotation) {
    Bike* b = make_bike();
    const BikeInfo& m = b->model;
    uint8_t v4[kBikeFrameBytesV4] = {};
    BikeFrame f;
    pose(b, 0.7, {300, 5, 300}, 0);
    bike_frame_encode(b, &f);
    // The first 20 bytes, from position to fork, are laid out alike in both versions. After them
    // the old layout has a slide byte at 20 where the new one starts the rider's offset, and its
    // state byte is at 23.
    std::memcpy(v4, f.bytes, 20);
    v4[20] = 255;   // the far end of the slide
    v4[23] = 0x02;  // third gear
    ASSERT_EQ(bike_frame_decode(b, std::span<const uint8_t>(v4, sizeof v4), kBikeFrameVersionV4, 1), 1);
    dBodyID frame = b->bodies[kBodyFrame];
    // Full slide along the unit axis, plus the rider's rest offset from the frame, in the model's
    // own axes. dBodyGetRelPointPos then turns it by the frame's heading and adds the frame's
    // position.
    Vec3f slide = vec_normalize_or(m.rider_slide_axis, {0, 0, 0}) * m.rider_slide_max + m.rider_position - m.frame_position;
    dVector3 want;
    dBodyGetRelPointPos(frame, slide.x, slide.y, slide.z, want);
    EXPECT_LT(vec_length(body_pos(b->bodies[kBodyRider]) - phys_vec(want)), 1e-4f);
    const dReal* qr = dBodyGetQuaternion(b->bodies[kBodyRider]);
    const dReal* qf = dBodyGetQuaternion(frame);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(qr[i], qf[i], 1e-12);
    EXPECT_EQ(b->gear, 2);

    // A frame of another size or version is refused and changes nothing.
    Vec3f before = body_pos(frame);
    // Three refusals: old bytes under the current version, 39 bytes under the old version, and 39
    // bytes under a version that is not known.
    EXPECT_EQ(bike_frame_decode(b, std::span<const uint8_t>(v4, sizeof v4), kBikeFrameVersion, 1), 0);
    EXPECT_EQ(bike_frame_decode(b, std::span<const uint8_t>(f.bytes, 39), kBikeFrameVersionV4, 1), 0);
    EXPECT_EQ(bike_frame_decode(b, std::span<const uint8_t>(f.bytes, 39), 6, 1), 0);
    EXPECT_EQ(vec_length(body_pos(frame) - before), 0);
}

TEST_F(FrameFixture, FramesKeepTheirHeightWhenRutsLowerTheGround) {
    g_lighting = lighting_defaults();
    TerrainRecord* t = &g_terrain;
    ASSERT_EQ(terrain_create(t, 6, 12.0f), 1);  // 1536 ft
    t->texture_method = 1;
    t->min_height = t->loaded_min_height = -2;
    t->max_height = 8;
    // The product is taken in 64 bits so that n * n cannot overflow an int.
    for (int64_t i = 0; i < int64_t(t->n) * t->n; i++) t->heights[i] = 1;
    g_race.terrain = t;
    Bike* b = make_bike();
    pose(b, 0, {700, 3, 700}, 0);
    BikeFrame f;
    bike_frame_encode(b, &f);
    // A deep rut far away lowers the ground's lowest point.
    terrain_deform(t, 100, 100, 30, -6);
    // Without a lower minimum the checks below would pass for any choice of base.
    ASSERT_LT(t->min_height, -2);
    BikeFrame later;
    bike_frame_encode(b, &later);
    Bike* replay = make_bike();
    // The frame holds height 3 as 5 ft above the base of -2. If decoding followed a minimum
    // lowered to, say, -5, the bike would come back at 0.
    ASSERT_EQ(bike_frame_decode(replay, f, 1), 1);
    EXPECT_NEAR(body_pos(replay->bodies[kBodyFrame]).y, 3, 1e-3) << "the height recorded before the rut";
    EXPECT_EQ(field(later, 3, 3), field(f, 3, 3)) << "the same height encodes the same after it";
    terrain_free(t);
}

TEST(FrameLerp, FieldsInterpolate) {
    // Plain fields are blended and floored: half of 16777215 is 8388607. Wheels may step back a
    // little, 100 to 90 giving 95, but 100 to 60 goes forwards by 215, so halfway is 207. Gears
    // blend while the throttle stays a's: 0x51 and 0x23 give 0x52. When just one side is crashed
    // or has a foot out, the whole byte comes from the nearer frame, b at 0.5.
    struct Case {
        const char* what;
        int off, bytes;
        uint32_t a, b;
        float t;
        uint32_t want;
    } cases[] = {
        {"x halfway", 0, 3, 0, 16777215, 0.5f, 8388607},
        {"z at the end", 6, 3, 1234567, 7654321, 1, 7654321},
        {"rider offset a quarter", 22, 2, 1000, 2000, 0.25f, 1250},
        {"engine speed", 37, 2, 30000, 10000, 0.5f, 20000},
        {"steering", 17, 1, 10, 20, 0.5f, 15},
        {"fork, reserved bit and all", 19, 1, 11, 21, 0.5f, 16},
        {"front wheel the short way across the half turn", 34, 1, 250, 5, 0.5f, 0},
        {"rear wheel a little backwards", 35, 1, 100, 90, 0.5f, 95},
        {"rear wheel far backwards goes round forwards", 35, 1, 100, 60, 0.5f, 207},
        {"gear between gears, a's throttle", 36, 1, 0x51, 0x23, 0.5f, 0x52},
        {"a crashed bike against a riding one: the nearer", 36, 1, 0x37, 0x83, 0.75f, 0x83},
        {"... and the other way", 36, 1, 0x83, 0x37, 0.25f, 0x83},
        {"a foot put out: the nearer's", 36, 1, 0x0A, 0x02, 0.5f, 0x02},
        {"a foot put out, nearer a", 36, 1, 0x0A, 0x03, 0.25f, 0x0A},
        {"both crashed: a's timer", 36, 1, 0x97, 0x27, 0.75f, 0x97},
    };
    for (const Case& c : cases) {
        BikeFrame a = {}, b = {}, out;
        set_field(&a, c.off, c.bytes, c.a);
        set_field(&b, c.off, c.bytes, c.b);
        bike_frame_lerp(&out, a, b, c.t);
        uint32_t got = field(out, c.off, c.bytes);
        // Wheel bytes are compared round the wrap, where 255 and 0 name the same angle. Unsigned
        // subtraction masked to 8 bits gives the distance each way, and the smaller one counts.
        if (c.off == 34 || c.off == 35)
            EXPECT_LE(std::min<uint32_t>((got - c.want) & 255, (c.want - got) & 255), 1u) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(FrameLerp, QuaternionsTheShortWayAndTheLiveFlag) {
    // Components run from -1 to 1 and are stored as fractions of that range; get_quat undoes it.
    // One step is about 0.00003, well inside the 1e-4 allowed below.
    auto put_quat = [](BikeFrame* f, int off, Quatd q) {
        for (int i = 0; i < 4; i++) set_field(f, off + 2 * i, 2, bike_frame_fraction_encode((q[i] + 1) / 2, 65535));
    };
    auto get_quat = [](const BikeFrame& f, int off) {
        Quatd q;
        for (int i = 0; i < 4; i++) q[size_t(i)] = 2 * bike_frame_fraction_decode(field(f, off + 2 * i, 2), 65535) - 1;
        return q;
    };
    BikeFrame a = {}, b = {}, out;
    a.bytes[18] = b.bytes[18] = 0x81;  // live
    put_quat(&a, 9, {1, 0, 0, 0});
    put_quat(&b, 9, quat_from_axis_angle({0, 1, 0}, kPi / 2));
    Quatd rider = quat_from_axis_angle({1, 0, 0}, 0.4);
    put_quat(&a, 26, rider);
    // Blended component by component, q and -q cancel to nothing at t = 0.5, so the interpolation
    // has to flip one of them first.
    put_quat(&b, 26, {-rider[0], -rider[1], -rider[2], -rider[3]});  // the same rotation

    bike_frame_lerp(&out, a, b, 0.5f);
    Quatd half = quat_from_axis_angle({0, 1, 0}, kPi / 4), got = get_quat(out, 9);
    for (size_t i = 0; i < 4; i++) EXPECT_NEAR(got[i], half[i], 1e-4) << i;
    got = get_quat(out, 26);
    for (size_t i = 0; i < 4; i++) EXPECT_NEAR(got[i], rider[i], 1e-4) << "not through the opposite " << i;
    EXPECT_EQ(out.bytes[18], 0x80) << "interpolated: not live";

    // At t = 0 the bytes are copied exactly, live flag included, where blending would have cleared
    // it.
    bike_frame_lerp(&out, a, b, 0);
    EXPECT_EQ(std::memcmp(out.bytes, a.bytes, sizeof a.bytes), 0) << "t = 0 is a itself";
}

struct HistoryLookup : FrameFixture {
    BikeFrameHistory h;
    void SetUp() override {
        FrameFixture::SetUp();
        bike_frame_history_clear(&h);
    }
    // A received frame whose x says its tick.
    void receive(int index, int32_t tick) {
        BikeFrame& f = h.frames[index];
        std::memset(f.bytes, 0, sizeof f.bytes);
        // x grows evenly with the tick, so an interpolated frame shows which tick it stands for:
        // halfway between 18000 and 22000 is 20000.
        set_field(&f, 0, 3, uint32_t(tick) * 1000);
        f.bytes[18] = 1;
        h.ticks[index] = tick;
        // The look-up starts from the newest entry, so tests must receive frames in order of tick.
        h.newest = index;
    }
};

TEST_F(HistoryLookup, FramesAroundTheTick) {
    // Received at ticks 10, 14, 18, 22 across the end of the ring.
    receive(126, 10);
    receive(127, 14);
    receive(0, 18);
    receive(1, 22);
    struct Case {
        int32_t tick;
        uint32_t x;
        int live;
    } cases[] = {
        {30, 22000, 0},  // newer than all: the newest, not live
        {22, 22000, 1},  // exactly the newest
        {20, 20000, 0},  // halfway between 18 and 22
        {12, 12000, 0},  // across the end of the ring
        {14, 14000, 1},
        {10, 10000, 1},  // the oldest: nothing received before it
        {3, 10000, 1},
    };
    // The live flag survives when a received frame is handed out as it is, at its own tick or as
    // the oldest one. It is cleared for blends and for a newest frame held past its tick.
    for (const Case& c : cases) {
        BikeFrame out;
        bike_frame_at_tick(&h, nullptr, &out, c.tick);
        EXPECT_EQ(field(out, 0, 3), c.x) << "tick " << c.tick;
        EXPECT_EQ(out.bytes[18] & 1, c.live) << "tick " << c.tick;
    }
}

TEST_F(HistoryLookup, WithoutFramesTheBikeOrNothing) {
    Bike* b = make_bike();
    pose(b, 0, {100, 2, 100}, 0);
    BikeFrame live, out, zero = {};
    bike_frame_encode(b, &live);
    // The encoder marks a bike's frame live, but the look-up hands out the bike's state as not
    // live, so the expected bytes drop the flag.
    live.bytes[18] &= 0xFE;

    bike_frame_at_tick(&h, nullptr, &out, 5);
    EXPECT_EQ(std::memcmp(out.bytes, zero.bytes, sizeof zero.bytes), 0) << "no frames, no bike";
    bike_frame_at_tick(&h, b, &out, 5);
    EXPECT_EQ(std::memcmp(out.bytes, live.bytes, sizeof live.bytes), 0) << "no frames: the bike's own state";

    // Every frame at or after the tick, the ring full: nothing to go on either.
    for (int i = 0; i < kFrameHistory; i++) receive(i, 100 + i);
    bike_frame_at_tick(&h, b, &out, 50);
    EXPECT_EQ(std::memcmp(out.bytes, live.bytes, sizeof live.bytes), 0);
    bike_frame_at_tick(&h, nullptr, &out, 50);
    EXPECT_EQ(std::memcmp(out.bytes, zero.bytes, sizeof zero.bytes), 0);
}

}  // namespace
