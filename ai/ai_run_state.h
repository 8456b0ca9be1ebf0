#pragma once
// The auto pilot's run state back to how a fresh run starts: no memory file
// current, learning off. Called with the other layers' resets at start-up.
void ai_reset_run_state();
