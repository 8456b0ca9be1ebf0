#include "platform/vorn_signals.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace {

std::atomic<int> g_quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

int g_installs = 0;  // installs not yet restored
struct sigaction g_old_int, g_old_term, g_old_pipe;

void on_quit_signal(int) { g_quit_signal.store(1, std::memory_order_relaxed); }

}  // namespace

void vorn_quit_signals_install() {
    if (g_installs++ > 0) return;
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &g_old_int);
    sigaction(SIGTERM, &sa, &g_old_term);
    // Video frames go to standard output: a reader that goes away must not end
    // the program before its shutdown has written what it writes.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_old_pipe);
}

void vorn_quit_signals_restore() {
    if (g_installs == 0 || --g_installs > 0) return;
    sigaction(SIGINT, &g_old_int, nullptr);
    sigaction(SIGTERM, &g_old_term, nullptr);
    sigaction(SIGPIPE, &g_old_pipe, nullptr);
}

int vorn_quit_signal_take() { return g_quit_signal.exchange(0, std::memory_order_relaxed); }

int vorn_quit_signal_pending() { return g_quit_signal.load(std::memory_order_relaxed); }
