#pragma once
// Exact early rejects for the contact walks: cheap tests that tell when the
// full kernel can only find no contact, so the walks may skip it. Each holds
// for any triangle of a height field (faces up), with a margin well beyond the
// rounding of the kernels.
#include "bike/contact_kernels.h"

// True when the wheel (centre c, axle a, ring and tube radius) cannot touch the
// triangle: the triangle lies wholly below the wheel's lowest point, or the
// wheel's centre is above its plane and the triangle lies wholly beside the
// slab the wheel fills along its axle or out of its reach.
bool geom_torus_triangle_apart(Vec3f c, Vec3f a, float ring_r, float tube_r, const GeomTriangle& tri);

// The same test for many triangles of one wheel: what it needs of the wheel, made once.
struct WheelReject {
    Vec3f c, ah;      // centre and unit axle
    float ring_r, tube_r;
    float lowest;     // height of the wheel's lowest point
    bool usable;      // an axle with a direction
};
WheelReject geom_wheel_reject(Vec3f c, Vec3f a, float ring_r, float tube_r);
bool geom_wheel_triangle_apart(const WheelReject& w, const GeomTriangle& tri);
// The same where the walk keeps only a depth above floor (ft): true also when
// the wheel cannot reach deeper than floor into the triangle. The tests below
// and beside the wheel shrink by the floor (taken within 0 and the tube
// radius; a floor below 0 counts as 0): a triangle farther than the tube
// radius less the floor from the ring and the disc inside it gives no depth
// above the floor.
bool geom_wheel_triangle_apart_above(const WheelReject& w, const GeomTriangle& tri, float floor);
