#pragma once
// Collision shapes (sets of spheres, one instance per body) against the
// ground, against each other and against a wheel's torus, turned into soft
// contact joints in the world's contact group or into spring forces.
//
// A shape instance keeps the body-local centres in its template; a pass here
// that needs them overwrites the instance's centres with world positions
// (shape_move_to_pose), valid until the next such pass over the instance. Missing bodies stand for static objects.
#include "bike/bike.h"
#include "bike/ground_cells.h"
#include "engine/shape.h"

// Pose of a shape: position and row-major 3 x 3 rotation, single precision.
struct ShapePose {
    Vec3f position;
    float rot[9];
};
ShapePose shape_pose_of_body(dBodyID body);
ShapePose shape_pose_of(const float position[3], const float rotation[3][3]);
ShapePose shape_pose_identity(const float position[3]);

// What a contact test reports: the contact part of a WheelContact.
struct ContactRecord {
    Vec3f point;
    Vec3f velocity;  // of the first body at the point (zero without one)
    Vec3f normal;    // from the first sphere toward the second
    float depth;
};

// Pair modes of sphere pairs.
enum : int {
    kPairReport = -1,  // report the overlap only
    kPairJoint = 0,    // soft contact joint
    kPairSpring = 1,   // spring and damper forces, no joint
};

// Spring and damper of every shape sphere against the ground, whatever its file says.
constexpr float kShapeGroundKp = 2500, kShapeGroundKd = 250;
// The tyre where a wheel meets a shape: a sphere of the tube radius with these values.
constexpr float kTyreMu = 1.0f, kTyreKp = 25000, kTyreKd = 2500;
// Spring-mode forces are capped at this many pounds.
constexpr float kPairForceLimit = 1000;

// The deepest contact of a sphere (centre s, radius rho) with the ground: 1
// with point, upward-corrected unit normal and depth; 0 when clear.
int contact_sphere_terrain(const GroundCells* g, Vec3f s, float rho, Vec3f* point, Vec3f* normal, float* depth);
// The same as one soft contact joint on the body (none without a body): 1 when the sphere touches.
int contact_sphere_terrain_joint(PhysWorld* w, const GroundCells* g, Vec3f s, float rho, float mu, dBodyID body);
// With a first friction direction across the normal and the direction, and mu2 along it.
int contact_sphere_terrain_joint_fdir(PhysWorld* w, const GroundCells* g, Vec3f s, float rho, float mu, float mu2,
                                      Vec3f direction, dBodyID body);

// Two spheres (world centres). 1 when they overlap; the record (when given)
// gets the contact; the mode decides what the bodies get. Two missing bodies
// only report.
int contact_sphere_sphere(PhysWorld* w, const ShapeSphere& a, dBodyID body_a, const ShapeSphere& b, dBodyID body_b,
                          int mode, ContactRecord* record);
// Every sphere of a against every sphere of b, after a bounding test. 1 when any pair overlapped.
int contact_shape_shape(PhysWorld* w, CollisionShape* a, dBodyID body_a, const ShapePose& pose_a, CollisionShape* b,
                        dBodyID body_b, const ShapePose& pose_b, int mode);
// A wheel's torus against a shape's spheres. The deepest touch is handed to
// the wheel's record when the ground gave it none this tick. 1 when any sphere touched.
int contact_wheel_shape(PhysWorld* w, CollisionShape* shape, dBodyID body, const ShapePose& pose, WheelContact* wheel,
                        int mode);
// Every sphere of a shape against the ground; joints only with a body. 1 when any sphere touched.
int contact_shape_terrain(PhysWorld* w, const GroundCells* g, CollisionShape* shape, dBodyID body,
                          const ShapePose& pose);
// The same at the body's pose (shape_pose_of_body), read only when the shape may touch.
int contact_shape_terrain_of_body(PhysWorld* w, const GroundCells* g, CollisionShape* shape, dBodyID body);

// The first test of the wheel-shape and part-object tests: an object at
// position at is near enough a body at c when closer than reach (ft).
inline bool shape_within_reach(Vec3f at, Vec3f c, float reach) { return vec_length2(at - c) < reach * reach; }

// Writes the world centres of the pose into the instance.
void shape_move_to_pose(CollisionShape* shape, const ShapePose& pose);
