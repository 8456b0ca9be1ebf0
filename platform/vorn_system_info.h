#pragma once
// What the system tells about itself, and the one process the game starts.
#include <cstdint>

// Physical memory in bytes; 0 when the system does not say.
uint64_t vorn_physical_memory();

// Asks the system to keep a working set of min..max bytes for this process.
// Linux keeps no such range per process, so this always fails with a reason.
int vorn_set_working_set(uint64_t min_bytes, uint64_t max_bytes, const char** why);

// Starts program (looked up in PATH) with exactly one argument and no shell.
// With wait set, waits for it and returns 1 only when it exited with code 0;
// otherwise returns 1 once it has started.
int vorn_spawn(const char* program, const char* arg, int wait);
