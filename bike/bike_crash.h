#pragma once
// Crashes: the rider thrown off the bike. The rider body flies free, held
// loosely to the bars by two hand tethers, while the two feet become free
// points that fall, drag on the ground and stay within a leg's reach of the
// hips. Once the rider has come to rest the crash timer counts down, pulls the
// rider back into the seat and re-attaches the rider joint at 0.
//
// Crash timer (ticks): 0 riding; 512 at the crash, held there while the rider
// moves at 2 ft/s or faster; then one down per tick (held again whenever the
// rider speeds up); below 512 the re-mount pull; from 319 down the foot on the
// high side is guided to its peg; at 0 the rider rides again.
#include "bike/bike.h"

constexpr int32_t kCrashTicks = 512;   // the timer at the crash
constexpr int32_t kFootToPeg = 319;    // the foot goes to its peg from here down

// Detaches the rider, frees both feet where the riding pose has them, and starts the crash timer.
void bike_crash_start(Bike* bike);
// The first two of those: the rider detached, the feet freed where the riding
// pose has them, moving with the rider body there. The crash timer is the caller's.
void bike_crash_release(Bike* bike);
// Where the riding pose puts the feet (world), dabbing included.
void bike_rider_foot_points(const Bike* bike, Vec3f feet[2]);

// The crash tests of the force step, while riding and unless the collision
// timer is negative: the rider moving more than 31 ft/s against the frame at
// its seat, or its velocity changing by more than about 43 g over four ticks
// (free fall reads 0).
void bike_crash_test_velocity(Bike* bike);
// The crash run of the force step, while the timer is above 0: the tethers and
// the rider's shape contacts while the rider slides, the countdown, the
// re-mount pull and, at 0, the rider back on its seat.
void bike_crash_step(Bike* bike);
// The re-mount pull (timer below 512): three tethers shrinking from 5 ft to
// nothing at 128 between the rider and its seat, and from 319 on the foot on
// the high side guided to its peg at up to 4 ft/s.
void bike_crash_remount(Bike* bike);

// The dab value sinks by 4 a second; while crashed, both feet fall, stop on
// the ground 0.25 ft up, lose 1/16 of their speed a tick, and keep within a
// leg's reach of their hip and at least 1 ft below the hips.
void rider_feet_step(Bike* bike);
// The foot within length of hip: put back onto that sphere, its velocity along
// the radius taken from the body there.
void rider_foot_limit_reach(dBodyID body, float length, Vec3f hip, Vec3f* position, Vec3f* velocity);
// The foot on the positive side of the plane through point with normal axis:
// put onto it, its velocity along the axis taken from the body there.
void rider_foot_limit_plane(dBodyID body, Vec3f axis, Vec3f point, Vec3f* position, Vec3f* velocity);
