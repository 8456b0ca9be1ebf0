#pragma once
// Steering of a bike and its stability assists: the direct steering torque,
// the lock schedule and limiter, roll damping, leveling and the roll limit,
// the lean-target steering of low direct-steering settings, and the arcade
// assist that sets the lean itself. Positive steering torque turns the bars left.
#include "bike/bike.h"

// Torque t about the steering axis on the front wheel, and -t on the frame.
void bike_add_steer_torque(Bike* bike, float t);
// Slip angle of the front wheel across its rolling direction (0 below 1 ft/s).
float bike_front_slip_angle(const Bike* bike);
// Steering command toward a steering hinge angle, within +-2/3.
float bike_steer_servo(const Bike* bike, float target);
// Damps every turn of the front wheel but its spin.
void bike_steering_damping(Bike* bike, float k);
// Lean range that the lean-target steering allows at squared speed v2.
float bike_lean_range(float v2, float limit, float vmax);

// The steering of one tick: arcade (bit 7), or the normal assists.
void bike_steer_arcade(Bike* bike);
void bike_steer_normal(Bike* bike);
