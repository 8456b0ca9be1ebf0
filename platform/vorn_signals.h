#pragma once
// SIGINT and SIGTERM ask the program to quit as a window close does: the handler
// only sets a flag, and the next vorn_pump_messages queues one close event.
// SIGPIPE is ignored meanwhile (a write to a closed pipe fails instead).

// Installs the handlers. Installs nest: the program installs them first thing
// at start-up, the window again while it is open; only the restore that
// matches the first install puts back the handlers found then.
void vorn_quit_signals_install();
void vorn_quit_signals_restore();
// 1 once per received burst of signals; clears the flag.
int vorn_quit_signal_take();
// 1 while a received signal has not been taken.
int vorn_quit_signal_pending();
