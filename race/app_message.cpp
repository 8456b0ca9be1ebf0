#include "race/app_message.h"

#include <cstdarg>
#include <cstdio>

void app_message(const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    size_t n = 0;
    while (text[n]) n++;
    if (n > 0 && text[n - 1] == '\n') text[n - 1] = 0;
    // The on-screen message lines arrive with the engine's utilities; the log
    // copy is what they will write as well.
    vorn_log("%s\n", text);
}
