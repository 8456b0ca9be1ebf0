#include "race/views.h"

#include "bike/bike.h"
#include "engine/race_state.h"
#include "race/app_hooks.h"
#include "race/camera.h"
#include "race/play_state.h"
#include "race/scene.h"
#include "race/view_state.h"
#include "world/terrain_query.h"

#include <cmath>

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

namespace {

// The scene from an eye, or only the view published when nothing is drawn.
void show_scene(const float eye[3], const float m[9], int first_person_slot, bool draw_scene) {
    if (draw_scene)
        scene_render_world(eye, m, float(g_settings.fov.value), first_person_slot);
    else
        scene_publish_view(eye, m);
}

void draw_riding_view(int mode, bool draw_scene) {
    const int slot = g_viewed_slot;
    const Bike* bike = slot >= 0 && slot < kRiderSlots ? g_race.bikes[slot] : nullptr;
    float eye[3], m[9];
    if (mode == kViewRider && bike) {
        cam_bike_view(bike->bodies[kBodyRider], eye, m);
        show_scene(eye, m, slot, draw_scene);
        return;
    }
    view_start_camera(eye, m);
    for (float& v : g_view_state.listener_velocity) v = 0;
    show_scene(eye, m, kRiderSlots, draw_scene);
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
    default: break;
    }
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
        eye[0] = g_race.start_gate_pos[g][0] + 12 * std::sin(a);
        eye[2] = g_race.start_gate_pos[g][2] + 12 * std::cos(a);
    }
    eye[1] = (t ? terrain_height_of(t, eye[0], eye[2]) : 0) + 8;
    cam_matrix_from_angles(m, -0.1f, yaw);
}

void view_camera_control(int mode, const float* controls) {
    (void)mode;
    (void)controls;
}

void view_leave_editor() {}

// The free camera is not flown yet: it has no position to move.
void view_free_camera_to(float x, float y, float z) {
    (void)x;
    (void)y;
    (void)z;
}
