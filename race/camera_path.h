#pragma once
// The free camera's keyframe path, sorted by tick; the console edits it.
#include "platform/vorn_array.h"

#include <cstdint>

struct CameraKeyframe {
    float position[3];
    float rotation[4];  // quaternion x, y, z, w
    float fov;          // degrees
    int32_t tick;
};

extern DynArray g_camera_path;
