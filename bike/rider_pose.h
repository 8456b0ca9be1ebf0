#pragma once
// Where the rider's feet go, without any drawing: on the foot pegs while
// riding, planted on the ground while dabbing, and blended toward the free
// crash feet while crashed. The crash start takes its feet from here, and the
// rider drawing poses the legs to these points.
#include "bike/bike.h"

// The two foot points in the world (left, right). The weights (either may be
// NULL) say how far each foot is put on the ground: 0 when not dabbing, 1
// while crashed.
void rider_pose_body(const Bike* bike, Vec3f* left_foot, Vec3f* right_foot, float* left_weight, float* right_weight);

// A point of a body in the world, and a direction of the body in the world.
Vec3f body_point_world(dBodyID body, Vec3f local);
Vec3f body_vector_world(dBodyID body, Vec3f local);
