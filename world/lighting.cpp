/*
 * Keeps the track's lighting values and the two steps around reading them: lighting_defaults
 * supplies a full set to start from, and lighting_finish brings whatever was written over it back
 * into range.
 */
#include "world/lighting.h"

#include <cmath>

Lighting g_lighting = lighting_defaults();
DynArray g_flares;

namespace {

void normalise3(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0 && std::isfinite(len)) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    } else {
        // A zero, infinite or NaN length falls back to the diagonal, about 0.577 on each axis, so
        // the result still has unit length.
        v[0] = v[1] = v[2] = float(1.0 / std::sqrt(3.0));
    }
}

}  // namespace

Lighting lighting_defaults() {
    Lighting l{};
    for (int i = 0; i < 3; i++) {
        l.sun_vector[i] = 1.0f;
        l.sun_colour[i] = 1.0f;
        l.ambient[i] = 0.5f;
        l.global_ambient[i] = 0.2f;
    }
    normalise3(l.sun_vector);
    l.near_plane = 0.25f;
    l.far_plane = 5000.0f;
    l.dynamic_lighting = 0;
    return l;
}

void lighting_finish(Lighting* l) {
    // Written as a negated test so that NaN also ends up at the minimum.
    if (!(l->near_plane >= 0x1p-10f)) l->near_plane = 0x1p-10f;
    if (l->near_plane > 0.875f) l->near_plane = 0.875f;
    if (!(l->far_plane >= l->near_plane))
        l->far_plane = l->near_plane;
    else if (l->far_plane > 1048576.0f)
        l->far_plane = 1048576.0f;
    normalise3(l->sun_vector);
}
