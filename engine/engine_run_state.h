#pragma once
// The engine's part of a fresh run: the race record and the run-time
// parameters at their defaults, no message lines, no GL capabilities, no font
// sheets, no menu keys, the widget kit drawing with GL, and the data folders
// and file index read again by the next start-up. The game-data digest and the
// allocator stay as installed.
void engine_reset_run_state();
