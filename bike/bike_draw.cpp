#include "bike/bike_draw.h"

void bike_draw(Bike* bike, int view_kind, const float eye[3], float alpha) {
    (void)bike;
    (void)view_kind;
    (void)eye;
    (void)alpha;
}
