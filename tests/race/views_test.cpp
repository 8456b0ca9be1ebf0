// The views' cameras: the view chosen as keys are pressed, the orbit and free
// cameras flown by the controls, the chase camera behind the bike and the
// keyframe path played back.
#include "race_fixture.h"

#include "bike/rider_pose.h"
#include "race/camera.h"
#include "race/camera_path.h"
#include "race/controls.h"
#include "race/lineup.h"
#include "race/play_state.h"
#include "race/views.h"
#include "world/terrain_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(ViewKeys, TabAndTheViewedRiderChooseTheView) {
    // Each step: who is watched, whether Tab is pressed, the view after it.
    struct Step {
        bool human, has_bike, tab;
        int view;
    };
    const Step steps[] = {
        {false, true, false, kViewRider},  // a loaded track leaves the title view
        {false, true, true, kViewChase},   // watching a robot: rider -> chase (orbit)
        {false, true, true, kViewFree},    // -> free camera
        {false, true, true, kViewRider},   // -> rider view again
        {false, true, true, kViewChase},
        {false, true, true, kViewFree},
        {true, true, false, kViewRider},   // the player's own ride never stays on the free camera
        {true, true, true, kViewChase},
        {true, true, true, kViewRider},    // free is refused next frame
        {false, false, false, kViewFree},  // nobody in the watched slot
    };
    int view = kViewTitle;
    int i = 0;
    for (const Step& s : steps) {
        if (s.tab) view = view_tab_next(view, false);
        view = view_choose(view, ViewFacts{true, s.human, s.has_bike});
        EXPECT_EQ(view, s.view) << "step " << i++;
    }
    EXPECT_EQ(view_tab_next(kViewRider, true), kViewEditor);
    EXPECT_EQ(view_choose(kViewChase, ViewFacts{false, false, true}), kViewTitle);
}

struct CameraControl : ::testing::Test {
    float c[kControlSlots] = {};
    void SetUp() override { g_view_cameras = ViewCameras{}; }
    void ticks(int mode, int n, const Bike* viewed = nullptr) {
        for (int i = 0; i < n; i++) view_camera_control(mode, c, viewed, false);
    }
};

TEST_F(CameraControl, TheOrbitTurnsNearsAndRises) {
    struct Case {
        int slot;
        float value;
        int ticks;
        float angle, distance, height;
    };
    const Case cases[] = {
        {kCtlSteer, 1, 256, kPi / 2, 10, 5},             // pi/512 a tick
        {kCtlSteer, 1, 768, -kPi / 2, 10, 5},            // wrapped past pi
        {kCtlThrottle, 1, 64, 0, 9, 5},                  // 1/64 ft a tick nearer
        {kCtlThrottle, 1, 100000, 0, 0.25f, 5},          // no nearer than 0.25 ft
        {kCtlFrontBrake, 1, 128, 0, 12, 5},              // and farther
        {kCtlShift, 1, 128, 0, 10, 6},                   // 1 ft a second up
        {kCtlThrottle, 0.5f, 64, 0, 10, 5},              // half-pressed does nothing
    };
    for (const Case& k : cases) {
        SetUp();
        c[k.slot] = k.value;
        ticks(kViewChase, k.ticks);
        c[k.slot] = 0;
        EXPECT_NEAR(g_view_cameras.orbit_angle, k.angle, 1e-3f) << k.slot << " x" << k.ticks;
        EXPECT_NEAR(g_view_cameras.orbit_distance, k.distance, 1e-3f) << k.slot << " x" << k.ticks;
        EXPECT_NEAR(g_view_cameras.orbit_height, k.height, 1e-3f) << k.slot << " x" << k.ticks;
    }
}

TEST_F(CameraControl, TheFreeCameraTurnsWithLimitedAccelerationAndFlies) {
    // Steering asks for 3/8 pi rad/s; the turn rate grows by pi rad/s a second.
    c[kCtlSteer] = 1;
    ticks(kViewFree, 16);
    EXPECT_NEAR(g_view_cameras.free_yaw_speed, kPi / 8, 1e-4f);
    ticks(kViewFree, 112);
    EXPECT_NEAR(g_view_cameras.free_yaw_speed, 3 * kPi / 8, 1e-4f);
    c[kCtlSteer] = 0;
    ticks(kViewFree, 128);
    EXPECT_NEAR(g_view_cameras.free_yaw_speed, 0, 1e-4f);

    // Throttle: +80 ft/s^2 against a decay of 60, at most 100 ft/s; it flies
    // along the yaw and pitch.
    SetUp();
    c[kCtlThrottle] = 1;
    ticks(kViewFree, 128);
    EXPECT_NEAR(g_view_cameras.free_speed, 20, 1e-3f);
    ticks(kViewFree, 128 * 10);
    EXPECT_NEAR(g_view_cameras.free_speed, 100 - 60.0f / 128, 1e-3f);
    EXPECT_GT(g_view_cameras.free_position[2], 500);  // yaw 0 flies along +z
    EXPECT_NEAR(g_view_cameras.free_position[0], 0, 1e-3f);
    c[kCtlThrottle] = 0;
    ticks(kViewFree, 256);
    EXPECT_EQ(g_view_cameras.free_speed, 0);
    // The pitch is held to straight up.
    c[kCtlShift] = 1;
    ticks(kViewFree, 128 * 8);
    EXPECT_NEAR(g_view_cameras.free_pitch, kPi / 2, 1e-5f);
}

struct ViewedBike : RaceWorld {
    void SetUp() override {
        RaceWorld::SetUp();
        g_view_cameras = ViewCameras{};
        reset({kSlotRobot});
        ASSERT_NE(g_race.bikes[0], nullptr);
    }
};

TEST_F(ViewedBike, TheFreeCameraTurnsToTheWatchedBike) {
    const Vec3f p = frame_pos(0);
    // The camera 40 ft to the bike's +x side, looking along +z.
    view_free_camera_to(p.x + 40, p.y + 5, p.z);
    float c[kControlSlots] = {};
    c[kCtlSitDab] = 1;
    float last_speed = 0;
    for (int i = 0; i < 128 * 4; i++) {
        view_camera_control(kViewFree, c, g_race.bikes[0], false);
        EXPECT_LE(std::fabs(g_view_cameras.free_yaw_speed - last_speed), kPi / 128 + 1e-5f);
        last_speed = g_view_cameras.free_yaw_speed;
    }
    // Now it looks toward -x, at the bike.
    const float want = std::atan2(p.x - g_view_cameras.free_position[0], p.z - g_view_cameras.free_position[2]);
    EXPECT_NEAR(std::remainder(g_view_cameras.free_yaw - want, 2 * kPi), 0, 0.05f);
    EXPECT_LT(g_view_cameras.free_pitch, 0);  // down toward it
}

TEST_F(ViewedBike, TheChaseCameraLooksAtTheFocusFromAboveTheGround) {
    const Bike* b = g_race.bikes[0];
    const Vec3f focus = body_point_world(b->bodies[kBodyFrame], {0, 2.52f, 0.52f});
    for (bool human : {true, false}) {
        float eye[3], m[9];
        view_chase_camera(b, human, eye, m);
        const float h = terrain_height_averaged(g_race.terrain, eye[0], eye[2], 10);
        EXPECT_GE(eye[1], h + 5 - 1e-3f);
        EXPECT_GE(eye[1], focus.y + 5 - 1e-3f);
        EXPECT_NEAR(std::hypot(eye[0] - focus.x, eye[2] - focus.z), 10, 1e-3f);
        // The camera's -z axis points at the focus and its x axis stays level.
        const Vec3f to = vec_normalize_or(Vec3f{focus.x - eye[0], focus.y - eye[1], focus.z - eye[2]}, {});
        EXPECT_NEAR(-(m[2] * to.x + m[5] * to.y + m[8] * to.z), 1, 1e-4f);
        EXPECT_NEAR(m[3], 0, 1e-6f);
        if (human) {
            // Standing still, the eye is behind the bike: opposite its forward axis.
            const Vec3f fwd = -body_vector_world(b->bodies[kBodyFrame], {0, 0, 1});
            EXPECT_LT((eye[0] - focus.x) * fwd.x + (eye[2] - focus.z) * fwd.z, -9.5f);
        }
    }
}

TEST(CameraPath, KeyframesArePlayedBetweenTheirTicks) {
    DynArray path = {};
    ASSERT_TRUE(vorn_array_init(&path, sizeof(CameraKeyframe)));
    float eye[3], m[9], fov = 0;
    EXPECT_EQ(view_path_camera(&path, 0, eye, m, &fov), 0);
    const float s = std::sqrt(0.5f);
    const CameraKeyframe a = {{0, 10, 0}, {0, 0, 0, 1}, 60, 100};
    const CameraKeyframe b = {{100, 20, 0}, {0, s, 0, s}, 90, 200};
    vorn_array_append(&path, &a);
    for (int32_t tick : {0, 100, 5000}) {  // one keyframe: it, whatever the tick
        ASSERT_EQ(view_path_camera(&path, tick, eye, m, &fov), 1);
        EXPECT_EQ(eye[0], 0);
        EXPECT_EQ(fov, 60);
    }
    vorn_array_append(&path, &b);
    struct Case {
        int32_t tick;
        float x, fov;
    };
    for (const Case& k : {Case{50, 0, 60}, Case{150, 50, 75}, Case{200, 100, 90}, Case{900, 100, 90}}) {
        ASSERT_EQ(view_path_camera(&path, k.tick, eye, m, &fov), 1);
        EXPECT_NEAR(eye[0], k.x, 1e-4f) << k.tick;
        EXPECT_NEAR(fov, k.fov, 1e-4f) << k.tick;
        // A rotation whatever the blend.
        EXPECT_NEAR(m[0] * m[0] + m[3] * m[3] + m[6] * m[6], 1, 1e-4f);
        EXPECT_NEAR(m[0] * m[1] + m[3] * m[4] + m[6] * m[7], 0, 1e-4f);
    }
    // Halfway the quaternions blend to a 45 degree turn about y.
    view_path_camera(&path, 150, eye, m, &fov);
    float q[9];
    cam_matrix_from_quat(q, std::cos(kPi / 8), 0, std::sin(kPi / 8), 0);
    for (int i : {0, 1, 2, 6, 7, 8}) q[i] = -q[i];
    for (int i = 0; i < 9; i++) EXPECT_NEAR(m[i], q[i], 1e-4f) << i;
    vorn_array_free(&path);
}

}  // namespace
