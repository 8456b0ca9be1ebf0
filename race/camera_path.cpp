/*
 * Defines the shared keyframe array, zero-initialised before the program's entry runs.
 */
#include "race/camera_path.h"

DynArray g_camera_path = {};
