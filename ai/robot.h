#pragma once
// Robot riders: the auto pilot that drives a bike along the stored lines.
// Robots stand still yet: a robot's bike keeps the controls it has.
#include "bike/bike.h"

// Gives a robot its riding personality by name ("vexa", "tolo", "quen", "tester").
void ai_set_personality(Bike* bike, const char* name);
// One tick of the auto pilot's decisions for a robot's bike, before its force step.
void ai_control_tick(Bike* bike);
