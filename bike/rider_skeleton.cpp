#include "bike/rider_skeleton.h"

const RiderPoseTable g_rider_rest_pose = {{
    {-1.456f, 0.875f, 0.01f},  // left elbow
    {1.456f, 0.875f, 0.01f},
    {-0.556f, 0.875f, 0.01f},  // left shoulder
    {0.556f, 0.875f, 0.01f},
    {-0.269f, -2.208f, 0.01f},  // left knee
    {0.269f, -2.208f, 0.01f},
    {-0.269f, -0.88f, 0.01f},  // left hip
    {0.269f, -0.88f, 0.01f},
    {0.0f, -0.88f, 0.01f},  // hip centre
}};
