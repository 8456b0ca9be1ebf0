#pragma once
// The bikes' models, built from each bike row's rest geometry: frame (with
// engine, tank, seat, plastics and exhaust), upper fork (clamps, fork legs,
// handlebar, front fender), lower fork (sliders, guards, axle, caliper),
// swingarm (with chain), the number plates, and the two wheels that every
// bike shares. Each model sits in its physics body's coordinates.
#include "bike/bike_table.h"
#include "tools/data_set.h"
#include "tools/zm_writer.h"

enum BikePartModel {
    kPartFrame,
    kPartForkUpper,
    kPartForkLower,
    kPartSwingarm,
    kPartSidePlates,
    kPartFrontPlate,
    kBikePartModels
};

// One of a row's bike models at a level of detail (0 = full).
ZmModel bike_part_model(const BikeInfo& row, BikePartModel part, int level);
// The front (front = 1) or rear wheel of a row.
ZmModel wheel_model(const BikeInfo& row, bool front, int level);

// Every model that the bike rows name, each once with its levels of detail.
void bike_models_write(DataSet* set);
