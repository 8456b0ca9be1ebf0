#pragma once
// The cameras' rotations and the rider's own view. A view rotation is 3 x 3,
// row-major, its columns the camera's x, y and z axes in world coordinates;
// the camera looks along minus z.
#include "bike/phys_world.h"

#include <cstddef>

// The first-person camera's head points in the rider body's coordinates (feet):
// "first_person_height" 0 puts the eye at the low one, 1 at the high one.
constexpr float kHeadLow[3] = {0, 0.5f, -0.4f};
constexpr float kHeadHigh[3] = {0, 1.0583830f, -1.1933695f};

// Pitch a and yaw b in radians: a = b = 0 looks along +z, a positive pitch
// looks up, the yaw turns the view direction to (sin b, 0, cos b).
void cam_matrix_from_angles(float out[9], float pitch, float yaw);
// The rotation of a unit quaternion (w, x, y, z).
void cam_matrix_from_quat(float out[9], float w, float x, float y, float z);

// The first-person eye and rotation of a rider body at position p with
// rotation r (row-major; its columns the body's axes): the head point lerped
// by height (0..1), and r turned about the camera's own x axis by angle_deg
// (degrees; positive tilts the view down).
void cam_head_view(const float p[3], const float r[9], float height, float angle_deg, float eye[3], float m[9]);

// The "--print-orientation" line for race time t (seconds), the eye and the
// body rotation before the tilt (its first and third columns). Returns the
// length as snprintf does.
int cam_orientation_line(char* out, size_t size, double t, const float eye[3], const float r[9]);

// The rider view's camera on the rider body: eye and rotation from the
// "first_person_height" and "first_person_angle" settings; prints the
// orientation line with "--print-orientation" (to standard error while
// "--record-video" writes frames to standard output); the listener velocity
// becomes the body's linear velocity.
void cam_bike_view(dBodyID rider, float eye[3], float m[9]);
// The same, then the scene from it with the "fov" setting (GL context current).
void cam_render_bike_view(dBodyID rider, int first_person_slot);
