#pragma once
// The billboards of the scene: depth keys along the view axis, the stable
// byte-wise radix sort that orders them farthest first, the grouping of
// equal textures, and their drawing as camera-facing quads.
#include <cstdint>

struct Billboard;

// Sort entry: the billboard's depth key and its index in the billboard array.
struct BillboardRef {
    uint32_t key;
    int32_t index;
};

// floor((axis . p + extra) x 1024 + 2^24), held to the u32 range (NaN: the
// largest key, behind every eye).
uint32_t scene_depth_key(const float axis[3], const float p[3], float extra);

// Sorts a[0..n) ascending by key, keeping the order of equal keys, in four
// byte passes (least significant first) through tmp (room for n).
void scene_radix_sort(BillboardRef* a, BillboardRef* tmp, int32_t n);

// The camera-right vector of a view rotation m: its third column turned about
// the vertical, (m[8], 0, -m[2]), made unit. False (and r zero) when the view
// looks straight up or down.
bool scene_camera_right(const float m[9], float r[3]);

// Whether two billboards cover each other as seen from the eye: each one's
// ends are its position -+ r x aspect x height / 2 relative to the eye in x
// and z.
bool scene_billboards_overlap(const Billboard& a, const Billboard& b, const float r[3], const float eye[3]);

// Texture grouping over the sorted list with a window of k entries: for each
// entry W the first entry with W's texture among W + 1 .. W + k - 1 (held to
// the list) moves up to W + 1 when it lies at W + 2 or later and overlaps none
// of the entries it passes. k of 1 or less changes nothing.
void scene_group_textures(BillboardRef* list, int32_t n, int32_t k, const Billboard* billboards, const float r[3],
                          const float eye[3]);

// The frame's billboards in drawing order: every billboard's key written, the
// ones that take part (a texture, a tint alpha, in front of the eye) sorted
// farthest first and grouped by texture (window from
// "billboard_optimize_lookahead"). The count, with the list in *order (valid
// until the next call); 0 when none is drawn (also when the view looks
// straight up or down). m is the view rotation, eye the eye position.
int32_t scene_billboard_order(const float eye[3], const float m[9], const BillboardRef** order);
// The billboards of the frame as quads, counted in the scene's statistics.
void scene_draw_billboards(const float eye[3], const float m[9]);
