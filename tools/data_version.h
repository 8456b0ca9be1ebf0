#pragma once
#include "tools/data_set.h"

// "skarvo_data.txt": what this data set is and which builder format wrote it.
void data_version_write(DataSet* set);
