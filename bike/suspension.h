#pragma once
// The springs of a bike, applied once per tick by the force step: the rider
// held on the seat, the fork (air and coil) and the shock on the swingarm.
struct Bike;

// Two one-sided soft contacts between rider and frame, fore-aft and vertical,
// toward the seat point the inputs ask for; and the rider joint's slide damping.
void bike_rider_springs(Bike* bike);
// Air spring, coil and damping of the fork as the slider joint's motor.
void bike_fork_force(Bike* bike);
// The shock's spring and damping through its linkage, as the swingarm hinge's motor.
void bike_shock_force(Bike* bike);
