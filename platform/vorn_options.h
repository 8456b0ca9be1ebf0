#pragma once
// Toolkit settings from VORN_OPTIONS: items "[name:value]" written one after another.

// 1 for "yes]"/"on]", 0 for "no]"/"off]", else the default (logging an unrecognised value).
int vorn_option_bool(const char* name, int default_value);
// The decimal value right after "[name:", else the default.
int vorn_option_int(const char* name, int default_value);
// Forgets the options text so the next lookup reads the environment again
// (tests, and a fresh run of the program: vorn_reset_run_state).
void vorn_options_reset_for_tests();
