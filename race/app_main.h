#pragma once
// The program's entry after the runtime's own start-up: start-up, the main
// loop and shutdown. Returns the exit code: 0 after an orderly shutdown and
// after "--open-home", 1 for a command-line error, missing game data, no
// track or a window that cannot be opened.
struct VornWindow;

int app_main(int argc, char** argv);

// The program's one window, open from start-up to shutdown.
extern VornWindow* g_app_window;
