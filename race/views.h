#pragma once
// The five views of the main loop and the choice among them.
#include "platform/vorn_array.h"

#include <cstdint>

struct Bike;

enum ViewMode { kViewRider = 0, kViewEditor = 2, kViewChase = 3, kViewFree = 4, kViewTitle = 5 };

// What the choice of view depends on, read at the start of every frame.
struct ViewFacts {
    bool track_loaded;
    bool viewed_local_human;  // the viewed slot is driven by the local human
    bool viewed_has_bike;
};

// The view for this frame: the player's own ride is seen from the rider or
// the chase camera only; without a bike the free camera, without a track the title.
int view_choose(int mode, const ViewFacts& f);
// Tab: rider -> editor (with "--editor") or chase -> free -> rider; editor -> chase.
int view_tab_next(int mode, bool editor_enabled);

// Draws the view; the riding views add the race HUD when it is shown.
// Without a scene to draw (a headless window) the views only publish where
// they look from.
void view_draw(int mode, bool hud_shown, bool draw_scene);
// The camera that the chase and free views use until they fly their own:
// behind the middle of the starting grid, looking down the start (without
// starting gates: over the terrain's middle, looking east). m as ViewState's.
void view_start_camera(float eye[3], float m[9]);
// The cameras that stay for the whole run: the chase camera's focus on the
// bike frame, the orbit around a watched bike and the free camera.
struct ViewCameras {
    float chase_center[3] = {0, 2.52f, 0.52f};  // frame body coordinates, feet
    float orbit_angle = 0;                       // radians, -pi..pi
    float orbit_distance = 10;                   // feet, at least 0.25
    float orbit_height = 5;                      // feet above the focus
    float free_position[3] = {};
    float free_yaw = 0, free_pitch = 0;              // radians (cam_matrix_from_angles)
    float free_yaw_speed = 0, free_pitch_speed = 0;  // radians per second
    float free_speed = 0;                            // feet per second, -100..100
    int path_play = 0;                               // the free camera plays g_camera_path
};
extern ViewCameras g_view_cameras;

// The chase camera behind a bike ridden by the local human (the
// "third_person_*" and "rigid_camera" settings), or the orbit camera around a
// watched one: eye and rotation (as ViewState's).
void view_chase_camera(const Bike* bike, bool local_human, float eye[3], float m[9]);
// The free camera along a keyframe path at a race tick: eye, rotation and
// field of view (degrees); 0 when the path is empty.
int view_path_camera(const DynArray* path, int32_t tick, float eye[3], float m[9], float* fov);
// The controls (ControlInput order) fly the orbit (chase view) or free
// camera for one tick while a robot or a replay is watched; viewed may be NULL.
void view_camera_control(int mode, const float* controls, const Bike* viewed, bool paused);
// Leaving the editor: the terrain is brought up to date and every bike lifted clear of it.
void view_leave_editor();
// Puts the free camera at a point (feet), looking as it did; race reset puts it above the viewed bike.
void view_free_camera_to(float x, float y, float z);
