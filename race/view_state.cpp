/*
 * Holds the one shared view; its reset repeats the starting values.
 */
#include "race/view_state.h"

ViewState g_view_state = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 0};

void view_state_reset() { g_view_state = ViewState{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 0}; }
