#include "platform/vorn_log.h"

#include "platform/vorn_files.h"
#include "platform/vorn_time.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace {

// Three threads may log (main, window, audio); one lock keeps lines whole
// and keeps a close from racing a writer.
std::mutex g_log_mutex;
FILE* g_log_file = nullptr;
bool g_log_initialised = false;
std::string g_log_path;
VornLogObserver g_log_observer = nullptr;

constexpr char kDirective[] = "VORN_LOGFILE=";
constexpr size_t kDirectiveLen = sizeof(kDirective) - 1;

// The phase labels: bytes written so far, and the ring of the last ones. The
// crash handler reads the ring without the lock, so its slots are plain
// bytes and the descriptor and counters are atomics.
struct PhaseSlot {
    int64_t ms;
    char text[56];
};
PhaseSlot g_ring[kLogPhaseRing];
std::atomic<int64_t> g_ring_count{0};
std::atomic<int> g_log_fd{-1};
std::atomic<bool> g_labels_held{false};
int64_t g_label_bytes = 0;

// Fopen modes a user may choose through VORN_LOGFILE_FLAGS: w, a or r+, with
// b, x or another + after; anything else (a read-only mode, glibc's ",ccs="
// charset loading) is no plain mode for a log.
bool mode_is_plain(const char* mode) {
    if (!*mode || std::strlen(mode) > 4) return false;
    if (mode[0] != 'w' && mode[0] != 'a' && mode[0] != 'r') return false;
    bool plus = false;
    for (const char* p = mode + 1; *p; p++) {
        if (!std::strchr("+bx", *p)) return false;
        if (*p == '+') plus = true;
        if (*p == 'x' && mode[0] != 'w') return false;
    }
    return mode[0] != 'r' || plus;
}

void say_no_log(const char* path, const char* why) {
    std::fprintf(stderr, "Can't open the log file \"%s\" (%s); running without a log\n", path, why);
}

// "[h:mm:ss.hh] " of a clock reading, hours not wrapped. Built by hand so that
// the crash handler can use it; out holds at least 32 bytes. Returns its length.
int format_prefix(int64_t ms, char* out) {
    int64_t s = ms / 1000;
    int64_t hundredths = (ms % 1000) / 10;
    char digits[24];
    int n = 0;
    int64_t h = s / 3600;
    do {
        digits[n++] = char('0' + h % 10);
        h /= 10;
    } while (h > 0 && n < 20);
    int len = 0;
    out[len++] = '[';
    while (n > 0) out[len++] = digits[--n];
    auto two = [&](int64_t v) {
        out[len++] = char('0' + v / 10);
        out[len++] = char('0' + v % 10);
    };
    out[len++] = ':';
    two((s / 60) % 60);
    out[len++] = ':';
    two(s % 60);
    out[len++] = '.';
    two(hundredths);
    out[len++] = ']';
    out[len++] = ' ';
    return len;
}

int write_prefix_locked() {
    char prefix[32];
    int n = format_prefix(vorn_time_ms(), prefix);
    return std::fwrite(prefix, 1, size_t(n), g_log_file) == size_t(n) ? n : -1;
}

int write_text_locked(const char* text) {
    if (!g_log_file) return 0;
    int n = write_prefix_locked();
    int m = std::fputs(text, g_log_file);
    return (n < 0 || m < 0) ? -1 : n + int(std::strlen(text));
}

// The crash signals and the handlers that were there before ours.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kCrashSignalCount = int(sizeof(kCrashSignals) / sizeof(kCrashSignals[0]));
struct sigaction g_old_crash[kCrashSignalCount];
bool g_crash_installed = false;

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= size_t(w);
    }
}

// The ring, oldest first, straight to the descriptor: safe inside a signal handler.
void write_ring(int fd) {
    int64_t count = g_ring_count.load();
    int64_t first = count > kLogPhaseRing ? count - kLogPhaseRing : 0;
    for (int64_t i = first; i < count; i++) {
        const PhaseSlot& slot = g_ring[i % kLogPhaseRing];
        char prefix[32];
        write_all(fd, prefix, size_t(format_prefix(slot.ms, prefix)));
        write_all(fd, slot.text, strnlen(slot.text, sizeof slot.text));
    }
}

void on_crash(int sig, siginfo_t* info, void* context) {
    int fd = g_log_fd.load();
    if (fd >= 0 && g_labels_held.load()) {
        static const char kHead[] = "Last phases before the crash:\n";
        char prefix[32];
        write_all(fd, prefix, size_t(format_prefix(vorn_time_ms(), prefix)));
        write_all(fd, kHead, sizeof kHead - 1);
        write_ring(fd);
        fsync(fd);
    }
    // Then whatever was there before: a sanitizer's report, or the default end.
    for (int i = 0; i < kCrashSignalCount; i++) {
        if (kCrashSignals[i] != sig) continue;
        struct sigaction old = g_old_crash[i];
        sigaction(sig, &old, nullptr);
        if (old.sa_flags & SA_SIGINFO) {
            if (old.sa_sigaction) old.sa_sigaction(sig, info, context);
            return;
        }
        if (old.sa_handler == SIG_IGN) return;
        if (old.sa_handler != SIG_DFL) {
            old.sa_handler(sig);
            return;
        }
    }
    // The signal is blocked while this runs: it is taken again, by the default action, on return.
    raise(sig);
}

void install_crash_handlers() {
    if (g_crash_installed) return;
    struct sigaction sa {};
    sa.sa_sigaction = on_crash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kCrashSignalCount; i++) sigaction(kCrashSignals[i], &sa, &g_old_crash[i]);
    g_crash_installed = true;
}

void restore_crash_handlers() {
    if (!g_crash_installed) return;
    for (int i = 0; i < kCrashSignalCount; i++) sigaction(kCrashSignals[i], &g_old_crash[i], nullptr);
    g_crash_installed = false;
}

void close_locked() {
    g_log_fd.store(-1);
    restore_crash_handlers();
    if (g_log_file) {
        std::fclose(g_log_file);
        g_log_file = nullptr;
    }
}

// A flush the system refused (a full disk): said once, and the log ends there.
void flush_locked() {
    if (std::fflush(g_log_file) == 0) return;
    std::fprintf(stderr, "Can't write the log file \"%s\" (%s); the log ends here\n", g_log_path.c_str(),
                 std::strerror(errno));
    close_locked();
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
    if (env_flags) {
        // Never a guess in its place: "w" would empty a file the user meant to keep.
        if (!mode_is_plain(env_flags)) {
            std::string why = std::string("VORN_LOGFILE_FLAGS \"") + env_flags + "\" is not a plain open mode";
            say_no_log(path, why.c_str());
            return;
        }
        mode = env_flags;
    }

    int special = 0;
    g_log_file = vorn_fopen_regular(path, mode.c_str(), &special);
    if (!g_log_file) {
        say_no_log(path, special ? "not a regular file" : (*path ? std::strerror(errno) : "empty path"));
        return;
    }
    g_log_path = path;
    g_log_fd.store(fileno(g_log_file));
    install_crash_handlers();
    std::string opened = std::string("Logfile \"") + path + "\" opened\n";
    write_text_locked(opened.c_str());
    write_text_locked("VORN 0.31\n");
}

// The held labels as ordinary messages.
void write_ring_locked(const char* why) {
    if (!g_log_file || !g_labels_held.load()) return;
    std::string head = std::string("Last phases before ") + why + ":\n";
    write_text_locked(head.c_str());
    std::fflush(g_log_file);
    write_ring(fileno(g_log_file));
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
    if (fmt[0] == '\f' && fmt[1] == 0) {
        // fflush hands the text to the kernel, which keeps it when the program
        // crashes; an fsync per phase label would stall every frame.
        if (g_log_file) flush_locked();
        return 0;
    }
    va_list ap;
    if (g_log_observer) {
        char text[1024];
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        g_log_observer(text);
    }
    if (!g_log_file) return 0;
    int n = write_prefix_locked();
    va_start(ap, fmt);
    int m = std::vfprintf(g_log_file, fmt, ap);
    va_end(ap);
    return (n < 0 || m < 0) ? -1 : n + m;
}

void vorn_log_phase(const char* label) {
    if (!label) return;
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (!g_log_file) return;
    int64_t now = vorn_time_ms();
    int64_t i = g_ring_count.load();
    PhaseSlot& slot = g_ring[i % kLogPhaseRing];
    slot.ms = now;
    std::strncpy(slot.text, label, sizeof slot.text - 1);
    slot.text[sizeof slot.text - 1] = 0;
    g_ring_count.store(i + 1);
    if (!g_labels_held.load()) {
        if (g_label_bytes >= kLogPhaseBytes) {
            write_text_locked("Phase labels are no longer written; the last ones follow a crash or a fatal error\n");
            g_labels_held.store(true);
        } else {
            int n = write_text_locked(label);
            if (n > 0) g_label_bytes += n;
        }
    }
    flush_locked();
}

void vorn_log_last_phases(const char* why) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    write_ring_locked(why ? why : "the end");
}

void vorn_log_set_observer(VornLogObserver observer) {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log_observer = observer;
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
    g_log_path.clear();
    g_ring_count.store(0);
    g_labels_held.store(false);
    g_label_bytes = 0;
}
