#pragma once
// The toolkit log: one time-stamped printf-style message per call.
// The first message decides the file: the directive "VORN_LOGFILE=<path>"
// (or the VORN_LOGFILE variable) opens it; any other first message means no log.
// A path that cannot be used (a folder, a special file, no permission, an open
// mode in VORN_LOGFILE_FLAGS that is not a plain one) gives no log and one
// line on standard error saying so.
#include <cstdint>

#define VORN_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

// Writes one message; "\f" alone flushes; NULL closes. Returns the count written.
int vorn_log(const char* fmt, ...) VORN_PRINTF(1, 2);
// The directive "VORN_LOGFILE=" + path, without passing the path through a format.
void vorn_log_directive(const char* path);
void vorn_log_close();
// Sees the text of every message (cut at 1023 bytes) as it is logged, whether
// or not a log file is open; NULL: none. It runs under the log's lock, so it
// must not log. For test tooling that waits for a message.
using VornLogObserver = void (*)(const char* text);
void vorn_log_set_observer(VornLogObserver observer);

// Phase labels of the main loop (a text ending in "\n", some 25 a frame), each
// flushed at once so that a crash leaves the last one behind. The first
// kLogPhaseBytes of them are written as messages; after that one line says so,
// and the labels are kept only in a ring of the last kLogPhaseRing, which is
// written to the log when the program ends by a crash signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) or through the fatal-error pattern. Every other
// message is written as always.
constexpr int64_t kLogPhaseBytes = int64_t(1) << 20;
constexpr int kLogPhaseRing = 64;
void vorn_log_phase(const char* label);
// Writes the ring of the last phase labels, oldest first, under a line naming
// why, when labels are no longer written in full (else the log ends with them already).
void vorn_log_last_phases(const char* why);

// Forgets every log state, as at process start (tests only).
void vorn_log_reset_for_tests();
