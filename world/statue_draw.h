#pragma once
// Drawing the track's statues for the frame, seen from the eye (feet): a lit
// pass, then an additive pass of the models' reflective parts. Statues that
// turn to the eye (a facing distance) keep the orientation they were last
// turned to. The GL context must be current; the scene has set the view's
// modelview and light 0.
#include <cstdint>

struct Statue;

// Draws every statue; returns the texture binds it made (for the overlay).
int32_t statue_draw_all(const float eye[3]);
// One statue in pass 0 (lit) or 1 (reflection); its textures already bound.
void statue_draw_one(Statue* statue, const float eye[3], int pass);

// GL-free parts of the drawing. A statue is culled when model_detail
// (0..100) is 10 or less and it lies farther than 20 detail^2 feet from the eye.
bool statue_culled(const Statue& s, const float eye[3], int model_detail);
// Turns a facing statue to the eye about the vertical once the eye is beyond
// its facing distance (with the level-of-detail bias and scale); 1 when turned.
int statue_face_eye(Statue* s, const float eye[3], float lod_bias, float lod_scale);
