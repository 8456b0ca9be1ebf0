#pragma once
// Race control's part of a fresh run of the program: the command-line values,
// the menu and view state, the online client, the discovered tracks and
// demos, the standings and line-up, the frame statistics and the bindings all
// back to how a run begins. The hooks installed by the layers above stay.
void race_control_reset_run_state();
