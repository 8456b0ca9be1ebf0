#pragma once
// Drawing the terrain for one eye. A frame does, in this order:
//   terrain_set_view(t, eye, forward);  // where the eye is and where it looks
//   terrain_update_pages(t);            // at most one ground page rebuilt
//   ... projection, modelview with the eye's translation, light ...
//   terrain_draw(t);                    // the level-of-detail mesh, textured
// and the main loop runs terrain_update_step once per frame (terrain_pages.h).
#include "world/terrain.h"

// Stores the eye position (feet) and its forward axis (any length; zero
// culls nothing) for the next page update and draw.
void terrain_set_view(TerrainRecord* t, const float eye[3], const float forward[3]);
// Draws the terrain in the current GL state's frame: texturing replaces the
// colour, blending is off; leaves texturing, arrays and shaders off.
void terrain_draw(TerrainRecord* t);
