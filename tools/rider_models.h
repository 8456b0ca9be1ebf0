#pragma once
// The rider's models: the body in riding gear (skinned by the nine bones of
// the rider skeleton, standing in the skeleton's T pose), the body for the
// first-person view (without the chest and shoulders around the eye), the
// number on the back (skinned to the torso) and the helmet with goggles.
#include "tools/data_set.h"
#include "tools/zm_writer.h"

ZmModel rider_body_model(int level, bool first_person);
ZmModel rider_plate_model(int level);
// The helmet in its own coordinates: origin at the head point, x right, y up,
// z backward (the face looks toward -z).
ZmModel helmet_model(int level);

void rider_models_write(DataSet* set);
