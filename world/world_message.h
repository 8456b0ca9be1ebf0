#pragma once
// User-visible messages of the track world: shown on the message lines and logged.
#include "platform/vorn_log.h"

#include <cstddef>

void track_message(const char* fmt, ...) VORN_PRINTF(1, 2);

// Reads one line of at most size - 1 bytes (through its line feed, which is
// kept) from a byte source; false at the end of input before any byte.
struct ScanSource;
bool track_read_line(const ScanSource& src, char* buf, size_t size);
