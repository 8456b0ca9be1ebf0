/*
 * Detaches the ground and the sound driver and empties the roost pool.
 */
#include "bike/bike_run_state.h"

#include "bike/bike_ground.h"
#include "bike/engine_sound.h"
#include "bike/roost.h"

void bike_reset_run_state() {
    bike_ground_use(nullptr);
    engsnd_set_sound(nullptr);
    roost_pool_reset();
}
