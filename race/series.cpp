#include "race/series.h"

void series_record_event() {}
