#pragma once
// The sky box's geometry, shared by the scene that draws it and the data
// builder that paints the track's sky faces: the unit cube's faces north
// (z = -1), east (x = +1), south (z = +1), west (x = -1) and up (y = +1) in
// the order of the race state's sky textures, each seen from inside with its
// picture's first row at its top edge (up: the north edge) and its first
// column on the left as seen from inside.

// Texture coordinates run from kSkyTexLo at one edge of a face to kSkyTexHi
// at the other, so that no texel of the neighbouring edge is sampled.
constexpr float kSkyTexLo = 1.0f / 128, kSkyTexHi = 127.0f / 128;

struct SkyFace {
    float centre[3];
    float right[3];  // towards the picture's last column
    float up[3];     // towards the picture's first row
};
extern const SkyFace kSkyFaces[5];

// The direction (not unit) that texture coordinate (s, t) of a face shows.
void sky_face_direction(int face, float s, float t, float out[3]);
