#pragma once
// The toolkit clock, sleep and the system services beneath them.
// Everything that waits or reads the time goes through VornSystem, so a test
// can run the whole program on a virtual clock.
#include <cstdint>

struct VornSystem {
    int64_t (*now_ms)();                 // monotonic milliseconds, never wraps
    void (*sleep_ms)(int64_t ms);        // one system sleep
    void (*yield)();                     // give up the processor once
    int (*message_box)(const char* caption, const char* text);  // modal, OK button
};

// The real system: CLOCK_MONOTONIC, nanosleep, sched_yield, standard error.
const VornSystem* vorn_system_default();
const VornSystem* vorn_system();
// Installs another system (a test's virtual clock, the SDL message box); NULL restores the default.
void vorn_system_set(const VornSystem* sys);

// Reads the clock split into seconds and microseconds; always 1.
int vorn_time_now(int32_t* seconds, int32_t* microseconds);
int64_t vorn_time_ms();
// Returns no earlier than the given duration after the call.
void vorn_sleep(int32_t seconds, int32_t microseconds);
// As vorn_sleep, but returns early, within a tenth of a second, once a quit
// signal is pending (vorn_signals.h); 1 when it did.
int vorn_sleep_unless_quit(int32_t seconds, int32_t microseconds);
