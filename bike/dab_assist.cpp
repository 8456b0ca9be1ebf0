#include "bike/dab_assist.h"

void bike_dab_assist(Bike*) {}
