#pragma once
// Bike: the simulation record of one bike and its rider, with the seven bodies
// and six joints it owns in the physics world.
#include "bike/bike_table.h"
#include "bike/phys_world.h"
#include "bike/vec3.h"
#include "engine/race_state.h"  // LinePoint
#include "platform/vorn_array.h"

#include <cstdint>

// Body order, shared by every per-body array and by the bike frames.
enum BikeBody {
    kBodyFrame,
    kBodyFrontWheel,
    kBodyRearWheel,
    kBodyForkUpper,   // handlebar and steering head
    kBodyForkLower,   // sliders and front axle
    kBodySwingarm,
    kBodyRider,
    kBikeBodies
};

enum BikeJoint {
    kJointFrontAxle,  // hinge: fork lower, front wheel
    kJointRearAxle,   // hinge: swingarm, rear wheel
    kJointSteering,   // hinge: fork upper, frame
    kJointFork,       // slider: fork upper, fork lower
    kJointSwingarm,   // hinge: swingarm, frame
    kJointRider,      // hinge-2: rider, frame
    kBikeJoints
};

enum { kWheelFront, kWheelRear };

// One wheel's ground contact of the tick, filled by the contact code.
struct WheelContact {
    dBodyID body;
    Vec3f axle;         // in the wheel body: (1, 0, 0)
    float ring_radius;  // torus major radius
    float tube_radius;  // torus minor radius
    Vec3f point;        // deepest contact of the tick (world)
    Vec3f velocity;     // tyre surface velocity at the point (slip velocity)
    Vec3f normal;       // from the ground into the wheel
    float depth;        // 0 or less: no contact this tick
    dJointFeedback feedback;
};

struct RutMark {
    float x, z, force_x, force_z;
};
constexpr int kRutRing = 1024;

struct BikeAssists {
    float roll_damping, leveling, roll_limit_factor, roll_limit_angle;
    float steering_damping, steering_strength, max_steering_force, direct_steering;
    float slow_damping_speed, slow_damping_factor;
    float landing_damping_falloff, landing_damping_factor;
    float auto_clutch_rpm, front_brake_torque, rear_brake_torque;
    float max_dab_speed, full_lock_speed, restricted_lock_speed, restricted_lock_angle;
};

// Assist flag bits.
enum : uint8_t {
    kAssistKeepDirectSteering = 0x01,
    kAssistWheelieTorqueCut = 0x02,
    kAssistWheelieFrontBrakeRelease = 0x04,
    kAssistFrontAbs = 0x08,
    kAssistRearAbs = 0x10,
    kAssistAutoShift = 0x20,
    kAssistDabWhenStopped = 0x40,
    kAssistArcade = 0x80,
};

struct ModelPart;       // a loaded model (model cache)
struct CollisionShape;  // a shape instance of spheres

struct BikeAssets {
    ModelPart* frame_model;
    CollisionShape* frame_shape;
    uint32_t bike_texture, bike_normal_map, bike_specular_map;
    ModelPart* fork_upper_model;
    CollisionShape* fork_upper_shape;
    ModelPart* fork_lower_model;
    CollisionShape* fork_lower_shape;
    ModelPart* swingarm_model;
    CollisionShape* swingarm_shape;
    ModelPart* front_wheel_model;
    CollisionShape* front_wheel_shape;
    ModelPart* rear_wheel_model;
    CollisionShape* rear_wheel_shape;
    uint32_t wheel_texture, wheel_normal_map, wheel_specular_map;
    ModelPart* helmet_model;
    ModelPart* rider_model;
    ModelPart* rider_first_person_model;
    CollisionShape* rider_shape;
    uint32_t helmet_texture, helmet_normal_map, helmet_specular_map;
    uint32_t rider_texture, rider_normal_map, rider_specular_map;
    ModelPart* side_plates_model;
    ModelPart* front_plate_model;
    ModelPart* rider_plate_model;
};

// Where a bike's wheels and shaped parts stand (single precision) and how far
// each reaches (a wheel's ring + tube, a part's shape radius): what the first
// tests of the object test compare, measured once while no body moves.
struct BikeReach {
    Vec3f at[7];
    float reach[7];
    int count;
    // A ball (double precision) holding every one of those reach balls, with
    // room for the rounding of their tests; ball_usable false (a reach below
    // zero, a position not a number) when it stands for nothing.
    double ball[3], ball_radius;
    bool ball_usable;
};

struct Bike {
    BikeInfo model;  // private copy of the row
    dBodyID bodies[kBikeBodies];
    dJointID joints[kBikeJoints];
    dJointFeedback joint_feedback[kBikeJoints];
    WheelContact wheels[2];  // front, rear

    // Rider inputs.
    float throttle, clutch, front_brake, rear_brake, steer;
    float sit_dab;  // 0 standing .. 1 seated with a foot ready
    float dab;      // how far a foot is put down
    float back_up, lean;

    // Engine and gearbox.
    int32_t gear;        // 0 = first gear
    int32_t last_shift;  // -1, 0, 1
    float crank_angle;   // rad, -pi..pi
    float engine_speed;  // rad/s
    float engine_inertia;
    float final_drive;   // rear / front sprocket teeth

    // Setup in model units.
    float fork_compression, fork_rebound, fork_spring, fork_preload, fork_oil_level;
    float shock_compression, shock_rebound, shock_spring, shock_preload;
    float rider_vertical_spring, rider_vertical_damping, rider_forward_spring, rider_forward_damping;

    // Race and auto-pilot bookkeeping.
    int32_t next_gate;
    DynArray gate_ticks;  // int32_t, -1 = missed
    DynArray recorded_line, previous_line;  // LinePoint
    int32_t line_state;
    // The auto pilot's own: the line a robot rides along (up to 30 points
    // already passed, the rest of the current line and the next one picked),
    // its target point, the segment of the next pick, and the driver's state.
    DynArray followed_line;  // LinePoint
    int32_t pick_segment;    // course segment of the next pick
    int32_t follow_index;    // index of the followed line's target point
    int32_t last_advance;    // tick the target point last moved on
    int32_t careful_level;   // 0 normal driving, 1..3 careful
    int32_t personality;     // 0 = not a robot
    float launch_value;      // start-phase time in seconds since reset (0 = none drawn yet)
    float smoothed_throttle; // the throttle the driver wrote last tick
    int32_t lean_limit_tick; // tick the ground's grip last cut the lean target
    int32_t held_line_ids[4];

    float total_mass;  // slugs, at creation
    BikeAssists assists;
    BikeAssets assets;
    uint32_t number_texture;
    char number_text[8];
    int32_t rider_slot;
    int32_t last_bike_contact_tick;
    // The bike's reach (ft) as measured in the pair pass pair_reach_pass (see bike_pairs_begin).
    double pair_reach;
    uint32_t pair_reach_pass;
    dReal pair_frame[3];  // the frame body's position in that pass (no body moves in one)
    // For the bounding tests of the other bike's parts against this one, as
    // measured in the pair pass pair_parts_pass.
    uint32_t pair_parts_pass;
    BikeReach pair_parts;
    int32_t mishap;  // 0 none, 1 happened, 2 counted by the auto pilot
    float landing_factor;
    int32_t crash_timer;  // ticks
    Vec3f left_foot, left_foot_velocity, right_foot, right_foot_velocity;
    Vec3f rider_velocity_ring[4];  // slot = tick & 3
    int32_t finished;
    float collision_timer;
    Vec3f last_positions[kBikeBodies];
    Vec3f kept_linear_velocities[kBikeBodies], kept_angular_velocities[kBikeBodies];
    RutMark ruts[kRutRing];
    int32_t rut_read, rut_write;
    uint8_t assist_flags;

    PhysWorld* world;  // where the bodies live
};

// Builds a bike of the named row (or its fallback) with its rider in the world.
// Texture names may be NULL for the row's defaults.
Bike* bike_create(PhysWorld* world, const char* model_name, int32_t rider_slot, const char* number_text,
                  const char* rider_texture, const char* helmet_texture, const char* bike_texture,
                  const char* wheel_texture);
// Empties the world's contact group first: its joints point into the record.
void bike_free(Bike* bike);
void bike_reset(Bike* bike);
void bike_translate(Bike* bike, double dx, double dy, double dz);
// The rider back on the seat: placed at its rest place on the frame with the
// frame's rotation, and the rider joint attached again.
void bike_rider_seat(Bike* bike);
// Turns every body by angle (radians) about the axis (need not be unit)
// through the world origin: its rotation is multiplied by the turn and its
// position turned with it. Race reset turns a bike at its rest pose toward its
// starting gate with it, then moves it there with bike_translate.
void bike_rotate(Bike* bike, double ax, double ay, double az, double angle);
// The linear and angular velocities of all seven bodies kept before a world
// step and put back after it, so that the step's contacts leave a remote
// rider's motion alone.
void bike_save_velocities(Bike* bike);
void bike_restore_velocities(Bike* bike);
void bike_disable(Bike* bike);
void bike_enable(Bike* bike);
void bike_wheel_set_mass(dBodyID wheel, const BikeWheelInfo& info);
// The frame body a box of the frame's mass and the rest of the rider's, the
// rider body a sphere of radius 1 with this share of the rider's mass.
void bike_set_rider_share(Bike* bike, double share);

// The row bike_create builds for a name: the name's own, else the first whose
// name holds "125" when the name does, else the first holding "250f".
const BikeInfo* bike_model_for_create(const char* name);
