#include "bike/roost.h"

void roost_pool_reset() {}

void roost_emit(Bike* bike, int fresh) {
    (void)bike;
    (void)fresh;
}

void roost_update() {}

void rut_apply(Bike* bike) { (void)bike; }
