#pragma once
// The toolkit log: one time-stamped printf-style message per call.
// The first message decides the file: the directive "VORN_LOGFILE=<path>"
// (or the VORN_LOGFILE variable) opens it; any other first message means no log.

#define VORN_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

// Writes one message; "\f" alone flushes; NULL closes. Returns the count written.
int vorn_log(const char* fmt, ...) VORN_PRINTF(1, 2);
// The directive "VORN_LOGFILE=" + path, without passing the path through a format.
void vorn_log_directive(const char* path);
void vorn_log_close();
// Forgets every log state, as at process start (tests only).
void vorn_log_reset_for_tests();
