#pragma once
// Roost and ruts: the dirt that spinning or skidding tyres throw, from a pool
// of 2000 particles each shown by one particle sprite of the track, and the
// ruts that tyres dig with "--erode". Race control links the pool at every
// race reset, sprays roost for every bike before the world step, advances the
// particles once a tick, and has every simulated bike cut its ruts.
//
// No dirt flies and no rut is dug yet: each of these does nothing.
#include "bike/bike.h"

// Every particle back in the free list, the live list empty, every particle sprite hidden.
void roost_pool_reset();
// Dirt from both wheels of a bike; fresh = this tick's collision step computed
// its wheel contacts (0 for a replayed or remote bike).
void roost_emit(Bike* bike, int fresh);
// One tick of every live particle.
void roost_update();
// Records the wheels' pushes in the bike's rut ring and digs the oldest marks
// the bike has left behind (only while the erode strength is above 0).
void rut_apply(Bike* bike);
