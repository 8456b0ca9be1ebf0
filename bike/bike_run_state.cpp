#include "bike/bike_run_state.h"

#include "bike/bike_ground.h"

void bike_reset_run_state() { bike_ground_use(nullptr); }
