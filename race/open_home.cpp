/*
 * Hands the whole job to path_open_home_folder and reports no result.
 */
#include "race/open_home.h"

#include "engine/path.h"

void app_open_home() { path_open_home_folder(); }
