#include "platform/vorn_log.h"

#include "platform/vorn_time.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Three threads may log (main, window, audio); one lock keeps lines whole
// and keeps a close from racing a writer.
std::mutex g_log_mutex;
FILE* g_log_file = nullptr;
bool g_log_initialised = false;

constexpr char kDirective[] = "VORN_LOGFILE=";
constexpr size_t kDirectiveLen = sizeof(kDirective) - 1;

// fopen modes a user may choose through VORN_LOGFILE_FLAGS; anything else
// (glibc's ",ccs=" charset loading among them) falls back to the default.
bool mode_is_plain(const char* mode) {
    if (!*mode || std::strlen(mode) > 4) return false;
    if (mode[0] != 'w' && mode[0] != 'a' && mode[0] != 'r') return false;
    for (const char* p = mode + 1; *p; p++)
        if (!std::strchr("+bx", *p)) return false;
    return true;
}

int write_prefix_locked() {
    int32_t s, us;
    vorn_time_now(&s, &us);
    return std::fprintf(g_log_file, "[%d:%02d:%02d.%02d] ", s / 3600, (s / 60) % 60, s % 60, us / 10000);
}

int write_text_locked(const char* text) {
    if (!g_log_file) return 0;
    int n = write_prefix_locked();
    int m = std::fputs(text, g_log_file);
    return (n < 0 || m < 0) ? -1 : n + int(std::strlen(text));
}

void close_locked() {
    if (g_log_file) {
        std::fclose(g_log_file);
        g_log_file = nullptr;
    }
}

// First message: name the file and open it. path_from_message is the text
// after the directive prefix, or NULL when the message is no directive.
void open_locked(const char* path_from_message) {
    g_log_initialised = true;
    const char* env_path = std::getenv("VORN_LOGFILE");
    const char* env_flags = std::getenv("VORN_LOGFILE_FLAGS");
    const char* path = env_path ? env_path : path_from_message;
    if (!path) return;

    std::string mode = "w";
    if (path[0] == '>' && path[1] == '>') {
        mode = "a";
        path += 2;
    } else if (path[0] == '>') {
        path += 1;
    }
    if (env_flags && mode_is_plain(env_flags)) mode = env_flags;

    g_log_file = std::fopen(path, mode.c_str());
    if (!g_log_file) return;
    std::string opened = std::string("Logfile \"") + path + "\" opened\n";
    write_text_locked(opened.c_str());
    write_text_locked("VORN 0.31\n");
}

}  // namespace

int vorn_log(const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (!fmt) {
        close_locked();
        return 0;
    }
    if (!g_log_initialised) {
        bool directive = std::strncmp(fmt, kDirective, kDirectiveLen) == 0;
        open_locked(directive ? fmt + kDirectiveLen : nullptr);
        if (directive) return 0;
    }
    if (!g_log_file) return 0;
    if (fmt[0] == '\f' && fmt[1] == 0) {
        // fflush hands the text to the kernel, which keeps it when the program
        // crashes; an fsync per phase label would stall every frame.
        std::fflush(g_log_file);
        return 0;
    }
    int n = write_prefix_locked();
    va_list ap;
    va_start(ap, fmt);
    int m = std::vfprintf(g_log_file, fmt, ap);
    va_end(ap);
    return (n < 0 || m < 0) ? -1 : n + m;
}

void vorn_log_directive(const char* path) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (!g_log_initialised) open_locked(path ? path : "");
}

void vorn_log_close() {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    close_locked();
}

void vorn_log_reset_for_tests() {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    close_locked();
    g_log_initialised = false;
}
