#include "ai/robot.h"

void ai_set_personality(Bike* bike, const char* name) {
    (void)bike;
    (void)name;
}

void ai_control_tick(Bike* bike) { (void)bike; }
