#pragma once
// ViewState: where the frame being drawn is seen from. The scene renderer
// writes the eye and the rotation; the view in use writes the listener
// velocity. Model level-of-detail selection and the engine sound read it.

struct ViewState {
    float eye[3];                // feet, world coordinates
    // Row-major 3 x 3; its columns are the camera's x, y and z axes in world
    // coordinates, the camera looking along minus z.
    float rotation[9];
    float listener_velocity[3];  // ft/s: the rider body, the viewed bike, or 0
    int published;               // 1 when the frame last drawn published its view
};

extern ViewState g_view_state;

// Back to no view (identity rotation at the origin, nothing published).
void view_state_reset();
