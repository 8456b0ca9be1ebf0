#pragma once
// The rider's setup of a bike: the defaults that bike creation writes before
// any setting is pushed.
struct Bike;

// Stock gearing, the middles of the suspension ranges, half-strength rider
// springs, the stock assists and assist flags 0x0D.
void bike_setup_defaults(Bike* bike);
