/*
 * Builds camera rotations from angles or a quaternion, and places the first-person view on the
 * rider's body. For that view, cam_render_bike_view has cam_bike_view read the body's pose from
 * ODE and pass it through cam_head_view, then draws the scene from the resulting eye and rotation.
 * Each such call also updates the shared listener velocity and may print a line.
 */
#include "race/camera.h"

#include "engine/race_state.h"
#include "engine/settings.h"
#include "race/cmdline.h"
#include "race/scene.h"
#include "race/view_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void cam_matrix_from_angles(float out[9], float a, float b) {
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float m[9] = {-cb, -sa * sb, -ca * sb, 0, ca, -sa, sb, -sa * cb, -ca * cb};
    std::copy(m, m + 9, out);
}

// Nothing is normalised here, so a quaternion of another length gives a distorted matrix. The
// argument order is w first, while CameraKeyframe stores w last.
void cam_matrix_from_quat(float out[9], float w, float x, float y, float z) {
    const float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                        2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                        2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
    std::copy(m, m + 9, out);
}

void cam_head_view(const float p[3], const float r[9], float height, float angle_deg, float eye[3], float m[9]) {
    float head[3];
    // Height 0.5 gives a head point of about (0, 0.779, -0.797).
    for (int i = 0; i < 3; i++) head[i] = kHeadLow[i] + (kHeadHigh[i] - kHeadLow[i]) * height;
    for (int i = 0; i < 3; i++) eye[i] = p[i] + r[i * 3] * head[0] + r[i * 3 + 1] * head[1] + r[i * 3 + 2] * head[2];
    const float a = angle_deg / 180.0f * 3.14159265358979f;
    const float c = std::cos(a), s = std::sin(a);
    // The x column stays as it is while y and z turn within their own plane. At 90 degrees the new
    // z is the old y, so the camera, looking along minus z, would face straight down the body.
    for (int i = 0; i < 3; i++) {
        const float y = r[i * 3 + 1], z = r[i * 3 + 2];
        m[i * 3] = r[i * 3];
        m[i * 3 + 1] = c * y - s * z;
        m[i * 3 + 2] = s * y + c * z;
    }
}

int cam_orientation_line(char* out, size_t size, double t, const float eye[3], const float r[9]) {
    return std::snprintf(out, size, "t=%f p0=%f p1=%f p2=%f x0=%f x1=%f x2=%f z0=%f z1=%f z2=%f\n", t, double(eye[0]),
                         double(eye[1]), double(eye[2]), double(r[0]), double(r[3]), double(r[6]), double(r[2]),
                         double(r[5]), double(r[8]));
}

void cam_bike_view(dBodyID rider, float eye[3], float m[9]) {
    const dReal* pos = dBodyGetPosition(rider);
    const dReal* rot = dBodyGetRotation(rider);  // 3 x 4, row by row
    const float p[3] = {float(pos[0]), float(pos[1]), float(pos[2])};
    float r[9];
    // ODE pads each row to four values, hence the stride of 4 when packing into 3 x 3.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i * 3 + j] = float(rot[i * 4 + j]);
    // Settings outside these limits are held at the nearest end; the head point would otherwise be
    // extrapolated past its two ends.
    const float height = std::clamp(float(g_settings.first_person_height.value), 0.0f, 1.0f);
    const float angle = std::clamp(float(g_settings.first_person_angle.value), 0.0f, 40.0f);
    cam_head_view(p, r, height, angle, eye, m);
    if (g_cmdline.print_orientation) {
        char line[512];
        cam_orientation_line(line, sizeof line, double(g_race.tick) * kTick, eye, r);
        // The video frames own standard output while they are recorded.
        std::FILE* out = g_cmdline.record_video ? stderr : stdout;
        std::fputs(line, out);
    }
    const dReal* v = dBodyGetLinearVel(rider);
    for (int i = 0; i < 3; i++) g_view_state.listener_velocity[i] = float(v[i]);
}

void cam_render_bike_view(dBodyID rider, int first_person_slot) {
    float eye[3], m[9];
    cam_bike_view(rider, eye, m);
    scene_render_world(eye, m, float(g_settings.fov.value), first_person_slot);
}
