#pragma once
// Drawing the track's statues for the frame, seen from the eye (feet).

// Draws nothing yet: the statue drawing (lit pass, then reflections) fills
// this in.
void statue_draw_all(const float eye[3]);
