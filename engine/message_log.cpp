/*
 * Logs each message and keeps it in a ring, of which the newest lines are visible. Printing adds a
 * line and restarts the timer; util_expire_messages then takes lines away from the oldest end by
 * lowering the count, leaving the text in place. The time passed to it must come from the clock
 * set here, or lines leave at the wrong moment.
 */
#include "engine/message_log.h"

#include "engine/settings.h"
#include "platform/vorn_time.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

MessageLog g_messages = {};

namespace {
double toolkit_seconds() { return double(vorn_time_ms()) / 1000.0; }
double (*g_clock)() = toolkit_seconds;
}  // namespace

void util_set_message_clock(double (*now)()) { g_clock = now ? now : toolkit_seconds; }

double util_message_clock() { return g_clock(); }

int util_print_message(const char* text) {
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Text with an escape character may set a colour; the reset keeps it from running into later
    // log output.
    const char* reset = std::strchr(text, 27) ? "\033[0m" : "";
    if (len > 0 && text[len - 1] == '\n')
        vorn_log("%s%s", text, reset);
    else
        vorn_log("%s%s\n", text, reset);

    MessageLog& m = g_messages;
    if (m.next < 0 || m.next >= kMessageRingLines) m.next = 0;
    size_t keep = len < size_t(kMessageLineChars - 1) ? len : size_t(kMessageLineChars - 1);
    std::memcpy(m.lines[m.next], text, keep);
    m.lines[m.next][keep] = 0;
    m.next = (m.next + 1) % kMessageRingLines;
    // The ring holds 1000 lines; more cannot be shown whatever the setting says.
    const int lines = g_settings.message_lines;
    int limit = lines < kMessageRingLines ? lines : kMessageRingLines;
    // At the limit the count stays put and the window slides, so the oldest line drops out.
    if (m.visible < limit) m.visible++;
    m.show_until = g_clock() + 2.0;
    return m.visible;
}

int util_printf_message(const char* fmt, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return util_print_message(text);
}

void util_expire_messages(double now) {
    MessageLog& m = g_messages;
    if (now > m.show_until && m.visible > 0) {
        m.visible--;
        // One line leaves per call, and the next gets five more seconds.
        m.show_until = now + 5.0;
    }
}

const char* util_visible_message(int k) {
    const MessageLog& m = g_messages;
    if (k < 0 || k >= m.visible || m.visible > kMessageRingLines) return "";
    // The second modulo handles a negative start: next = 2, visible = 5, k = 0 gives -3, which
    // becomes 997.
    int line = ((m.next - m.visible + k) % kMessageRingLines + kMessageRingLines) % kMessageRingLines;
    return m.lines[line];
}

void util_clear_messages() {
    for (auto& line : g_messages.lines) line[0] = 0;
    g_messages.next = 0;
    g_messages.visible = 0;
    g_messages.show_until = 0;
}
