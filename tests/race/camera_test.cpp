// The cameras: rotations from angles and from quaternions, and the rider's
// own view from the head points of the rider body.
#include "bike/phys_world.h"
#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "race/camera.h"
#include "race/cmdline.h"
#include "race/view_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;

// Columns of a row-major rotation.
void column(const float m[9], int c, float out[3]) {
    for (int i = 0; i < 3; i++) out[i] = m[i * 3 + c];
}

// The columns must be orthonormal: the dot product of columns a and b is 1 when a equals b and 0
// otherwise. The text in `what` names the failing input.
void expect_rotation(const float m[9], const std::string& what) {
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            float dot = 0;
            for (int i = 0; i < 3; i++) dot += m[i * 3 + a] * m[i * 3 + b];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f) << what;
        }
    // The dot products alone would also pass a mirrored matrix such as diag(1, 1, -1). Its
    // determinant is -1, so the sign has to be checked as well.
    const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                      m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det, 1.0f, 1e-5f) << what;
}

TEST(Cameras, AnglesGiveARotationThatLooksWhereTheySay) {
    // Both steps are exact in binary, so the loops reach their end values and make 13 by 13 pairs.
    // The pitch stops at 1.5, just short of a quarter turn (about 1.5708), where cos(a) nears 0
    // and the yaw would hardly show in the z column.
    for (float a = -1.5f; a <= 1.5f; a += 0.25f)
        for (float b = -3.0f; b <= 3.0f; b += 0.5f) {
            float m[9], z[3];
            cam_matrix_from_angles(m, a, b);
            expect_rotation(m, std::to_string(a) + " " + std::to_string(b));
            column(m, 2, z);
            // The view looks along minus z: up by the pitch, turned by the yaw.
            EXPECT_NEAR(-z[0], std::cos(a) * std::sin(b), 1e-5f);
            EXPECT_NEAR(-z[1], std::sin(a), 1e-5f);
            EXPECT_NEAR(-z[2], std::cos(a) * std::cos(b), 1e-5f);
            float x[3];
            column(m, 0, x);
            // A zero y part means that the view's sideways axis stays level whatever the pitch and
            // yaw.
            EXPECT_NEAR(x[1], 0, 1e-6f) << "no roll";
        }
}

// v turned by the unit quaternion q = (w, x, y, z): q v q*.
void turn(const float q[4], const float v[3], float out[3]) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const float t[3] = {2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])};
    // For a quarter turn about y, w and y are about 0.7071. The vector (1, 0, 0) gives t = (0, 0,
    // -1.4142), and the sums give (0, 0, -1).
    out[0] = v[0] + w * t[0] + (y * t[2] - z * t[1]);
    out[1] = v[1] + w * t[1] + (z * t[0] - x * t[2]);
    out[2] = v[2] + w * t[2] + (x * t[1] - y * t[0]);
}

TEST(Cameras, QuaternionMatrixTurnsVectorsAsTheQuaternionDoes) {
    // The third and fourth rows are not of unit length (their squares add up to 0.9 and 0.95), so
    // the loop divides by the length before using them.
    const float raw[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0.7f, 0.1f, -0.6f, 0.2f}, {-0.3f, 0.5f, 0.5f, -0.6f},
                            {std::cos(kPi / 4), 0, std::sin(kPi / 4), 0}};
    for (const auto& r : raw) {
        const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
        const float q[4] = {r[0] / len, r[1] / len, r[2] / len, r[3] / len};
        float m[9];
        cam_matrix_from_quat(m, q[0], q[1], q[2], q[3]);
        expect_rotation(m, "quaternion");
        // The three unit vectors test one matrix column apiece; the last vector mixes all three.
        const float vs[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -2, 5}};
        for (const auto& v : vs) {
            float expect[3];
            turn(q, v, expect);
            for (int i = 0; i < 3; i++) EXPECT_NEAR(m[i * 3] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2], expect[i], 1e-5f);
        }
    }
}

TEST(Cameras, HeadViewSitsOnTheRiderBodyAndTiltsDown) {
    // A body turned a quarter about y (its minus z facing minus x) and raised.
    const float p[3] = {100, 20, 50};
    const float r[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    struct Case {
        float height, up, forward;  // along the body's y and minus z
    };
    // The last row is the mean of the other two, for example (0.5 + 1.058383) / 2 = 0.7791915 for
    // `up`, so the eye offset must run linearly with the height.
    const Case cases[] = {{0, 0.5f, 0.4f}, {1, 1.0583830f, 1.1933695f}, {0.5f, 0.779191f, 0.796685f}};
    for (const Case& c : cases) {
        float eye[3], m[9];
        cam_head_view(p, r, c.height, 0, eye, m);
        // Forward is the world's minus x for this body, so the forward offset is taken from x
        // while z stays at 50.
        EXPECT_NEAR(eye[0], 100 - c.forward, 1e-5f) << c.height;
        EXPECT_NEAR(eye[1], 20 + c.up, 1e-5f) << c.height;
        EXPECT_NEAR(eye[2], 50, 1e-5f) << c.height;
        for (int i = 0; i < 9; i++) EXPECT_FLOAT_EQ(m[i], r[i]) << "no angle, no tilt";
    }
    float eye[3], m[9], z[3];
    cam_head_view(p, r, 0, 30, eye, m);
    expect_rotation(m, "tilted");
    column(m, 2, z);
    // The tilt is given in degrees: sin 30 = 0.5 of the unit view direction points down and cos
    // 30, about 0.866, still points along minus x.
    EXPECT_NEAR(-z[1], -0.5f, 1e-5f) << "30 degrees down";
    EXPECT_NEAR(-z[0], -std::cos(kPi / 6), 1e-5f) << "still looking the body's way";
}

struct RiderView : ::testing::Test {
    PhysWorld* world = nullptr;
    dBodyID body = nullptr;
    void SetUp() override {
        world = phys_world_create();
        body = dBodyCreate(world->world);
        dBodySetPosition(body, 1, 2, 3);
        dBodySetLinearVel(body, 4, 5, 6);
    }
    void TearDown() override {
        // The body belongs to the world, so it has to go before the world does, and the physics
        // library is closed last. The options and view state are globals that the test changes, so
        // they are put back here.
        dBodyDestroy(body);
        phys_world_destroy(world);
        phys_close();
        g_cmdline = CmdLineOptions();
        view_state_reset();
    }
};

TEST_F(RiderView, ListensWithTheBodyAndPrintsItsOrientationOffTheVideoStream) {
    float eye[3], m[9];
    g_race.tick = 256;
    g_cmdline.print_orientation = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    cam_bike_view(body, eye, m);
    std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
    // Tick 256 prints as 2 seconds, so 128 ticks make a second. The unturned body stands at (1, 2,
    // 3), and the eye sits 0.5 above it and 0.4 along minus z, which gives 2.5 and 2.6.
    EXPECT_EQ(out,
              "t=2.000000 p0=1.000000 p1=2.500000 p2=2.600000 x0=1.000000 x1=0.000000 x2=0.000000 z0=0.000000 "
              "z1=0.000000 z2=1.000000\n");
    EXPECT_EQ(err, "");
    EXPECT_FLOAT_EQ(g_view_state.listener_velocity[1], 5);

    // With the video frames on standard output the line goes to standard error.
    g_cmdline.record_video = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    cam_bike_view(body, eye, m);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(err.rfind("t=2.000000 p0=1.000000", 0), 0u) << err;
    // TearDown does not restore the tick, so the test does it for whatever runs next.
    g_race.tick = 0;
}

}  // namespace
