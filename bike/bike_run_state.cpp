#include "bike/bike_run_state.h"

#include "bike/bike_ground.h"
#include "bike/roost.h"

void bike_reset_run_state() {
    bike_ground_use(nullptr);
    roost_pool_reset();
}
