#pragma once
// SIGINT and SIGTERM ask the program to quit as a window close does: the handler
// only sets a flag, and the next vorn_pump_messages queues one close event.
// SIGPIPE is ignored meanwhile (a write to a closed pipe fails instead).

// Installs the handlers (window open does it too); repeated calls do nothing.
void vorn_quit_signals_install();
// Restores the handlers found at install.
void vorn_quit_signals_restore();
// 1 once per received burst of signals; clears the flag.
int vorn_quit_signal_take();
