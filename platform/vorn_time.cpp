/*
 * Sleeps by working out a deadline on the current table's clock, sleeping just short of it and
 * yielding until the clock arrives; the quit-aware sleep repeats this in slices and checks for a
 * signal between them. Both go through one table pointer that starts at the real system. An
 * installed clock must move on across sleep_ms or yield calls, or the waiting loop would not end.
 */
#include "platform/vorn_time.h"

#include "platform/vorn_signals.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sched.h>

namespace {

int64_t real_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void real_sleep_ms(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so an interrupted sleep resumes instead of
    // starting over.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

void real_yield() { sched_yield(); }

int stderr_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s", caption, text);
    size_t n = 0;
    while (text[n]) n++;
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
    return 1;
}

const VornSystem kDefault = {real_now_ms, real_sleep_ms, real_yield, stderr_message_box};
const VornSystem* g_system = &kDefault;

}  // namespace

const VornSystem* vorn_system_default() { return &kDefault; }
const VornSystem* vorn_system() { return g_system; }
void vorn_system_set(const VornSystem* sys) { g_system = sys ? sys : &kDefault; }

int64_t vorn_time_ms() { return g_system->now_ms(); }

int vorn_time_now(int32_t* seconds, int32_t* microseconds) {
    int64_t ms = g_system->now_ms();
    if (seconds) *seconds = int32_t(ms / 1000);
    if (microseconds) *microseconds = int32_t(ms % 1000) * 1000;
    return 1;
}

void vorn_sleep(int32_t seconds, int32_t microseconds) {
    int32_t s0, us0;
    vorn_time_now(&s0, &us0);
    int64_t target_s = int64_t(s0) + seconds;
    int64_t target_us = int64_t(us0) + microseconds;
    target_s += target_us / 1000000;
    target_us %= 1000000;

    // Sleeping 1 ms less leaves the exact end to the loop below. From 10 s 999000 us, 2500 us more
    // carries to a target of 11 s 1500 us with a 1 ms sleep, and the loop returns once the clock
    // reads 11 s 2000 us.
    int64_t ms = int64_t(seconds) * 1000 + microseconds / 1000;
    g_system->sleep_ms(ms >= 2 ? ms - 1 : ms);
    for (;;) {
        int32_t s, us;
        vorn_time_now(&s, &us);
        int64_t ds = s - target_s;
        int64_t dus = us - target_us;
        if (dus < 0) {
            ds -= 1;
            dus += 1000000;
        }
        if (ds >= 0) return;
        g_system->yield();
    }
}

int vorn_sleep_unless_quit(int32_t seconds, int32_t microseconds) {
    // In slices, so that a signal is seen soon even when it came just before
    // a slice began; a sleep shorter than a slice is one plain sleep.
    constexpr int64_t kSliceUs = 100000;
    int64_t total_us = int64_t(seconds) * 1000000 + microseconds;
    int64_t end_ms = vorn_time_ms() + (total_us + 999) / 1000;
    while (total_us > kSliceUs) {
        if (vorn_quit_signal_pending()) return 1;
        vorn_sleep(0, int32_t(kSliceUs));
        // Taken from the deadline again, so slices that overrun do not add up: 250000 us runs as
        // about 100000, 100000 and 50000.
        total_us = (end_ms - vorn_time_ms()) * 1000;
    }
    if (vorn_quit_signal_pending()) return 1;
    if (total_us > 0) vorn_sleep(int32_t(total_us / 1000000), int32_t(total_us % 1000000));
    return vorn_quit_signal_pending();
}
