#pragma once
// The five views of the main loop and the choice among them.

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
// The controls fly the chase, orbit or free camera while a robot or a replay is watched.
void view_camera_control(int mode, const float* controls);
// Leaving the editor: the terrain is brought up to date and every bike lifted clear of it.
void view_leave_editor();
// Puts the free camera at a point (feet), looking as it did; race reset puts it above the viewed bike.
void view_free_camera_to(float x, float y, float z);
