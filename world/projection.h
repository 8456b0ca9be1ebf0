#pragma once
// Viewport and perspective projection of every 3-D frame, with the field of view
// given for a 4:3 screen; publishes the frustum's half extents at unit distance.

// Half extents (hx, hy) at distance 1 for a window and field of view in degrees.
void scene_frustum_extents(float width, float height, float fov_degrees, float* hx, float* hy);
// Sets the viewport and the projection (near and far planes from the lighting)
// and stores the half extents in the race state.
void scene_set_projection(float width, float height, float fov_degrees);
