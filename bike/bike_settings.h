#pragma once
// Reading and changing a bike from outside: inputs, setup and assists. Every
// setter clamps its value to a fixed range and stores the clamped value; the
// rider's own inputs (throttle, sit/dab, back up, lean) are 0 while crashed.
#include "bike/bike.h"

// Inputs.
void bike_set_throttle(Bike* bike, float v);       // 0..1, 0 while crashed
void bike_set_clutch(Bike* bike, float v);         // 0..1
void bike_set_front_brake(Bike* bike, float v);    // 0..1
void bike_set_rear_brake(Bike* bike, float v);     // 0..1
void bike_set_steer(Bike* bike, float v);          // -1..1, right positive
void bike_set_sit_dab(Bike* bike, float v);        // 0..1, 0 while crashed
void bike_set_back_up(Bike* bike, float v);        // 0..1, 0 while crashed
void bike_set_lean(Bike* bike, float v);           // -1..1, 0 while crashed

// Assist values.
void bike_set_roll_damping(Bike* bike, float v);             // 0..200
void bike_set_leveling(Bike* bike, float v);                 // 0..200
void bike_set_roll_limit_factor(Bike* bike, float v);        // 0..64
void bike_set_roll_limit_angle(Bike* bike, float v);         // 0..pi
void bike_set_steering_damping(Bike* bike, float v);         // 0..100
void bike_set_steering_strength(Bike* bike, float v);        // 0..200
void bike_set_max_steering_force(Bike* bike, float v);       // 0..1000
void bike_set_direct_steering(Bike* bike, float v);          // 0..1
void bike_set_slow_damping_speed(Bike* bike, float v);       // 0..100 ft/s
void bike_set_slow_damping_factor(Bike* bike, float v);      // 1..10
void bike_set_landing_damping_falloff(Bike* bike, float v);  // 0..1 s
void bike_set_landing_damping_factor(Bike* bike, float v);   // 1..3
void bike_set_auto_clutch_rpm(Bike* bike, float v);          // 0..5000
void bike_set_front_brake_torque(Bike* bike, float v);       // 0..500
void bike_set_rear_brake_torque(Bike* bike, float v);        // 0..500
void bike_set_max_dab_speed(Bike* bike, float v);            // 7..30 ft/s
void bike_set_full_lock_speed(Bike* bike, float v);          // at least 1 ft/s
void bike_set_restricted_lock_speed(Bike* bike, float v);    // at least 1 ft/s
void bike_set_restricted_lock_angle(Bike* bike, float v);    // 0..pi/4

// Assist flags: each changes only its own bits.
void bike_set_keep_direct_steering(Bike* bike, int on);  // while the front is light or slow too
void bike_set_stop_wheelies(Bike* bike, int v);     // bits 1-2 from v & 3
void bike_set_front_abs(Bike* bike, int on);
void bike_set_rear_abs(Bike* bike, int on);
void bike_set_auto_shift(Bike* bike, int on);
void bike_set_dab_when_stopped(Bike* bike, int on);
void bike_set_arcade_physics(Bike* bike, int on);

// Setup.
void bike_set_sprockets(Bike* bike, float front_offset, float rear_offset);
// Damping as multiples 0..2 of the row's bases; spring, preload and oil level as 0..1 of the row's ranges.
int bike_set_fork(Bike* bike, float compression, float rebound, float spring, float preload, float oil_level);
int bike_set_shock(Bike* bike, float compression, float rebound, float spring, float preload);
void bike_set_rider_springs(Bike* bike, float vertical, float forward);  // shares 0..1
void bike_set_rider_damping(Bike* bike, float vertical, float forward);  // shares 0..1
// Share x of the rider's mass in the rider body, the rest in the frame (0.01..1).
void bike_set_rider_mass_split(Bike* bike, float x);

// Getters.
float bike_get_throttle(const Bike* bike);
float bike_get_clutch(const Bike* bike);
int bike_get_gear(const Bike* bike);
float bike_get_roll_damping(const Bike* bike);
float bike_get_leveling(const Bike* bike);
float bike_get_roll_limit_factor(const Bike* bike);
float bike_get_roll_limit_angle(const Bike* bike);
float bike_get_steering_damping(const Bike* bike);
float bike_get_steering_strength(const Bike* bike);
float bike_get_max_steering_force(const Bike* bike);
float bike_get_direct_steering(const Bike* bike);
float bike_get_slow_damping_speed(const Bike* bike);
float bike_get_slow_damping_factor(const Bike* bike);
int bike_get_keep_direct_steering(const Bike* bike);
int bike_get_stop_wheelies(const Bike* bike);  // 0..3
int bike_get_front_abs(const Bike* bike);
int bike_get_rear_abs(const Bike* bike);
int bike_get_auto_shift(const Bike* bike);
int bike_get_dab_when_stopped(const Bike* bike);
int bike_get_arcade_physics(const Bike* bike);
dBodyID bike_get_frame_body(const Bike* bike);
dBodyID bike_get_rider_body(const Bike* bike);
const char* bike_get_model_name(const Bike* bike);
const char* bike_get_class(const Bike* bike);
const char* bike_get_number_text(const Bike* bike);
float bike_get_rev_limit(const Bike* bike);
// The names the texture manager loaded the bike's textures by; NULL when none.
const char* bike_get_rider_texture_name(const Bike* bike);
const char* bike_get_helmet_texture_name(const Bike* bike);
const char* bike_get_bike_texture_name(const Bike* bike);
const char* bike_get_wheel_texture_name(const Bike* bike);

// Forward speed in miles per hour; negative rolling backwards.
float bike_speed_mph(const Bike* bike);
