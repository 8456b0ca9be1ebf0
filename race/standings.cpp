#include "race/standings.h"

StandingsEntry g_standings[kRiderSlots];
int g_standings_count = 0;
