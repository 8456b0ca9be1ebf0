#pragma once
// Where a world point falls in a window of w x h pixels (GL rows: 0 at the
// bottom) for a view from eye with rotation m (as the scene's) and the
// frustum the scene last set; false behind the eye.
#include "engine/race_state.h"

inline bool view_project(const float eye[3], const float m[9], const float p[3], int w, int h, float* x, float* y) {
    float v[3];
    for (int i = 0; i < 3; i++) v[i] = (p[0] - eye[0]) * m[i] + (p[1] - eye[1]) * m[3 + i] + (p[2] - eye[2]) * m[6 + i];
    if (v[2] >= 0) return false;
    *x = (v[0] / -v[2] + g_race.frustum_hx) / (2 * g_race.frustum_hx) * float(w);
    *y = (v[1] / -v[2] + g_race.frustum_hy) / (2 * g_race.frustum_hy) * float(h);
    return true;
}
