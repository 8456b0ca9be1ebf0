#include "race/open_home.h"

void app_open_home() {
    // Waits for the engine's path_open_home_folder(); until then the option
    // only ends the program.
}
