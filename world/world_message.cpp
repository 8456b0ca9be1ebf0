#include "world/world_message.h"

#include "engine/scan.h"

#include <cstdarg>
#include <cstdio>

#if __has_include("engine/message_log.h")
#include "engine/message_log.h"
#define WORLD_HAVE_MESSAGES 1
#endif

void track_message(const char* fmt, ...) {
    char text[1200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
#ifdef WORLD_HAVE_MESSAGES
    util_print_message(text);
#else
    size_t len = 0;
    while (text[len]) len++;
    vorn_log(len > 0 && text[len - 1] == '\n' ? "%s" : "%s\n", text);
#endif
}

bool track_read_line(const ScanSource& src, char* buf, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        int c = src.getc(src.ctx);
        if (c < 0) break;
        buf[n++] = char(c);
        if (c == '\n') break;
    }
    buf[n] = 0;
    return n > 0;
}
