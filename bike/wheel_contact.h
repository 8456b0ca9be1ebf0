#pragma once
// A wheel against the ground: the deepest torus contact among the triangles
// near it becomes one soft contact joint in the world's contact group, with
// the tile's grip and a rolling-resistance force on the wheel.
#include "bike/bike.h"
#include "bike/ground_cells.h"

// Stiffness of a tyre sunk by depth: kp 1000 .. 25000 lbf/ft, kd 200 .. 2500
// lbf*s/ft, growing with the cube of depth / tube radius.
void wheel_contact_stiffness(float depth, float tube_r, float* kp, float* kd);

// 1 and the deepest contact (point, unit normal that never points down, depth > 0); 0 when clear.
int contact_wheel_terrain_deepest(const GroundCells* g, const WheelContact* wheel, Vec3f* point, Vec3f* normal,
                                  float* depth);
// 1 and the first face contact met going out from the wheel's cell; 0 when none. Creates nothing.
int contact_wheel_terrain_probe(const GroundCells* g, const WheelContact* wheel, Vec3f* point, Vec3f* normal,
                                float* depth);
// Fills the wheel's contact record and makes the joint; 0 (depth 0) when the wheel is clear.
int contact_wheel_terrain(PhysWorld* world, const GroundCells* g, WheelContact* wheel, float friction_scale);
