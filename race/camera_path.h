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

// The free camera's aim as the console sets it and the free view flies it:
// position in feet, yaw and pitch in radians, their turn rates in radians a
// second; keycam 1 makes the free camera follow the keyframe path.
struct FreeCameraAim {
    float position[3];
    float yaw, pitch;
    float yaw_rate, pitch_rate;
    int keycam;
};
extern FreeCameraAim g_free_camera;
