#pragma once
// The track's light and fog as OpenGL state, for the views that draw the
// world (the scene, the editor's view). GL context current.

// Light 0 as the sun: a directional light towards the sun vector (given in the
// current modelview, so set it with the world's frame loaded), the ambient
// and sun colours; the light model's ambient is the global ambient, with a
// local viewer.
void lighting_gl_sun();
// Exponential fog of the track's density and colour, switched on when the
// density is above 0. The shader programs fog by the density whether or not
// fog is on, so it is set (0 without fog) in either case.
void lighting_gl_fog();
