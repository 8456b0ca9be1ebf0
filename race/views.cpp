/*
 * Picks the view of a frame, draws it and moves the cameras that outlive the frame. view_draw
 * sends the rider, chase and free views through draw_riding_view, which gets an eye and a rotation
 * from the matching camera and hands them to the scene renderer, or just publishes them.
 * g_view_cameras is the shared state: view_camera_control advances it by one tick at a time, and
 * drawing reads it. Distances are in feet and angles in radians, except the field of view.
 */
#include "race/views.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/phys_world.h"
#include "bike/rider_pose.h"
#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "race/camera.h"
#include "race/camera_path.h"
#include "race/controls.h"
#include "race/play_state.h"
#include "race/scene.h"
#include "race/view_state.h"
#include "world/terrain_pages.h"
#include "world/terrain_query.h"
#include "world/track.h"

#include <algorithm>
#include <cmath>

// The rules run from weakest to strongest, each one able to override those before it. A local
// human without a bike who asks for the free view is first moved to the rider view, then back to
// the free one; without a track the title wins over everything.
int view_choose(int mode, const ViewFacts& f) {
    if (f.track_loaded && mode == kViewTitle) mode = kViewRider;
    if (f.viewed_local_human && mode != kViewEditor && mode != kViewRider && mode != kViewChase) mode = kViewRider;
    if (!f.viewed_has_bike) mode = kViewFree;
    if (!f.track_loaded) mode = kViewTitle;
    return mode;
}

int view_tab_next(int mode, bool editor_enabled) {
    switch (mode) {
    case kViewRider: return editor_enabled ? kViewEditor : kViewChase;
    case kViewEditor: return kViewChase;
    case kViewChase: return kViewFree;
    case kViewFree: return kViewRider;
    default: return mode;
    }
}

ViewCameras g_view_cameras;

namespace {

constexpr float kPi = float(M_PI);
constexpr float kDt = float(kTick);

// The result lies in -pi..pi: 3 pi / 2 becomes -pi / 2. A non-finite angle becomes 0, so it can't
// stay in the stored camera state.
float wrap_angle(float a) {
    if (!std::isfinite(a)) return 0;
    a = std::remainder(a, 2 * kPi);
    return a;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A view from eye toward focus with no roll (columns: x, y, z, looking along -z).
void look_at(const float eye[3], const float focus[3], float m[9]) {
    float z[3] = {eye[0] - focus[0], eye[1] - focus[1], eye[2] - focus[2]};
    float l = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // The negated comparison also catches NaN. An eye on top of its focus looks along the world's
    // minus z.
    if (!(l > 1e-6f)) z[0] = 0, z[1] = 0, z[2] = 1, l = 1;
    for (float& v : z) v /= l;
    float x[3] = {z[2], 0, -z[0]};  // up x z
    float lx = std::sqrt(x[0] * x[0] + x[2] * x[2]);
    if (!(lx > 1e-6f)) x[0] = 1, x[2] = 0, lx = 1;  // straight down or up
    x[0] /= lx, x[2] /= lx;
    // z cross x is already of unit length, because both are unit vectors at right angles. An eye
    // 10 feet along +z from its focus gives the identity matrix.
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int i = 0; i < 3; i++) m[3 * i] = x[i], m[3 * i + 1] = y[i], m[3 * i + 2] = z[i];
}

// The scene from an eye, or only the view published when nothing is drawn.
void show_scene(const float eye[3], const float m[9], float fov, int first_person_slot, bool draw_scene) {
    if (draw_scene)
        scene_render_world(eye, m, fov, first_person_slot);
    else
        scene_publish_view(eye, m);
}

bool slot_is_local_human(int slot) { return slot >= 0 && slot < kRiderSlots && g_race.control_kind[slot] == 0; }

// Rider and chase views without a bike fall through to the free camera. Passing kRiderSlots as the
// first-person slot matches no rider, as it is one past the last.
void draw_riding_view(int mode, bool draw_scene) {
    const int slot = g_viewed_slot;
    const Bike* bike = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    const float fov_setting = float(g_settings.fov.value);
    float eye[3], m[9];
    if (mode == kViewRider && bike) {
        cam_bike_view(bike->bodies[kBodyRider], eye, m);
        show_scene(eye, m, fov_setting, slot, draw_scene);
        return;
    }
    if (mode == kViewChase && bike) {
        view_chase_camera(bike, slot_is_local_human(slot), eye, m);
        const dReal* v = dBodyGetLinearVel(bike->bodies[kBodyFrame]);
        for (int i = 0; i < 3; i++) g_view_state.listener_velocity[i] = float(v[i]);
        show_scene(eye, m, fov_setting, kRiderSlots, draw_scene);
        return;
    }
    float fov = fov_setting;
    // view_path_camera leaves its outputs untouched when it returns 0, so the free camera then
    // still has the field of view from the settings.
    if (!g_view_cameras.path_play || !view_path_camera(&g_camera_path, g_race.tick, eye, m, &fov)) {
        for (int i = 0; i < 3; i++) eye[i] = g_view_cameras.free_position[i];
        cam_matrix_from_angles(m, g_view_cameras.free_pitch, g_view_cameras.free_yaw);
    }
    // The free camera counts as a listener at rest, even while a path or the controls move it.
    for (float& v : g_view_state.listener_velocity) v = 0;
    show_scene(eye, m, fov, kRiderSlots, draw_scene);
}

// The bearing (about the vertical, as the free camera's yaw) and the
// elevation of p seen from c.
float bearing_of(const float c[3], Vec3f p) { return std::atan2(p.x - c[0], p.z - c[2]); }
float elevation_of(const float c[3], Vec3f p) {
    return std::atan2(p.y - c[1], std::hypot(p.x - c[0], p.z - c[2]));
}

// A rate counted only when it turns the same way as the error.
float same_sign(float rate, float error) { return (rate > 0) == (error > 0) ? rate : 0; }

// The step is cut off at the target, so the value can't overshoot and swing around it.
float approach(float v, float target, float step) { return v < target ? std::min(v + step, target) : std::max(v - step, target); }

// The controls, or the bike being tracked, set target turn rates. The stored rates move toward
// these by a limited step and are integrated into yaw and pitch; after that the speed moves the
// camera along its new direction.
void fly_free_camera(const float* c, const Bike* viewed, bool paused) {
    ViewCameras& k = g_view_cameras;
    float yaw_target, pitch_target;
    if (c[kCtlSitDab] > 0.125f && viewed) {
        // Track the viewed bike.
        const Vec3f p = phys_vec(dBodyGetPosition(viewed->bodies[kBodyFrame]));
        const Vec3f p2 = p + phys_vec(dBodyGetLinearVel(viewed->bodies[kBodyFrame])) * kDt;
        const float yaw_err = wrap_angle(bearing_of(k.free_position, p) - k.free_yaw);
        // The bearing's rate comes from where the bike will be one tick later. Wrapping the
        // difference keeps a step across the pi / -pi seam from looking like almost a full turn.
        float bearing_rate = wrap_angle(bearing_of(k.free_position, p2) - bearing_of(k.free_position, p)) / kDt;
        // While paused the bike keeps its velocity but doesn't move, so leading it would turn the
        // camera off it.
        bearing_rate = paused ? 0 : same_sign(clampf(bearing_rate, -2 * kPi, 2 * kPi), yaw_err);
        // An error of a half turn counts as a quarter turn and asks for pi / 2 radians per second,
        // plus the bike's own bearing rate.
        yaw_target = clampf(yaw_err, -kPi / 2, kPi / 2) + bearing_rate;
        const float pitch_err = elevation_of(k.free_position, p) - k.free_pitch;
        float elevation_rate = (elevation_of(k.free_position, p2) - elevation_of(k.free_position, p)) / kDt;
        elevation_rate = paused ? 0 : same_sign(clampf(elevation_rate, -2 * kPi, 2 * kPi), pitch_err);
        pitch_target = elevation_rate + pitch_err * kPi / 4;
    } else {
        // A steer value of 1 asks for 67.5 degrees per second and a shift value of 1 for 45.
        yaw_target = c[kCtlSteer] * 3 * kPi / 8;
        pitch_target = c[kCtlShift] * kPi / 4;
    }
    // A NaN let through here would stay in the stored turn rates and spoil every later tick.
    if (!std::isfinite(yaw_target)) yaw_target = 0;
    if (!std::isfinite(pitch_target)) pitch_target = 0;
    // Turn rates change by at most pi radians per second squared: from rest to pi / 2 takes half a
    // second.
    k.free_yaw_speed = approach(k.free_yaw_speed, yaw_target, kPi * kDt);
    k.free_pitch_speed = approach(k.free_pitch_speed, pitch_target, kPi * kDt);
    k.free_yaw = wrap_angle(k.free_yaw + k.free_yaw_speed * kDt);
    k.free_pitch = clampf(k.free_pitch + k.free_pitch_speed * kDt, -kPi / 2, kPi / 2);

    if (c[kCtlThrottle] > 0.5f) k.free_speed = std::min(k.free_speed + 80 * kDt, 100.0f);
    if (c[kCtlFrontBrake] > 0.5f) k.free_speed = std::max(k.free_speed - 80 * kDt, -100.0f);
    // The drag also works while a control is held: throttle gains 80 - 60 = 20 ft/s per second,
    // and on release 100 ft/s dies away in about 1.7 s.
    k.free_speed = approach(k.free_speed, 0, 60 * kDt);
    if (std::fabs(k.free_speed) > 0.0001f) {
        const float s = k.free_speed * kDt, cp = std::cos(k.free_pitch);
        k.free_position[0] += s * std::sin(k.free_yaw) * cp;
        k.free_position[1] += s * std::sin(k.free_pitch);
        k.free_position[2] += s * std::cos(k.free_yaw) * cp;
        if (g_race.terrain) {
            const float h = terrain_height_averaged(g_race.terrain, k.free_position[0], k.free_position[2], 10);
            // The 2 feet of clearance are applied while the camera moves; one at rest stays where
            // it was put.
            k.free_position[1] = std::max(k.free_position[1], h + 2);
        }
    }
}

}  // namespace

void view_draw(int mode, bool hud_shown, bool draw_scene) {
    switch (mode) {
    case kViewRider:
    case kViewChase:
    case kViewFree:
        if (g_race.terrain) draw_riding_view(mode, draw_scene);
        if (mode != kViewFree && hud_shown) g_app_hooks.hud_draw_race();
        break;
    case kViewEditor: g_app_hooks.edit_draw(); break;
    case kViewTitle:
        // No track: the title picture behind the menus, with no status text.
        if (draw_scene) track_loading_screen("", -1);
        break;
    default: break;
    }
}

// The eye's horizontal place comes from the ride direction or the orbit. Its height is then set
// the same way for both, and look_at runs last so that the focus stays in the middle after the eye
// is raised.
void view_chase_camera(const Bike* bike, bool local_human, float eye[3], float m[9]) {
    const ViewCameras& k = g_view_cameras;
    dBodyID frame = bike->bodies[kBodyFrame];
    const Vec3f c = {k.chase_center[0], k.chase_center[1], k.chase_center[2]};
    const Vec3f focus = body_point_world(frame, c);
    float height;
    if (local_human) {
        const float distance = float(g_settings.third_person_distance.value);
        height = float(g_settings.third_person_height.value);
        Vec3f fwd = -body_vector_world(frame, {0, 0, 1});
        fwd.y = 0;
        fwd = vec_normalize_or(fwd, {0, 0, -1});
        Vec3f d = fwd;
        // Up to 10 ft/s the camera stays behind the frame, and from 30 ft/s (900 squared) behind
        // the motion. Between them v is blended in at its full length: at 12 ft/s straight
        // sideways the weight is 0.1, giving 0.9 forward and 1.2 sideways.
        if (g_settings.rigid_camera.index == 0) {
            Vec3f v = phys_vec(dBodyGetLinearVel(frame));
            v.y = 0;
            const float speed2 = vec_length2(v);
            if (speed2 >= 900)
                d = v;
            else
                d = fwd + (v - fwd) * clampf((std::sqrt(speed2) - 10) * 0.05f, 0, 1);
        }
        // When the blend cancels out, as it can in rolling backwards, the frame's forward
        // direction is used instead.
        const Vec3f e = focus - vec_normalize_or(d, fwd) * distance;
        eye[0] = e.x, eye[1] = e.y, eye[2] = e.z;
    } else {
        height = k.orbit_height;
        eye[0] = focus.x + std::sin(k.orbit_angle) * k.orbit_distance;
        eye[1] = focus.y;
        eye[2] = focus.z + std::cos(k.orbit_angle) * k.orbit_distance;
    }
    const float h = g_race.terrain ? terrain_height_averaged(g_race.terrain, eye[0], eye[2], 10) : 0;
    // The eye keeps at least 5 feet above the averaged ground, whatever height was asked for.
    eye[1] = std::max(h + 5, focus.y + height);
    const float f[3] = {focus.x, focus.y, focus.z};
    look_at(eye, f, m);
}

// The keys must be in rising tick order, since the search stops at the first one later than tick.
// With keys at 100 and 300, tick 150 blends them at t = 0.25; before the first or after the last
// key, that key is held.
int view_path_camera(const DynArray* path, int32_t tick, float eye[3], float m[9], float* fov) {
    const CameraKeyframe* keys = path ? static_cast<const CameraKeyframe*>(path->data) : nullptr;
    const int32_t n = keys ? path->count : 0;
    if (n <= 0) return 0;
    int32_t next = 0;
    while (next < n && keys[next].tick <= tick) next++;
    const CameraKeyframe& a = keys[next == 0 ? 0 : next - 1];
    const CameraKeyframe& b = keys[next == 0 || next == n ? (next == 0 ? 0 : n - 1) : next];
    float t = 0;
    // Equal ticks, as when a and b are the same key, keep t at 0 and avoid a division by zero.
    // Subtracting in double can't overflow the way int32 could.
    if (b.tick != a.tick) t = clampf(float(double(tick) - a.tick) / float(double(b.tick) - a.tick), 0, 1);
    for (int i = 0; i < 3; i++) eye[i] = a.position[i] + (b.position[i] - a.position[i]) * t;
    *fov = a.fov + (b.fov - a.fov) * t;
    float qa[4], dot = 0;
    for (int i = 0; i < 4; i++) qa[i] = a.rotation[i], dot += a.rotation[i] * b.rotation[i];
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way.
    if (dot < 0)
        for (float& v : qa) v = -v;
    float q[4], l2 = 0;
    for (int i = 0; i < 4; i++) q[i] = qa[i] + (b.rotation[i] - qa[i]) * t, l2 += q[i] * q[i];
    const float l = l2 > 1e-20f ? std::sqrt(l2) : 1;
    // The straight blend shortens the quaternion, so it is brought back to unit length. The stored
    // fourth component is passed first.
    cam_matrix_from_quat(m, q[3] / l, q[0] / l, q[1] / l, q[2] / l);
    // Negating the first and third rows turns the view half a turn about the world's vertical;
    // with two rows changed it remains a rotation.
    for (int i : {0, 1, 2, 6, 7, 8}) m[i] = -m[i];
    return 1;
}

void view_start_camera(float eye[3], float m[9]) {
    const TerrainRecord* t = g_race.terrain;
    // Riders at a gate of angle a face (-sin a, -cos a): the yaw that looks
    // their way is a + pi.
    float yaw = float(M_PI) / 2;
    eye[0] = eye[2] = t ? t->world_size / 2 : 0;
    if (g_race.start_gate_count > 0) {
        const int g = g_race.start_gate_count / 2;
        const float a = g_race.start_gate_angle[g];
        yaw = a + float(M_PI);
        // At angle 0 the riders face minus z and the eye goes 12 feet to the plus z side, behind
        // them.
        eye[0] = g_race.start_gate_pos[g][0] + 12 * std::sin(a);
        eye[2] = g_race.start_gate_pos[g][2] + 12 * std::cos(a);
    }
    eye[1] = (t ? terrain_height_of(t, eye[0], eye[2]) : 0) + 8;
    cam_matrix_from_angles(m, -0.1f, yaw);
}

void view_camera_control(int mode, const float* c, const Bike* viewed, bool paused) {
    ViewCameras& k = g_view_cameras;
    if (mode == kViewChase) {
        // A steer value of 1 takes 1024 ticks for a full orbit.
        k.orbit_angle = wrap_angle(k.orbit_angle + c[kCtlSteer] * kPi / 512);
        // The lower limit keeps the eye from reaching the focus or passing through to its other
        // side.
        if (c[kCtlThrottle] > 0.5f) k.orbit_distance = std::max(k.orbit_distance - 1.0f / 64, 0.25f);
        if (c[kCtlFrontBrake] > 0.5f) k.orbit_distance += 1.0f / 64;
        k.orbit_height += kDt * c[kCtlShift];
    } else if (mode == kViewFree) {
        fly_free_camera(c, viewed, paused);
    }
}

void view_leave_editor() {
    // The bikes are tested against the ground below, so the terrain has to be current first.
    if (g_race.terrain) terrain_update_all(g_race.terrain);
    for (Bike* b : g_race.bikes) {
        if (!b) continue;
        // Each bike is tested an eighth of a foot above its resting place, so one just touching
        // the ground ends where it began. One that is clear after two steps ends 0.5 feet higher.
        bike_translate(b, 0, 0.125, 0);
        // Raised ground may bury a bike deep: bounded by the terrain's height range.
        for (int i = 0; i < 4096 && bike_collide_terrain(b); i++) {
            bike_translate(b, 0, 0.25, 0);
            // The test leaves contacts behind; without emptying them they would pile up over the
            // steps and push the bike in the next physics step.
            phys_world_empty_contacts(b->world);
        }
        bike_translate(b, 0, -0.125, 0);
        phys_world_empty_contacts(b->world);
    }
}

// Speed and turn rates are kept as well, so a camera in motion flies on from the new point.
void view_free_camera_to(float x, float y, float z) {
    g_view_cameras.free_position[0] = x;
    g_view_cameras.free_position[1] = y;
    g_view_cameras.free_position[2] = z;
}
