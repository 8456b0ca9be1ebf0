#pragma once
// Robot driving: a robot's followed line turned into the bike's controls every
// tick. Steering goes through a lean-angle controller (the lean that the turn
// toward a point ahead on the line needs, held within what the ground's grip
// allows), throttle, brakes and clutch through a speed controller whose target
// is the line's speed, lowered for the grip and for slower bikes ahead and
// held before jumps. A careful driver takes over while the robot has lost its
// line, and a robot stuck for long is walked toward its line.
//
// Units: feet, seconds, radians; "now" is the race tick.
#include "bike/bike.h"
#include "bike/vec3.h"

// A bike's velocity frame: side (-vz, 0, vx) / |v| (to the right of the
// motion), up (0, 1, 0), back -v / |v|, |v| the full speed; side (1, 0, 0) and
// back (0, 0, 1) when the bike stands still.
struct VelocityFrame {
    Vec3f side, up, back;
    float speed;
};
VelocityFrame ai_velocity_frame(const Bike* bike);

// The normal driver, one tick.
void ai_drive(Bike* bike);
// The careful driver, one tick (instead of ai_drive while the careful level
// is not 0): slow, upright, toward the target point; walked toward it after
// 19 s without progress, put onto a point of its line after 40 s.
void ai_drive_careful(Bike* bike);
// Throttle, brakes and clutch toward a target speed (ft/s) from speed v.
void ai_speed_control(Bike* bike, float v, float target);
// The signed radius (feet, + to the right) of the turn toward point p from a
// bike whose current turn has radius a: the circle tangent to the heading
// through p pushed away from the current circle, so that the bike turns
// toward p sooner. +-10 for a point not ahead.
float ai_turn_radius(const Bike* bike, Vec3f p, float a, const VelocityFrame& f);
// The four corners of a rectangle round centre in a velocity frame: corner k
// is centre + side x (k < 2 ? side_min : side_max) + back x (k = 1 or 2 ?
// behind_max : ahead_max).
void ai_footprint_corners(Vec3f out[4], Vec3f centre, const VelocityFrame& f, float side_min, float ahead_max,
                          float side_max, float behind_max);
// The target speed with another bike ahead: pulled toward its speed along the
// robot's path when braking at 5 ft/s^2 would not keep the robot off it, and
// capped at that speed when it is closer than the keep-off distance (12 to 20
// ft, with the time since the gate drop). a is the robot's current turn radius.
float ai_avoid_bikes(Bike* bike, float a, const VelocityFrame& f, float speed, float target, const Bike* other);
// The nearest other bike of the race (horizontally) with an edge of its
// footprint crossing the robot's edge of the same place (left side, back,
// right side, front) and that is ahead of it further than it is ahead of the
// other; NULL when none. The footprint: 4 ft wide, from 4 ft behind the frame
// to 4 ft plus a second of its speed ahead in its velocity frame. With
// pass_over_apart, bikes whose footprint lies apart from the robot's (by the
// bounds of their corners) are not tested edge by edge: the same bike is found.
const Bike* ai_bike_ahead(const Bike* bike, int pass_over_apart);
// The field held for the riders' step. A bike's footprint is made from its
// frame body's position and linear velocity alone; while the field is held
// the look takes every other bike's footprint as last made for its slot
// instead of reading that bike's body again. The caller promises that from
// ai_field_hold to ai_field_release a bike's bodies move only in that bike's
// own part of the step, and calls ai_field_renew with the bike's slot right
// after each such part; the slot table stays the same throughout. Outside a
// hold every look reads every other bike's body.
void ai_field_hold();
void ai_field_renew(int slot);
void ai_field_release();
// The least squared horizontal distance (at most 1000000) to another bike that
// lies ahead along sign x direction and faces against it.
float ai_nearest_bike(const Bike* bike, Vec3f direction, float sign);

// How many control values the drivers found not finite (and wrote as 0)
// since start-up; a sound race keeps it at 0.
int ai_drive_nonfinite_count();
