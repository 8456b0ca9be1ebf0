#pragma once
// Failure reporting of the toolkit: the last-error text, the modal message box
// and the fatal-error pattern (close sound and window, show "Error", exit 1).
#include "platform/vorn_log.h"

// Logs "Error: %s\n" and keeps a copy of the text as the last error.
void vorn_set_error(const char* text);
// The last error text; "Unknown" before the first error.
const char* vorn_last_error();

// Formats the text (cut to 1023 characters) and shows it in a modal box with an OK button.
int vorn_fatal_box(const char* caption, const char* fmt, ...) VORN_PRINTF(2, 3);

// Something the fatal-error pattern must close first (the sound driver, the window).
// Hooks run newest first; removing a hook that is not installed does nothing.
void vorn_fatal_cleanup_add(void (*cleanup)());
void vorn_fatal_cleanup_remove(void (*cleanup)());

// The fatal-error pattern: runs the cleanups, shows "Error" with the text, exits with code 1.
[[noreturn]] void vorn_fatal(const char* fmt, ...) VORN_PRINTF(1, 2);
