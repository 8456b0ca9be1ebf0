#pragma once
// A small earth mover for working the ground: a box chassis on eight
// motor-driven wheels with a blade in front that cuts, carries, pushes or
// smooths the height field and repaints the tile map where it works. Nothing
// in the game makes one yet; whoever does owns it and steps its world.
//
// Units: feet, seconds, slugs. Wheels 0..7 (even left at -x, odd right at +x,
// front to back in pairs), body 8 the chassis, which faces -z.
#include "bike/phys_world.h"

#include <cstdint>

struct GroundCells;
struct TerrainRecord;

constexpr int kDozerWheels = 8;
constexpr int kDozerChassis = 8;
// Blade modes.
enum : int32_t { kDozerCutCarry = 0, kDozerCut = 1, kDozerPush = 2, kDozerSmooth = 3 };

struct Dozer {
    PhysWorld* world;               // not owned
    dBodyID bodies[kDozerWheels + 1];
    dJointID hinges[kDozerWheels];  // wheel i to the chassis
    float turn_rate;                // rad/s, wheel speed difference between the sides
    float blade_level;              // -1..1, vertical slope of the blade's reach
    float blade_target;             // level the blade drifts to while moving
    float blade_rate;               // manual change of the level per second
    int32_t blade_mode;             // kDozerCutCarry .. kDozerSmooth
};

// A new vehicle in the world at its start pose; nullptr when memory ran out.
Dozer* dozer_create(PhysWorld* world);
// Destroys its bodies and joints and frees the record; nullptr does nothing.
void dozer_destroy(Dozer* d);
// The start pose at rest, controls reset.
void dozer_reset(Dozer* d);
void dozer_translate(Dozer* d, float dx, float dy, float dz);
dBodyID dozer_get_chassis(const Dozer* d);
void dozer_set_turn(Dozer* d, float rate);
void dozer_set_blade_gain(Dozer* d, float target);
void dozer_set_blade_rate(Dozer* d, float rate);
void dozer_set_mode(Dozer* d, int32_t mode);
// Every wheel motor: speed - turn rate on the left, speed + turn rate on the right (rad/s).
void dozer_set_drive(Dozer* d, float speed);
// The blade level's move for one tick.
void dozer_update_blade(Dozer* d);
// One tick: the wheels' contacts with the ground and the blade's work on the terrain.
void dozer_work_terrain(Dozer* d, TerrainRecord* t, const GroundCells* ground);

// Paints tile (tx, tz) with a type and refits its eight neighbours' touching
// corners; nothing when it already has the type or the type is not in the table.
void dozer_paint_tile(TerrainRecord* t, int32_t tx, int32_t tz, int32_t type);
// Gives the corners in mask (bit 1 toward +x +z, 2 -x +z, 4 +x -z, 8 -x -z) of
// tile (tx, tz) the material and takes the first tile type with those corners.
void dozer_refit_tile_cell(TerrainRecord* t, int32_t tx, int32_t tz, int32_t type, int32_t mask);
// Lets amount feet of material run downhill from sample (x, z) along the signs
// of the direction (x, z components); with carry the first step only moves.
void dozer_slide_material(TerrainRecord* t, int32_t x, int32_t z, float dx, float dz, float amount, int carry);
