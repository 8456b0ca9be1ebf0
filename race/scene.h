#pragma once
// The scene renderer: the 3-D world for one eye and one view rotation (3 x 3,
// row-major, its columns the camera's axes, looking along minus z), in a fixed
// order: flaggers, the view published, the ground pages, the projection, the
// sky box (or the plain-shading clear), fog and sun light, the terrain, the
// opaque bikes, the statues, the depth-sorted billboards, the faded bikes, the
// robots' stored lines (debug level 2) and the lens flares.
#include "engine/race_state.h"

#include <cstdint>

// Counters of the last scene drawn, for the overlay; cleared by each call.
struct SceneStats {
    int32_t billboards;       // billboards drawn
    int32_t billboard_binds;  // texture binds of the billboards
};
extern SceneStats g_scene_stats;

// The whole scene; the GL context must be current. fov in degrees (for the
// projection); first_person_slot is the slot drawn from its own rider's head,
// kRiderSlots for none.
void scene_render_world(const float eye[3], const float m[9], float fov, int first_person_slot);
// What the scene publishes without drawing (no GL): the eye and the rotation
// into ViewState.
void scene_publish_view(const float eye[3], const float m[9]);
// The lens flares: their read-back visibility test and their additive quads.
void scene_draw_flares(const float eye[3], const float m[9]);

// Window depth d (0..1) made linear between the lighting's near plane (0)
// and far plane (1).
float scene_depth_to_linear(float d);

// A replayed bike's alpha at distance d (feet) from the local rider with
// ghost fade distance g: invisible within g / 2, solid from g on; solid when g
// is not above 0 (or d is not a number).
float scene_ghost_alpha(float d, float g);

// What decides a bike's alpha in the frame.
struct SceneBikeFacts {
    bool online;
    bool local_rider;        // offline: a local human rides; online: this client's slot has a bike
    bool replayed;           // offline: a demo rider or the ghost; online: a remote rider
    float distance;          // feet between its frame body and the local rider's
    bool remote_stale;       // online: its last frame is 1 s old or older
    bool local_on_course;    // online
    bool remote_off_course;  // online
    bool frame_missing = false;  // offline: the demo's last frame of this replayed rider came short
};
float scene_bike_alpha(const SceneBikeFacts& f, float ghost_fade_distance);

// The start flagger's texture (0..4) and walk (0 at point A .. 1 at B) at race
// time t (seconds since reset), t5 the whole seconds of the 5-s span, walk
// time in seconds.
int scene_start_flagger_texture(double t, int t5, float walk_time);
float scene_start_flagger_walk(double t, int t5, float walk_time);
// The lap the leader is heading to finish (0 before the last gate of the
// first lap; 0 without a leader, gates_passed < 0).
int scene_leader_lap(int gates_passed, int first_lap_count, int normal_lap_count);
// The lap flagger's texture (0..3) for that lap.
int scene_lap_flagger_texture(int lap, int finish_lap, int half_race_lap);
// Sets every flagger's billboard for the frame (track with timing gates only).
void scene_update_flaggers();

// Forgets the flaggers' shown textures and the statistics (a new run).
void scene_reset_run_state();
