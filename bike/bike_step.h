#pragma once
// The force step: once per tick after the world step, every force of a bike
// that is not a ground or object contact. What it adds, the motor targets it
// sets and the joints it creates act in the next world step.
#include "bike/bike.h"
#include "bike/phys_helpers.h"

// simulate 0 (a bike driven by replayed or remote frames) only runs the
// mishap test and clears the bodies' forces.
void bike_step(Bike* bike, int simulate);

// Adds, to the frame, the opposite of what the bike's own joints did to the
// bike in the last world step, from the second tick on and while riding.
void bike_balance_joint_forces(Bike* bike);
