/*
 * Writes a bike's starting gearing, suspension, rider springs and assists straight into its
 * fields. The mechanical values derive from the model row held in the bike, so the model has to be
 * in place before bike_setup_defaults runs; the rest are constants. Calling it again discards
 * whatever the setters stored in these fields.
 */
#include "bike/bike_setup.h"

#include "bike/bike.h"

#include <algorithm>
#include <numbers>

namespace {

float middle(const float range[2]) { return range[0] + (range[1] - range[0]) * 0.5f; }

}  // namespace

void bike_setup_defaults(Bike* b) {
    const BikeInfo& m = b->model;
    // Both counts are floored at 3, so a zero in the row cannot cause a division by zero; 48 over
    // 13 gives 3.69.
    b->final_drive = std::max(m.rear_sprocket, 3.0f) / std::max(m.front_sprocket, 3.0f);
    b->fork_compression = m.fork_compression_base;
    b->fork_rebound = m.fork_rebound_base;
    b->fork_spring = middle(m.fork_spring);
    b->fork_preload = middle(m.fork_preload);
    b->fork_oil_level = m.fork_oil_level[0];
    b->shock_compression = m.shock_compression_base;
    b->shock_rebound = m.shock_rebound_base;
    b->shock_spring = middle(m.shock_spring);
    b->shock_preload = middle(m.shock_preload);
    b->rider_vertical_spring = 0.5f;
    b->rider_vertical_damping = 0.5f;
    b->rider_forward_spring = 0.5f;
    b->rider_forward_damping = 0.5f;

    const float pi = std::numbers::pi_v<float>;
    BikeAssists& a = b->assists;
    a.roll_damping = 60;
    a.leveling = 20;
    a.roll_limit_factor = 10;
    a.roll_limit_angle = pi / 4;
    a.steering_damping = 45;
    a.steering_strength = 75;
    a.max_steering_force = 400;
    a.direct_steering = 1;
    a.slow_damping_speed = 0;
    a.slow_damping_factor = 1;
    a.landing_damping_falloff = 0.25f;
    a.landing_damping_factor = 2;
    a.auto_clutch_rpm = 5000;
    a.front_brake_torque = 250;
    a.rear_brake_torque = 250;
    a.max_dab_speed = 30;
    a.full_lock_speed = 10;
    a.restricted_lock_speed = 50;
    a.restricted_lock_angle = pi / 36;
    // A plain assignment, so the flags not named here end up cleared.
    b->assist_flags = kAssistKeepDirectSteering | kAssistWheelieFrontBrakeRelease | kAssistFrontAbs;
}
