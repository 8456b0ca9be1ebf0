#pragma once
// Time-stamped input events: typed characters, keys, window mouse buttons, the
// window close request and device buttons, queued per window in stamp order.
#include <cstdint>

struct VornWindow;

// Event codes (bit 31 is used inside the queue only, for releases).
constexpr uint32_t VORN_EV_KEY = 0x1000;  // + scan code, bit 8 = extended key
constexpr uint32_t VORN_EV_KEY_LAST = 0x11ff;
constexpr uint32_t VORN_EV_MOUSE_LEFT = 0x2000;
constexpr uint32_t VORN_EV_MOUSE_MIDDLE = 0x2001;
constexpr uint32_t VORN_EV_MOUSE_RIGHT = 0x2002;
constexpr uint32_t VORN_EV_CLOSE = 0xdead;
constexpr uint32_t VORN_EV_RELEASE_BIT = 0x80000000u;
constexpr int VORN_EVQ_SIZE = 256;

struct VornEventSlot {
    uint32_t code;  // bit 31 set for a release
    int32_t seconds;
    int32_t microseconds;
};

struct VornEventQueue {
    uint32_t head;   // 0..255
    uint32_t count;  // 0..256
    VornEventSlot slots[VORN_EVQ_SIZE];
};

// Queue primitives, no locking. Push keeps stamp order (equal stamps stay in
// arrival order); a full queue drops the event and returns 0.
void vorn_evq_init(VornEventQueue* q);
int vorn_evq_push(VornEventQueue* q, uint32_t code, int down, int32_t seconds, int32_t microseconds);
int vorn_evq_push_now(VornEventQueue* q, uint32_t code, int down);
int vorn_evq_pop(VornEventQueue* q, uint32_t* code, int* down, int32_t* seconds, int32_t* microseconds);
int vorn_evq_pop_untimed(VornEventQueue* q, uint32_t* code, int* down);
// Pops only an event stamped no later than the limit (equal counts as due).
int vorn_evq_pop_until(VornEventQueue* q, uint32_t* code, int* down, int32_t seconds, int32_t microseconds);

// Fetch: pumps the window's messages, pops; when nothing was due, polls the
// devices with button events and pops again. 1 with an event, else 0.
int vorn_event_next_until(VornWindow* w, uint32_t* code, int* down, int32_t seconds, int32_t microseconds);
int vorn_event_next_timed(VornWindow* w, uint32_t* code, int* down, int32_t* seconds, int32_t* microseconds);
int vorn_event_next(VornWindow* w, uint32_t* code, int* down);
// Queue an event under the event mutex (stamps use the vorn_time_now base).
void vorn_event_push_at(VornWindow* w, uint32_t code, int down, int32_t seconds, int32_t microseconds);
void vorn_event_push_now(VornWindow* w, uint32_t code, int down);

// Turns pending system events into queued events, applies a requested mode
// switch, and turns a SIGINT/SIGTERM into one close event.
void vorn_pump_messages(VornWindow* w);
// The time stamp of the system event being handled; 1.
int vorn_message_time(int32_t* seconds, int32_t* microseconds);
