/*
 * Holds the last error text and ends the program on a fatal error, after running the registered
 * cleanups and showing the message. The mutex guards only the error text; the cleanup list has no
 * lock.
 */
#include "platform/vorn_error.h"

#include "platform/vorn_time.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex g_error_mutex;
std::string g_last_error = "Unknown";

constexpr int kMaxCleanups = 8;
void (*g_cleanups[kMaxCleanups])() = {};
int g_cleanup_count = 0;

}  // namespace

void vorn_set_error(const char* text) {
    vorn_log("Error: %s\n", text);
    std::lock_guard<std::mutex> lock(g_error_mutex);
    g_last_error = text ? text : "";
}

const char* vorn_last_error() {
    std::lock_guard<std::mutex> lock(g_error_mutex);
    // The pointer leads into the shared string, so it holds only until the next vorn_set_error.
    return g_last_error.c_str();
}

int vorn_fatal_box(const char* caption, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return vorn_system()->message_box(caption, text);
}

// A cleanup already listed keeps its place, and with kMaxCleanups installed a further one is not
// added.
void vorn_fatal_cleanup_add(void (*cleanup)()) {
    for (int i = 0; i < g_cleanup_count; i++)
        if (g_cleanups[i] == cleanup) return;
    if (g_cleanup_count < kMaxCleanups) g_cleanups[g_cleanup_count++] = cleanup;
}

void vorn_fatal_cleanup_remove(void (*cleanup)()) {
    for (int i = 0; i < g_cleanup_count; i++) {
        if (g_cleanups[i] != cleanup) continue;
        // Closing the gap keeps the install order, on which running newest first depends.
        for (int j = i + 1; j < g_cleanup_count; j++) g_cleanups[j - 1] = g_cleanups[j];
        g_cleanup_count--;
        return;
    }
}

void vorn_fatal(const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Formatted before the cleanups run, since they may release what the arguments point to.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    vorn_log_last_phases("a fatal error");
    // A cleanup may itself fail fatally; take each one off the list before running it.
    while (g_cleanup_count > 0) {
        void (*cleanup)() = g_cleanups[--g_cleanup_count];
        cleanup();
    }
    vorn_fatal_box("Error", "%s", text);
    std::exit(1);
}
