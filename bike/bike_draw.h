#pragma once
// Drawing one bike with its rider in the 3-D view, called by the scene
// renderer once per bike and frame with the eye position, one of three view
// kinds and the alpha of the call (1 unless the bike is faded: a ghost, or a
// remote rider being hidden).
#include "bike/bike.h"

enum BikeViewKind {
    kBikeViewNormal = 0,
    kBikeViewRiderHidden = 1,  // the first-person rider, "hide_rider" on
    kBikeViewFirstPerson = 2,  // the first-person rider's own body
};

// Draws nothing yet: the bike and rider models are posed and drawn by the
// bike drawing, which fills this in.
void bike_draw(Bike* bike, int view_kind, const float eye[3], float alpha);
