#pragma once
// The engine, clutch, gearbox and brakes. The engine is no body of its own: a
// spinning inertia on the crank side of a clutch spring to the rear wheel,
// its angle and speed kept in the bike record (the angle in rear-wheel terms).
#include "bike/bike.h"

constexpr float kRadPerSecToRpm = 9.549296f;

float bike_engine_rpm(const Bike* bike);
// Engine torque of this tick from the two curves and the throttle, lbf*ft.
float bike_engine_torque(const Bike* bike);
// Sequential shifting from a -1/0/+1 input: one gear per change of the input.
void bike_shift(Bike* bike, int d);
void bike_set_gear(Bike* bike, int n);
// The gear a bike gets for a wanted gear: 0..5, down to the highest gear it has.
int bike_gear_choice(const Bike* bike, int wanted);
// Overall ratio from crank to rear wheel in the current gear.
float bike_overall_ratio(const Bike* bike);
// Clutch engagement for a clutch torque: the lever's, opened by the automatic
// clutch below its rpm, except under engine braking (negative torque).
float bike_clutch_engagement(const Bike* bike, float clutch_torque);
// Once per tick from the force step: automatic shifting, clutch, engine, brakes.
void bike_drivetrain_step(Bike* bike);
