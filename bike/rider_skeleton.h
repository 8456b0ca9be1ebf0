#pragma once
// The rider's skeleton: nine bones, each turning the part of the rider model
// around it about a rest pivot given in the rider model's own coordinates
// (feet; x to the rider's right, y up, z backward: the model stands in a
// T pose, arms out along x, facing -z). One table serves every bike. A pose
// places bone i's vertices v at R_i (v - pivot_i) + P_i.
#include "bike/bike_table.h"

enum RiderBone {
    kBoneLeftForearm,
    kBoneRightForearm,
    kBoneLeftUpperArm,
    kBoneRightUpperArm,
    kBoneLeftShin,
    kBoneRightShin,
    kBoneLeftThigh,
    kBoneRightThigh,
    kBoneTorso,
    kRiderBones
};

struct RiderPoseTable {
    Vec3f pivot[kRiderBones];  // elbows, shoulders, knees, hips, hip centre
};

extern const RiderPoseTable g_rider_rest_pose;
