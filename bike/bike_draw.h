#pragma once
// Drawing one bike with its rider in the 3-D view, called by the scene
// renderer once per bike and frame with the eye position, one of three view
// kinds and the alpha of the call (1 unless the bike is faded: a ghost, or a
// remote rider being hidden). The GL context must be current; the scene has
// set the view's modelview, light 0 and depth testing.
#include "bike/bike.h"

enum BikeViewKind {
    kBikeViewNormal = 0,
    kBikeViewRiderHidden = 1,  // the first-person rider, "hide_rider" on
    kBikeViewFirstPerson = 2,  // the first-person rider's own body
};

// The six part models at their bodies, the skinned rider posed from the
// bodies, the helmet, the number plates, then an additive pass of the
// reflective parts; at debug level 2 the bike's followed line as signs.
// The physics bodies are only read.
void bike_draw(Bike* bike, int view_kind, const float eye[3], float alpha);

// Pushes the GL matrix and applies the body's placement; position and
// rotation (row-major) come back in single precision for the model drawing.
void bike_push_body_transform(dBodyID body, float position[3], float rotation[9]);
// Binds a texture set (either map may be 0) and, with the shader programs in
// use, chooses the lit program that draws what the set has.
void bike_bind_textures(uint32_t base, uint32_t normal_map, uint32_t specular_map);
// Binds the normal map of a group's reflections and chooses the reflection program.
void bike_bind_extra_texture(uint32_t normal_map);
// One debug sign of a line point: a black 3 x 3 ft square at the point and two
// coloured 2 x 2 ft squares offset above and below it, inside GL_QUADS.
void bike_draw_line_point(const float point[3], const float colour[3], float offset);
