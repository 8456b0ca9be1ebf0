#pragma once
// The default data's points series: "Rabbit Hill Cup", a few events on the
// default track against a field of robot riders from the roster.
#include "tools/data_set.h"

#include <string>

// The ".series" text of the default series.
std::string series_default_text();
// Adds "rabbithill_cup.series" to the archive.
void series_default_write(DataSet* set);
