/*
 * Formats printf-style messages and passes them on for printing.
 */
#include "world/world_message.h"

#include "engine/message_log.h"

#include <cstdarg>
#include <cstdio>

void track_message(const char* fmt, ...) {
    char text[1200];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 1199 bytes plus the terminator.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    util_print_message(text);
}
