#pragma once
// Crashes: the rider thrown off the bike. Starting a crash is shared by the
// collision step and the crash tests; the crash run itself (tethers, the
// re-mount, the free feet) comes with the crash handling and does nothing yet.
#include "bike/bike.h"

constexpr int32_t kCrashTicks = 512;  // 4 s from the throw to the re-mount

// Detaches the rider, frees both feet where the riding pose has them, and starts the crash timer.
void bike_crash_start(Bike* bike);
// The first two of those: the rider detached, the feet freed where the riding
// pose has them, moving with the rider body there. The crash timer is the caller's.
void bike_crash_release(Bike* bike);
// Where the riding pose puts the feet (world): on the foot pegs.
void bike_rider_foot_points(const Bike* bike, Vec3f feet[2]);

// Entry points of the crash handling, called by the force step.
void bike_crash_test_velocity(Bike* bike);
void bike_crash_step(Bike* bike);
void rider_feet_step(Bike* bike);
