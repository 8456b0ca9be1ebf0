#include "world/sky_box.h"

const SkyFace kSkyFaces[5] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // north: west to east
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // east: north to south
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // south: east to west
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // west: south to north
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},  // up, seen from below with north at the top: east to west
};

void sky_face_direction(int face, float s, float t, float out[3]) {
    const SkyFace& f = kSkyFaces[face];
    const float u = (s - kSkyTexLo) / (kSkyTexHi - kSkyTexLo) * 2 - 1;
    const float v = 1 - (t - kSkyTexLo) / (kSkyTexHi - kSkyTexLo) * 2;
    for (int i = 0; i < 3; i++) out[i] = f.centre[i] + u * f.right[i] + v * f.up[i];
}
