#pragma once
// Where the rider's feet go, without any drawing: on the foot pegs while
// riding, planted on the ground while dabbing, and blended toward the free
// crash feet while crashed. The crash start takes its feet from here, and the
// rider drawing poses the legs to these points.
#include "bike/bike.h"
#include "bike/rider_skeleton.h"

// The two foot points in the world (left, right). The weights (either may be
// NULL) say how far each foot is put on the ground: 0 when not dabbing, 1
// while crashed.
void rider_pose_body(const Bike* bike, Vec3f* left_foot, Vec3f* right_foot, float* left_weight, float* right_weight);

// A point of a body in the world, and a direction of the body in the world.
Vec3f body_point_world(dBodyID body, Vec3f local);
Vec3f body_vector_world(dBodyID body, Vec3f local);

// Where the rider body stands for drawing: its position, its three axes in
// the world (x right, y up, z backward) and its velocity. Drawing may tilt it
// (the lean-back) without touching the physics body.
struct RiderPlacement {
    Vec3f position;
    Vec3f axis[3];
    Vec3f velocity;
};

// The nine bones of a pose (see bike/rider_skeleton.h): each bone's position
// in the world and the world directions its model x, y and z axes turn onto.
struct RiderBonePose {
    Vec3f position[kRiderBones];
    Vec3f axis[kRiderBones][3];
};

RiderPlacement rider_placement(const Bike* bike);
// A rider-body point (feet) in the world under a placement.
Vec3f rider_point(const RiderPlacement& r, Vec3f local);
// The rider tilted backward about its own x axis, keeping the left hip where
// it is, when the shoulders come within 1.25 ft of the grips; 1 when tilted.
int rider_lean_back(const Bike* bike, RiderPlacement* r);

// The middle joint (elbow, knee) of a limb from root with lengths a and b
// reaching for target, bent toward pole. A target beyond 0.95 (a + b) is not
// reached; one nearer than |a - b| gives a fully bent limb; a pole on the
// limb's line bends it to some perpendicular.
Vec3f ik_two_bone_solve(Vec3f root, float a, Vec3f target, float b, Vec3f pole);

// Bones 0-3 (arms to the grips) and 4-7 (legs to the feet of rider_pose_body).
void rider_pose_arms(const Bike* bike, const RiderPlacement& r, RiderBonePose* pose);
void rider_pose_legs(const Bike* bike, const RiderPlacement& r, RiderBonePose* pose);
// Bone 8, from the hip centre toward the shoulder centre.
void rider_pose_torso(const Bike* bike, const RiderPlacement& r, RiderBonePose* pose);
// All nine bones.
void rider_pose_bones(const Bike* bike, const RiderPlacement& r, RiderBonePose* pose);
// The helmet's point and rotation (row-major, its columns the helmet's axes):
// it looks where the bike is going, its face tipped toward the ground ahead.
void rider_pose_head(const Bike* bike, const RiderPlacement& r, Vec3f* point, float rotation[9]);
