#pragma once
// The dab and pivot assist: a foot put down at low speed. Comes with the dab
// handling; the force step calls it already.
struct Bike;

void bike_dab_assist(Bike* bike);
