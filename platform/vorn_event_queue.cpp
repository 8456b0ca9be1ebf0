/*
 * A ring buffer of input events kept in time order, so the head is the earliest one. Pushing
 * inserts by stamp, and the pops differ only in whether they return the stamp or obey a time
 * limit. Callers do the locking.
 */
#include "platform/vorn_events.h"

#include "platform/vorn_time.h"

namespace {

// Negative when a is earlier than b.
int64_t stamp_diff(const VornEventSlot& a, const VornEventSlot& b) {
    // Widened to 64 bits before multiplying. For 2 s 100 us against 1 s 999900 us this gives
    // 1000000 - 999800 = 200.
    return (int64_t(a.seconds) - b.seconds) * 1000000 + (int64_t(a.microseconds) - b.microseconds);
}

// The queue must not be empty, since count is unsigned and would wrap. Null outputs are skipped.
void take_head(VornEventQueue* q, uint32_t* code, int* down, int32_t* seconds, int32_t* microseconds) {
    const VornEventSlot& s = q->slots[q->head];
    if (code) *code = s.code & ~VORN_EV_RELEASE_BIT;
    if (down) *down = (s.code & VORN_EV_RELEASE_BIT) ? 0 : 1;
    if (seconds) *seconds = s.seconds;
    if (microseconds) *microseconds = s.microseconds;
    q->head = (q->head + 1) % VORN_EVQ_SIZE;
    q->count--;
}

}  // namespace

void vorn_evq_init(VornEventQueue* q) {
    q->head = 0;
    q->count = 0;
}

int vorn_evq_push(VornEventQueue* q, uint32_t code, int down, int32_t seconds, int32_t microseconds) {
    if (q->count >= VORN_EVQ_SIZE) return 0;
    // With head 250 and count 10 the new event lands in slot 260 % 256 = 4.
    uint32_t i = (q->head + q->count) % VORN_EVQ_SIZE;
    q->slots[i] = {down ? (code & ~VORN_EV_RELEASE_BIT) : (code | VORN_EV_RELEASE_BIT), seconds, microseconds};
    q->count++;
    // Sink the new event below every later-stamped one; equal stamps keep arrival order.
    while (i != q->head) {
        // Adding the size first keeps the unsigned index from going below zero: slot 0 steps back
        // to 255.
        uint32_t prev = (i + VORN_EVQ_SIZE - 1) % VORN_EVQ_SIZE;
        if (stamp_diff(q->slots[i], q->slots[prev]) >= 0) break;
        VornEventSlot t = q->slots[i];
        q->slots[i] = q->slots[prev];
        q->slots[prev] = t;
        i = prev;
    }
    return 1;
}

int vorn_evq_push_now(VornEventQueue* q, uint32_t code, int down) {
    int32_t s, us;
    vorn_time_now(&s, &us);
    return vorn_evq_push(q, code, down, s, us);
}

int vorn_evq_pop(VornEventQueue* q, uint32_t* code, int* down, int32_t* seconds, int32_t* microseconds) {
    if (q->count == 0) return 0;
    take_head(q, code, down, seconds, microseconds);
    return 1;
}

int vorn_evq_pop_untimed(VornEventQueue* q, uint32_t* code, int* down) {
    return vorn_evq_pop(q, code, down, nullptr, nullptr);
}

int vorn_evq_pop_until(VornEventQueue* q, uint32_t* code, int* down, int32_t seconds, int32_t microseconds) {
    if (q->count == 0) return 0;
    VornEventSlot limit{0, seconds, microseconds};
    // Testing the head suffices, because no queued event is earlier.
    if (stamp_diff(q->slots[q->head], limit) > 0) return 0;
    take_head(q, code, down, nullptr, nullptr);
    return 1;
}
