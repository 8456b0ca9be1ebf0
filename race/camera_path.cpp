#include "race/camera_path.h"

DynArray g_camera_path = {};
FreeCameraAim g_free_camera = {};
