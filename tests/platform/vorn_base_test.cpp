/*
 * Checks the basic platform calls: clock, sleep, growing array, error text, fatal exit and mutex.
 * Where time or message boxes matter, a FakeSystem made at the start of the test stands in for the
 * system, and the test then reads what it recorded, such as sleeps, yields and boxes. The real
 * clock is used in one test, which therefore checks only a lower bound.
 */
#include "platform/vorn_array.h"
#include "platform/vorn_error.h"
#include "platform/vorn_sync.h"
#include "platform/vorn_time.h"

#include "support/fake_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Clock, SplitsMilliseconds) {
    // 3723456 ms is 3723 s and 456 ms, and the rest is reported in microseconds: 456 * 1000 =
    // 456000.
    FakeSystem sys(3723456);
    int32_t s = 0, us = 0;
    EXPECT_EQ(vorn_time_now(&s, &us), 1);
    EXPECT_EQ(s, 3723);
    EXPECT_EQ(us, 456000);
}

TEST(Clock, RealClockIsMonotonic) {
    int64_t a = vorn_time_ms();
    vorn_sleep(0, 3000);
    EXPECT_GE(vorn_time_ms() - a, 3);
}

TEST(Sleep, ShortSleepMakesNoPositiveSystemSleepThenYields) {
    FakeSystem sys(1000);
    vorn_sleep(0, 500);
    ASSERT_EQ(sys.sleeps.size(), 1u);
    EXPECT_EQ(sys.sleeps[0], 0);
    EXPECT_GE(sys.yields, 1);
    EXPECT_GE(sys.now_ms, 1001);  // passed the target of 1000.5 ms
}

TEST(Sleep, LongSleepSleepsOneMillisecondShortThenSpins) {
    FakeSystem sys(0);
    // The target is 1250 ms. The system sleep stops at 1249, and a single yield covers the last
    // millisecond.
    vorn_sleep(1, 250000);
    ASSERT_EQ(sys.sleeps.size(), 1u);
    EXPECT_EQ(sys.sleeps[0], 1249);
    EXPECT_EQ(sys.now_ms, 1250);
    EXPECT_EQ(sys.yields, 1);
}

TEST(Sleep, TargetCarriesAcrossSecondBoundary) {
    FakeSystem sys(999);
    // 999000 + 2000 us is 1001000 us, so the target's microseconds must carry into the seconds.
    vorn_sleep(0, 2000);
    EXPECT_EQ(sys.now_ms, 1001);
}

TEST(Array, DoublesWhenFull) {
    DynArray a;
    ASSERT_EQ(vorn_array_init(&a, sizeof(int)), 1);
    for (int i = 0; i < 16; i++) ASSERT_EQ(vorn_array_append(&a, &i), 1);
    EXPECT_EQ(a.capacity, 16);
    // The 17th item finds all 16 slots used and doubles the array. A null item appends a zeroed
    // one.
    EXPECT_EQ(vorn_array_append(&a, nullptr), 1);
    EXPECT_EQ(a.capacity, 32);
    EXPECT_EQ(a.count, 17);
    EXPECT_EQ(vorn_array_items<int>(&a)[15], 15);
    EXPECT_EQ(vorn_array_items<int>(&a)[16], 0);
    vorn_array_free(&a);
}

TEST(Array, ZeroedRecordStartsAtSixteen) {
    DynArray a{nullptr, 0, 0, 8};
    ASSERT_EQ(vorn_array_append(&a, nullptr), 1);
    EXPECT_EQ(a.capacity, 16);
    vorn_array_free(&a);
}

TEST(Error, LastErrorIsACopy) {
    EXPECT_STREQ(vorn_last_error(), "Unknown");
    std::string text = "Can't create window!\n";
    vorn_set_error(text.c_str());
    // Changing the caller's buffer afterwards would show up here if only the pointer had been
    // kept.
    text[0] = 'X';
    EXPECT_STREQ(vorn_last_error(), "Can't create window!\n");
}

TEST(Error, FatalBoxCutsTextTo1023) {
    FakeSystem sys;
    std::string longer(2000, 'a');
    vorn_fatal_box("Error", "%s", longer.c_str());
    ASSERT_EQ(sys.boxes.size(), 1u);
    EXPECT_EQ(sys.boxes[0].caption, "Error");
    EXPECT_EQ(sys.boxes[0].text.size(), 1023u);
}

void cleanup_sound() { fputs("sound closed\n", stderr); }
void cleanup_window() { fputs("window closed\n", stderr); }

TEST(ErrorDeathTest, FatalClosesNewestFirstShowsErrorAndExitsOne) {
    // The death test runs the block in a child process, so its exit does not end the test run. The
    // expected text is matched against the child's stderr, which is why the cleanups print there.
    EXPECT_EXIT(
        {
            vorn_fatal_cleanup_add(cleanup_window);
            vorn_fatal_cleanup_add(cleanup_sound);
            vorn_fatal("Out of virtual memory");
        },
        ::testing::ExitedWithCode(1), "sound closed\nwindow closed\nError: Out of virtual memory");
}

TEST(Mutex, LocksAndUnlocks) {
    VornMutex* m = vorn_mutex_new();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(vorn_mutex_lock(m), 1);
    vorn_mutex_unlock(m);
    vorn_mutex_free(m);
}

}  // namespace
