/*
 * Checks that input events come out ordered by time stamp and that a fetch with a time limit
 * leaves later events waiting. The first tests work on a bare VornEventQueue with stamps in
 * seconds and microseconds. The last ones go through a headless window under a fake clock, where
 * events are pushed in milliseconds or stamped with the current time.
 */
#include "platform/vorn_events.h"

#include "support/fake_system.h"
#include "support/headless_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Popped {
    uint32_t code;
    int down;
    int32_t s, us;
};

// Pops until the queue reports nothing left, so the queue is empty afterwards and can be filled
// again.
std::vector<Popped> drain(VornEventQueue* q) {
    std::vector<Popped> out;
    Popped p{};
    while (vorn_evq_pop(q, &p.code, &p.down, &p.s, &p.us)) out.push_back(p);
    return out;
}

TEST(EventQueue, The257thEventIsLostAndTheFirst256ComeOutInOrder) {
    VornEventQueue q;
    vorn_evq_init(&q);
    for (uint32_t i = 0; i < 256; i++) EXPECT_EQ(vorn_evq_push(&q, 0x1000 + i, 1, 1, 0), 1);
    EXPECT_EQ(vorn_evq_push(&q, 0x2000, 1, 0, 0), 0);  // even an earlier stamp finds no room
    auto out = drain(&q);
    ASSERT_EQ(out.size(), 256u);
    for (uint32_t i = 0; i < 256; i++) EXPECT_EQ(out[i].code, 0x1000 + i);
}

TEST(EventQueue, EarlierStampOvertakesEqualStampsStayInArrivalOrder) {
    VornEventQueue q;
    vorn_evq_init(&q);
    // Wrap the ring first so sorting works across the end of the slots.
    for (int i = 0; i < 250; i++) vorn_evq_push(&q, 1, 1, 0, 0);
    drain(&q);
    // Stamps arrive as 2.5, 3.0, 2.1, 2.5, 2.5 and must leave as 2.1, the three 2.5 in arrival
    // order, then 3.0. The key's press thus stays ahead of its release.
    vorn_evq_push(&q, 0x101e, 1, 2, 500000);       // key at 2.5 s
    vorn_evq_push(&q, 0x101e, 0, 3, 0);            // its release at 3.0 s
    vorn_evq_push(&q, 0x10000, 1, 2, 100000);      // device button at 2.1 s
    vorn_evq_push(&q, 0x10001, 1, 2, 500000);      // same stamp as the key: after it
    vorn_evq_push(&q, 0x10002, 0, 2, 500000);
    auto out = drain(&q);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].code, 0x10000u);
    EXPECT_EQ(out[1].code, 0x101eu);
    EXPECT_EQ(out[1].down, 1);
    EXPECT_EQ(out[2].code, 0x10001u);
    EXPECT_EQ(out[3].code, 0x10002u);
    EXPECT_EQ(out[3].down, 0);
    EXPECT_EQ(out[4].code, 0x101eu);
    EXPECT_EQ(out[4].down, 0);
    EXPECT_EQ(out[4].s, 3);
}

TEST(EventQueue, PopUntilTakesEqualStampsAndBorrowsAcrossSeconds) {
    VornEventQueue q;
    vorn_evq_init(&q);
    vorn_evq_push(&q, 10, 1, 5, 900000);
    vorn_evq_push(&q, 11, 1, 6, 100000);
    uint32_t code = 0;
    int down = -1;
    // The limit is one microsecond before the event. The refused event stays queued, as the next
    // call shows by taking it.
    EXPECT_EQ(vorn_evq_pop_until(&q, &code, &down, 5, 899999), 0);
    EXPECT_EQ(vorn_evq_pop_until(&q, &code, &down, 5, 900000), 1);  // equal counts as due
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(down, 1);
    // 6.1 s is later than 5.95 s although its microseconds are smaller.
    EXPECT_EQ(vorn_evq_pop_until(&q, &code, &down, 5, 950000), 0);
    EXPECT_EQ(vorn_evq_pop_until(&q, &code, &down, 6, 100000), 1);
    EXPECT_EQ(code, 11u);
    EXPECT_EQ(vorn_evq_pop_until(&q, &code, &down, 99, 0), 0);  // empty
}

TEST(EventFetch, FetchUntilGivesEachTickItsEvents) {
    FakeSystem clock(1000);
    HeadlessWindow w;
    w.push(0x1039, 1, 1000);
    w.push(0x1039, 0, 1010);
    uint32_t code = 0;
    int down = -1;
    // The limit is 1 s + 5000 us = 1005 ms: the press at 1000 is due, the release at 1010 is not.
    // It comes once the limit reaches 1010 ms.
    EXPECT_EQ(vorn_event_next_until(w, &code, &down, 1, 5000), 1);
    EXPECT_EQ(code, 0x1039u);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(vorn_event_next_until(w, &code, &down, 1, 5000), 0);
    EXPECT_EQ(vorn_event_next_until(w, &code, &down, 1, 10000), 1);
    EXPECT_EQ(down, 0);
    EXPECT_EQ(vorn_event_next(w, &code, &down), 0);
}

TEST(EventFetch, TimedFetchReturnsTheStampAndPushNowUsesTheClock) {
    FakeSystem clock(7250);
    HeadlessWindow w;
    vorn_event_push_now(w, 'a', 1);
    uint32_t code = 0;
    int down = 0;
    int32_t s = 0, us = 0;
    ASSERT_EQ(vorn_event_next_timed(w, &code, &down, &s, &us), 1);
    EXPECT_EQ(code, uint32_t('a'));
    // The fake clock stands at 7250 ms, which splits into 7 s and 250 * 1000 = 250000 us.
    EXPECT_EQ(s, 7);
    EXPECT_EQ(us, 250000);
}

}  // namespace
