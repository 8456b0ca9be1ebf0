/*
 * Feeds and drains a window's event queue. A fetch pumps system messages and joysticks, then pops
 * under the event mutex, and only when that yields nothing polls the devices and pops once more.
 * Each kind of fetch passes its own pop as a lambda.
 */
#include "platform/vorn_events.h"

#include "platform/vorn_devices.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window_impl.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int64_t> g_message_time_ms{0};

// Pump, pop; when nothing came, let the devices push their buttons and pop again.
template <class Pop>
int fetch(VornWindow* w, Pop pop) {
    if (!w) return 0;
    vorn_pump_messages(w);
    {
        std::lock_guard<std::mutex> lock(w->event_mutex);
        if (pop(&w->queue)) return 1;
    }
    // The lock is released here because device polls push through vorn_event_push_at, which takes
    // the same non-recursive mutex. Their events are stamped now, so one later than a caller's
    // limit stays queued for a later fetch.
    vorn_devices_poll(w->devices);
    std::lock_guard<std::mutex> lock(w->event_mutex);
    return pop(&w->queue);
}

}  // namespace

int vorn_event_next_until(VornWindow* w, uint32_t* code, int* down, int32_t seconds, int32_t microseconds) {
    return fetch(w, [&](VornEventQueue* q) { return vorn_evq_pop_until(q, code, down, seconds, microseconds); });
}

int vorn_event_next_timed(VornWindow* w, uint32_t* code, int* down, int32_t* seconds, int32_t* microseconds) {
    return fetch(w, [&](VornEventQueue* q) { return vorn_evq_pop(q, code, down, seconds, microseconds); });
}

int vorn_event_next(VornWindow* w, uint32_t* code, int* down) {
    return fetch(w, [&](VornEventQueue* q) { return vorn_evq_pop_untimed(q, code, down); });
}

void vorn_event_push_at(VornWindow* w, uint32_t code, int down, int32_t seconds, int32_t microseconds) {
    if (!w) return;
    std::lock_guard<std::mutex> lock(w->event_mutex);
    vorn_evq_push(&w->queue, code, down, seconds, microseconds);
}

void vorn_event_push_now(VornWindow* w, uint32_t code, int down) {
    int32_t s, us;
    vorn_time_now(&s, &us);
    vorn_event_push_at(w, code, down, s, us);
}

void vorn_pump_messages(VornWindow* w) {
    if (!w) return;
    {
        // A full queue keeps the request pending: a lost close event would leave
        // Ctrl+C without effect.
        std::lock_guard<std::mutex> lock(w->event_mutex);
        // The room test comes first so the signal is not taken while the queue is full. The push
        // goes straight to the queue because the mutex is already held.
        if (w->queue.count < VORN_EVQ_SIZE && vorn_quit_signal_take()) vorn_evq_push_now(&w->queue, VORN_EV_CLOSE, 1);
    }
    if (w->headless)
        vorn_headless_pump(w);
    else
        vorn_window_pump_native(w);
    vorn_joysticks_pump(w);
}

void vorn_message_time_set(int64_t ms) { g_message_time_ms.store(ms); }

int vorn_message_time(int32_t* seconds, int32_t* microseconds) {
    int64_t ms = g_message_time_ms.load();
    if (seconds) *seconds = int32_t(ms / 1000);
    // The remainder is in milliseconds: 12345 ms becomes 12 s and 345 * 1000 = 345000 us.
    if (microseconds) *microseconds = int32_t(ms % 1000) * 1000;
    return 1;
}
