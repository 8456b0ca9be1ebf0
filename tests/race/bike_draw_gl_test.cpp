// Bikes and riders drawn into the scene on the virtual display: from the
// chase camera the bike's pixels lie inside its projected bounds and a frame
// without it differs only there; the first-person kinds leave out the rider;
// the drawing leaves the physics bodies as they were.
#include "bike/bike.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "race/app_hooks.h"
#include "race/discovery.h"
#include "race/lineup.h"
#include "race/race_ops.h"
#include "race/race_run_state.h"
#include "race/race_world.h"
#include "race/scene.h"
#include "race/view_state.h"
#include "race/views.h"
#include "world/lighting.h"
#include "world/terrain_draw.h"
#include "world/terrain_gpu.h"
#include "world/terrain_pages.h"
#include "world/track_objects.h"

#include "race_fixture.h"
#include "race_gl_fixture.h"
#include "support/gl_frame.h"
#include "view_projection.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct BikeScene : RaceGlFrameTest {
    float eye[3] = {}, m[9] = {};

    void SetUp() override {
        RaceGlFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RaceWorld::create_world();
        RaceWorld::reset({kSlotRobot});
        ASSERT_NE(g_race.bikes[0], nullptr);
        g_flares.count = 0;  // the sun's flare would change where the bike hides it
        g_view_cameras = ViewCameras{};
        g_view_cameras.orbit_angle = 1.2f;  // from the bike's side
        g_view_cameras.orbit_distance = 9;
        view_chase_camera(g_race.bikes[0], false, eye, m);
        const float forward[3] = {-m[2], -m[5], -m[8]};
        terrain_set_view(g_race.terrain, eye, forward);
        for (int i = 0; i < 200; i++) terrain_update_pages(g_race.terrain);
    }
    void TearDown() override {
        if (window) {
            race_world_destroy();
            phys_close();
            view_state_reset();
        }
        RaceGlFrameTest::TearDown();
        g_race_ops = RaceOps{};
    }
    std::vector<uint8_t> draw(const std::string& name, int first_person_slot = kRiderSlots) {
        scene_render_world(eye, m, 90, first_person_slot);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return read_frame(name);
    }
    bool project(const float p[3], float* x, float* y) const { return view_project(eye, m, p, width, height, x, y); }
    // Pixels that differ between two frames, and those outside a window box.
    void compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const float box[4], int* changed,
                 int* outside) const {
        *changed = *outside = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const uint8_t *p = at(a, x, y), *q = at(b, x, y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 6) continue;
                ++*changed;
                *outside += x < box[0] || x > box[1] || y < box[2] || y > box[3];
            }
    }
};

TEST_F(BikeScene, TheBikeShowsInsideItsBoundsFromTheChaseCamera) {
    Bike* bike = g_race.bikes[0];
    // The bike and rider fit in a box 2.5 ft around their bodies' centres
    // (the wheels' radius, the rider's reach beyond its body).
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (dBodyID body : bike->bodies) {
        const dReal* p = dBodyGetPosition(body);
        for (int i = 0; i < 3; i++) lo[i] = std::min(lo[i], float(p[i]) - 2.5f), hi[i] = std::max(hi[i], float(p[i]) + 2.5f);
    }
    float box[4] = {1e9f, -1e9f, 1e9f, -1e9f};
    for (int c = 0; c < 8; c++) {
        const float p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
        float x, y;
        ASSERT_TRUE(project(p, &x, &y));
        box[0] = std::min(box[0], x), box[1] = std::max(box[1], x), box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
    }
    dReal before[kBikeBodies][3];
    for (int i = 0; i < kBikeBodies; i++) std::memcpy(before[i], dBodyGetPosition(bike->bodies[i]), sizeof before[i]);

    const std::vector<uint8_t> with = draw("bike-chase");
    for (int i = 0; i < kBikeBodies; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(dBodyGetPosition(bike->bodies[i])[k], before[i][k]) << "drawing moved a body";
    g_race.bikes[0] = nullptr;
    const std::vector<uint8_t> without = draw("bike-chase-none");
    g_race.bikes[0] = bike;
    int changed = 0, outside = 0;
    compare(with, without, box, &changed, &outside);
    EXPECT_GT(changed, 2000) << "the bike and rider cover a good part of the view";
    EXPECT_EQ(outside, 0);

    // The rider's own view kinds draw less: no rider, no helmet, no rear wheel.
    const std::vector<uint8_t> own = draw("bike-chase-first-person", 0);
    int own_changed = 0;
    compare(own, without, box, &own_changed, &outside);
    EXPECT_LT(own_changed, changed);
    EXPECT_EQ(outside, 0);
}

}  // namespace
