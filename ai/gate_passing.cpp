/*
 * Leaves the bike unchanged; this step has no effect.
 */
#include "ai/gate_passing.h"

void ai_gates_and_lines_step(Bike* bike) { (void)bike; }
