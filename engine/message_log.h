#pragma once
// The on-screen message lines: a ring of 1000 lines through which every
// user-visible message is shown and logged.
#include "platform/vorn_log.h"

#include <cstdint>

constexpr int kMessageRingLines = 1000;
constexpr int kMessageLineChars = 128;

struct MessageLog {
    char lines[kMessageRingLines][kMessageLineChars];  // each NUL-terminated
    int32_t next;        // the line the next message overwrites
    int32_t visible;     // how many of the most recent lines are on screen
    double show_until;   // when the oldest visible line leaves the screen (seconds)
};

extern MessageLog g_messages;

// Shows a message (cut to 127 characters on screen, logged whole); returns the new visible count.
int util_print_message(const char* text);
// printf-style form of the above (the text is cut to 2047 characters).
int util_printf_message(const char* fmt, ...) VORN_PRINTF(1, 2);
// Once per frame after the ticks: past the show-until time one visible line leaves.
void util_expire_messages(double now);
// The k-th visible line, oldest first (k = 0 .. visible - 1), the newest
// ending just before next; "" outside that range.
const char* util_visible_message(int k);
// Draws the visible lines oldest first, one a line downwards from the current
// origin (line heights), in grey 0.75 with a shadow; returns how many.
int util_draw_messages();
// Empties every line and hides them all.
void util_clear_messages();

// The clock that show-until times are taken on (the main loop's elapsed time);
// NULL restores the toolkit clock in seconds.
void util_set_message_clock(double (*now)());
// That clock's time now, in seconds (the menus fade their notice on it).
double util_message_clock();
