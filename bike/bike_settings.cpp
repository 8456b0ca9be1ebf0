/*
 * Writes and reads the adjustable state of one bike: rider controls, riding assists, gearing,
 * suspension and rider springs. Numeric setters limit their input before storing it, so an
 * out-of-range value is pulled to the nearest limit instead of refused. The gearing and suspension
 * setters combine the input with the bike's model data, so the model must be filled in first, and
 * they must be called again if it changes. On/off assists share the one byte assist_flags, which
 * the setters change through masks and the getters read back bit by bit.
 */
#include "bike/bike_settings.h"

#include "bike/phys_helpers.h"

#include "world/track_assets.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The comparison is false for NaN, which then takes the lo branch; written as v < lo ? lo : v it
// would let NaN through.
float at_least(float v, float lo) { return v >= lo ? v : lo; }  // NaN: lo

// A timer of 0 or below counts as riding.
bool crashed(const Bike* b) { return b->crash_timer > 0; }

// Replaces only the bits in mask, so the other assists keep their state, and value bits outside
// the mask are dropped. Flags 0x21 with mask 0x06 and value 0x04 become 0x25.
void set_bits(Bike* b, uint8_t mask, int value_bits) {
    b->assist_flags = uint8_t((b->assist_flags & ~mask) | (value_bits & mask));
}
// The bit serves as both mask and value, so any nonzero on sets it.
void set_flag(Bike* b, uint8_t bit, int on) { set_bits(b, bit, on ? bit : 0); }

// Because t is held to 0..1, the result never leaves the range: for 40..60, a t of 0.25 gives 45
// and a t of 1.5 gives 60.
float lerp_range(const float range[2], float t) { return range[0] + (range[1] - range[0]) * phys_clamp(t, 0, 1); }

// Gives null for texture 0 and while no lookup is installed, so users of the four texture getters
// must expect null.
const char* texture_name(uint32_t texture) {
    if (!texture || !g_track_assets.texture_name) return nullptr;
    return g_track_assets.texture_name(texture);
}

}  // namespace

// Throttle, sit/dab, back-up and lean are stored as 0 during a crash, while clutch, brakes and
// steering still follow the input. The crash is tested only at the call: these setters leave an
// earlier value in place until they are called again.
void bike_set_throttle(Bike* b, float v) { b->throttle = crashed(b) ? 0 : phys_clamp(v, 0, 1); }
void bike_set_clutch(Bike* b, float v) { b->clutch = phys_clamp(v, 0, 1); }
void bike_set_front_brake(Bike* b, float v) { b->front_brake = phys_clamp(v, 0, 1); }
void bike_set_rear_brake(Bike* b, float v) { b->rear_brake = phys_clamp(v, 0, 1); }
void bike_set_steer(Bike* b, float v) { b->steer = phys_clamp(v, -1, 1); }
void bike_set_sit_dab(Bike* b, float v) { b->sit_dab = crashed(b) ? 0 : phys_clamp(v, 0, 1); }
void bike_set_back_up(Bike* b, float v) { b->back_up = crashed(b) ? 0 : phys_clamp(v, 0, 1); }
void bike_set_lean(Bike* b, float v) { b->lean = crashed(b) ? 0 : phys_clamp(v, -1, 1); }

void bike_set_roll_damping(Bike* b, float v) { b->assists.roll_damping = phys_clamp(v, 0, 200); }
void bike_set_leveling(Bike* b, float v) { b->assists.leveling = phys_clamp(v, 0, 200); }
void bike_set_roll_limit_factor(Bike* b, float v) { b->assists.roll_limit_factor = phys_clamp(v, 0, 64); }
void bike_set_roll_limit_angle(Bike* b, float v) { b->assists.roll_limit_angle = phys_clamp(v, 0, kPi); }
void bike_set_steering_damping(Bike* b, float v) { b->assists.steering_damping = phys_clamp(v, 0, 100); }
void bike_set_steering_strength(Bike* b, float v) { b->assists.steering_strength = phys_clamp(v, 0, 200); }
void bike_set_max_steering_force(Bike* b, float v) { b->assists.max_steering_force = phys_clamp(v, 0, 1000); }
void bike_set_direct_steering(Bike* b, float v) { b->assists.direct_steering = phys_clamp(v, 0, 1); }
void bike_set_slow_damping_speed(Bike* b, float v) { b->assists.slow_damping_speed = phys_clamp(v, 0, 100); }
void bike_set_slow_damping_factor(Bike* b, float v) { b->assists.slow_damping_factor = phys_clamp(v, 1, 10); }
void bike_set_landing_damping_falloff(Bike* b, float v) { b->assists.landing_damping_falloff = phys_clamp(v, 0, 1); }
void bike_set_landing_damping_factor(Bike* b, float v) { b->assists.landing_damping_factor = phys_clamp(v, 1, 3); }
void bike_set_auto_clutch_rpm(Bike* b, float v) { b->assists.auto_clutch_rpm = phys_clamp(v, 0, 5000); }
void bike_set_front_brake_torque(Bike* b, float v) { b->assists.front_brake_torque = phys_clamp(v, 0, 500); }
void bike_set_rear_brake_torque(Bike* b, float v) { b->assists.rear_brake_torque = phys_clamp(v, 0, 500); }
// The lower limit is not zero here: an input of 0 stores 7.
void bike_set_max_dab_speed(Bike* b, float v) { b->assists.max_dab_speed = phys_clamp(v, 7, 30); }
// Both lock speeds have a floor of 1 and no ceiling; NaN becomes 1.
void bike_set_full_lock_speed(Bike* b, float v) { b->assists.full_lock_speed = at_least(v, 1); }
void bike_set_restricted_lock_speed(Bike* b, float v) { b->assists.restricted_lock_speed = at_least(v, 1); }
// Held to 0..pi/4: the lock limiter divides by zero for an angle near -0.12 rad.
void bike_set_restricted_lock_angle(Bike* b, float v) { b->assists.restricted_lock_angle = phys_clamp(v, 0, kPi / 4); }

void bike_set_keep_direct_steering(Bike* b, int on) { set_flag(b, kAssistKeepDirectSteering, on); }
// v is a two-bit number whose bits land in flag bits 1 and 2, so the two wheelie assists can be
// chosen separately or together. A v of 2 sets 0x04, 3 sets both, and 4 clears both because only
// its low two bits count.
void bike_set_stop_wheelies(Bike* b, int v) {
    set_bits(b, kAssistWheelieTorqueCut | kAssistWheelieFrontBrakeRelease, (v & 3) << 1);
}
void bike_set_front_abs(Bike* b, int on) { set_flag(b, kAssistFrontAbs, on); }
void bike_set_rear_abs(Bike* b, int on) { set_flag(b, kAssistRearAbs, on); }
void bike_set_auto_shift(Bike* b, int on) { set_flag(b, kAssistAutoShift, on); }
void bike_set_dab_when_stopped(Bike* b, int on) { set_flag(b, kAssistDabWhenStopped, on); }
void bike_set_arcade_physics(Bike* b, int on) { set_flag(b, kAssistArcade, on); }

// Offsets are teeth added to the model's own counts, so repeated calls do not add up. Sprockets of
// 13 and 50 with offsets 1 and -2 give 48 / 14, about 3.43. The floor on the front count also
// keeps the divisor above zero.
void bike_set_sprockets(Bike* b, float front_offset, float rear_offset) {
    float front = b->model.front_sprocket + front_offset, rear = b->model.rear_sprocket + rear_offset;
    // A sprocket has at least three teeth (and a count that is not a number has three).
    b->final_drive = at_least(rear, 3) / at_least(front, 3);
}

// Compression and rebound multiply the model's base values, with 1 leaving them unchanged, while
// spring, preload and oil level pick a point within the model's ranges. An input of 0.5 therefore
// means half the base for the first two and mid-range for the others. The result is 1 for every
// input.
int bike_set_fork(Bike* b, float compression, float rebound, float spring, float preload, float oil_level) {
    const BikeInfo& m = b->model;
    b->fork_compression = m.fork_compression_base * phys_clamp(compression, 0, 2);
    b->fork_rebound = m.fork_rebound_base * phys_clamp(rebound, 0, 2);
    b->fork_spring = lerp_range(m.fork_spring, spring);
    b->fork_preload = lerp_range(m.fork_preload, preload);
    b->fork_oil_level = lerp_range(m.fork_oil_level, oil_level);
    return 1;
}

// Follows the fork's scheme without an oil level: a compression of 2.5 is held to 2 and stores
// twice the base.
int bike_set_shock(Bike* b, float compression, float rebound, float spring, float preload) {
    const BikeInfo& m = b->model;
    b->shock_compression = m.shock_compression_base * phys_clamp(compression, 0, 2);
    b->shock_rebound = m.shock_rebound_base * phys_clamp(rebound, 0, 2);
    b->shock_spring = lerp_range(m.shock_spring, spring);
    b->shock_preload = lerp_range(m.shock_preload, preload);
    return 1;
}

// Stored as plain 0..1 fractions; unlike the fork and shock springs, they are not scaled by the
// model here.
void bike_set_rider_springs(Bike* b, float vertical, float forward) {
    b->rider_vertical_spring = phys_clamp(vertical, 0, 1);
    b->rider_forward_spring = phys_clamp(forward, 0, 1);
}

void bike_set_rider_damping(Bike* b, float vertical, float forward) {
    b->rider_vertical_damping = phys_clamp(vertical, 0, 1);
    b->rider_forward_damping = phys_clamp(forward, 0, 1);
}

// Stores nothing itself: the limited share goes to bike_set_rider_share, so an x of 0 arrives
// there as 0.01.
void bike_set_rider_mass_split(Bike* b, float x) {
    // The rider body keeps some mass: the physics library ends the program on a body without.
    bike_set_rider_share(b, phys_clamp(x, 0.01f, 1));
}

float bike_get_throttle(const Bike* b) { return b->throttle; }
float bike_get_clutch(const Bike* b) { return b->clutch; }
int bike_get_gear(const Bike* b) { return b->gear; }
float bike_get_roll_damping(const Bike* b) { return b->assists.roll_damping; }
float bike_get_leveling(const Bike* b) { return b->assists.leveling; }
float bike_get_roll_limit_factor(const Bike* b) { return b->assists.roll_limit_factor; }
float bike_get_roll_limit_angle(const Bike* b) { return b->assists.roll_limit_angle; }
float bike_get_steering_damping(const Bike* b) { return b->assists.steering_damping; }
float bike_get_steering_strength(const Bike* b) { return b->assists.steering_strength; }
float bike_get_max_steering_force(const Bike* b) { return b->assists.max_steering_force; }
float bike_get_direct_steering(const Bike* b) { return b->assists.direct_steering; }
float bike_get_slow_damping_speed(const Bike* b) { return b->assists.slow_damping_speed; }
float bike_get_slow_damping_factor(const Bike* b) { return b->assists.slow_damping_factor; }
int bike_get_keep_direct_steering(const Bike* b) { return (b->assist_flags & kAssistKeepDirectSteering) != 0; }
// This getter and the five below use fixed shifts, while the setters use the kAssist constants, so
// moving a constant to another bit means changing the shift here too.
int bike_get_stop_wheelies(const Bike* b) { return (b->assist_flags >> 1) & 3; }
int bike_get_front_abs(const Bike* b) { return (b->assist_flags >> 3) & 1; }
int bike_get_rear_abs(const Bike* b) { return (b->assist_flags >> 4) & 1; }
int bike_get_auto_shift(const Bike* b) { return (b->assist_flags >> 5) & 1; }
int bike_get_dab_when_stopped(const Bike* b) { return (b->assist_flags >> 6) & 1; }
int bike_get_arcade_physics(const Bike* b) { return (b->assist_flags >> 7) & 1; }
// A body handle refers to the bike's own body, so a change made through it moves the bike itself.
dBodyID bike_get_frame_body(const Bike* b) { return b->bodies[kBodyFrame]; }
dBodyID bike_get_rider_body(const Bike* b) { return b->bodies[kBodyRider]; }
const char* bike_get_model_name(const Bike* b) { return b->model.model_name; }
const char* bike_get_class(const Bike* b) { return b->model.bike_class; }
const char* bike_get_number_text(const Bike* b) { return b->number_text; }
float bike_get_rev_limit(const Bike* b) { return b->model.rev_limit; }
const char* bike_get_rider_texture_name(const Bike* b) { return texture_name(b->assets.rider_texture); }
const char* bike_get_helmet_texture_name(const Bike* b) { return texture_name(b->assets.helmet_texture); }
const char* bike_get_bike_texture_name(const Bike* b) { return texture_name(b->assets.bike_texture); }
const char* bike_get_wheel_texture_name(const Bike* b) { return texture_name(b->assets.wheel_texture); }

// Measures speed along the frame's own axis only: sliding sideways adds nothing, and rolling
// backwards gives a negative result.
float bike_speed_mph(const Bike* b) {
    dBodyID frame = b->bodies[kBodyFrame];
    const dReal* v = dBodyGetLinearVel(frame);
    // ODE stores a rotation as three rows of four numbers, the fourth being padding, so the third
    // column sits at indices 2, 6 and 10.
    const dReal* r = dBodyGetRotation(frame);
    // The frame's z axis (its third column) points backwards.
    double back = v[0] * r[2] + v[1] * r[6] + v[2] * r[10];
    // Feet per second become miles per hour by 3600 / 5280; a back of -44 gives 30 mph forwards.
    return float(-back * 0.6818182);
}
