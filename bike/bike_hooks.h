#pragma once
// What the bikes need from race control above them. Race control sets the
// entries at start-up; unset, no rider counts as finished by the race.
#include "engine/hook.h"

struct Bike;

struct BikeRaceHooks {
    // The race's finished test of one rider: 1 when it has finished (its
    // finished flag is then set), else 0.
    Hook<int(Bike*)> check_finished;
};

extern BikeRaceHooks g_bike_race_hooks;
