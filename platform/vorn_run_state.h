#pragma once
// The toolkit's part of a fresh run of the program in this process: the log
// opens anew at its next line, and the options are read from the environment
// and logged again at the first window open. Process-wide state stays:
// interned names, the installed system and message box, a pending quit signal
// (a request made before the run began is still the run's).
void vorn_reset_run_state();
