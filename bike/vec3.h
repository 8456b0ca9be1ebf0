#pragma once
#include <cmath>

// Three single-precision floats: positions, directions and normals of the
// contact code and the bike model rows.

struct Vec3f {
    float x, y, z;
};

constexpr Vec3f operator+(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3f operator-(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3f operator-(Vec3f a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3f operator*(Vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3f operator*(float s, Vec3f a) { return {a.x * s, a.y * s, a.z * s}; }
constexpr float vec_dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3f vec_cross(Vec3f a, Vec3f b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float vec_length2(Vec3f a) { return vec_dot(a, a); }
// Inline: the contact kernels call these in their inner loops.
inline float vec_length(Vec3f a) { return std::sqrt(vec_length2(a)); }
// a / |a|, or the fallback when a has no usable length.
inline Vec3f vec_normalize_or(Vec3f a, Vec3f fallback) {
    float l2 = vec_length2(a);
    // Below this the direction is noise; above FLT_MAX it is not a number.
    if (!(l2 > 1e-30f) || !std::isfinite(l2)) return fallback;
    return a * (1.0f / std::sqrt(l2));
}
