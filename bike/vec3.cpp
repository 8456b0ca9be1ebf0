#include "bike/vec3.h"

#include <cmath>

float vec_length(Vec3f a) { return std::sqrt(vec_length2(a)); }

Vec3f vec_normalize_or(Vec3f a, Vec3f fallback) {
    float l2 = vec_length2(a);
    // Below this the direction is noise; above FLT_MAX it is not a number.
    if (!(l2 > 1e-30f) || !std::isfinite(l2)) return fallback;
    return a * (1.0f / std::sqrt(l2));
}
