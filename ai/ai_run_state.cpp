/*
 * Resets the run state by delegating to the riding-line memory.
 */
#include "ai/ai_run_state.h"

#include "ai/line_memory.h"

void ai_reset_run_state() { ai_lines_reset_run_state(); }
