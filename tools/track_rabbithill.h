#pragma once
#include "tools/data_set.h"

// The default track "rabbithill": its folder with "desc" and "terrain.hf".
void track_rabbithill_write(DataSet* set);
