#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "platform/vorn_options.h"
#include "platform/vorn_signals.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"

#include "support/fake_system.h"
#include "support/headless_window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

TEST(HeadlessWindow, FramesHaveTheRequestedSizeAndStopWhileBusyOrHidden) {
    HeadlessWindow w(800, 600);
    VornFrame* f = vorn_gl_begin_frame(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 800);
    EXPECT_EQ(f->height, 600);
    EXPECT_EQ(f->pixels, nullptr);
    EXPECT_EQ(f->pitch, 0);
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);  // one frame at a time
    EXPECT_EQ(vorn_gl_end_frame(w), 1);

    vorn_window_set_busy(w, 1);  // the user drags the window
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);
    vorn_window_set_busy(w, 0);
    ASSERT_NE(vorn_gl_begin_frame(w), nullptr);
    EXPECT_EQ(vorn_gl_end_frame(w), 1);

    vorn_headless_set_hidden(w, 1);
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);
    vorn_headless_set_hidden(w, 0);
    ASSERT_NE(vorn_gl_begin_frame(w), nullptr);
    EXPECT_EQ(vorn_gl_end_frame(w), 1);
    EXPECT_EQ(vorn_headless_frames(w), 3);
}

// Whether a frame can be begun now (ended again at once).
bool frame_now(VornWindow* w) {
    if (!vorn_gl_begin_frame(w)) return false;
    vorn_gl_end_frame(w);
    return true;
}

// A full-screen window without the focus draws nothing and is full screen
// again, at its size, when the focus is back; a windowed one goes on.
TEST(HeadlessWindow, FullScreenStepsAsideWhileTheFocusIsAway) {
    HeadlessWindow w(640, 480);
    vorn_headless_focus(w, 0);
    EXPECT_TRUE(frame_now(w)) << "windowed: nothing changes";
    vorn_headless_focus(w, 1);
    vorn_window_set_mode(w, 700, 500, VORN_WINDOW_FULLSCREEN);
    vorn_pump_messages(w);
    ASSERT_EQ(vorn_window_fullscreen(w), 1);
    vorn_headless_focus(w, 1);  // gaining a focus it had changes nothing
    EXPECT_TRUE(frame_now(w));
    vorn_headless_focus(w, 0);
    EXPECT_FALSE(frame_now(w));
    EXPECT_FALSE(frame_now(w));
    vorn_headless_focus(w, 1);
    ASSERT_TRUE(frame_now(w));
    EXPECT_EQ(vorn_window_fullscreen(w), 1);
    VornFrame* f = vorn_gl_begin_frame(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 800);  // the mode it had
    EXPECT_EQ(f->height, 600);
    vorn_gl_end_frame(w);
    // Back to windowed while away: the window is simply windowed.
    vorn_headless_focus(w, 0);
    vorn_window_set_mode(w, 640, 480, 0);
    vorn_pump_messages(w);
    EXPECT_TRUE(frame_now(w));
}

// While the user drags or resizes the window no frame begins: not while the
// moves keep coming, nor while the mouse button stays down; frames resume once
// the moves have settled.
TEST(HeadlessWindow, DraggingRefusesFramesUntilTheMovesSettle) {
    FakeSystem clock(5000);
    HeadlessWindow w;
    ASSERT_TRUE(frame_now(w));
    vorn_headless_drag(w, 1);
    EXPECT_FALSE(frame_now(w));
    clock.now_ms += 1000;  // held still, button down
    EXPECT_FALSE(frame_now(w));
    vorn_headless_drag(w, 0);  // let go
    clock.now_ms += 99;
    EXPECT_FALSE(frame_now(w));
    clock.now_ms += 1;
    EXPECT_TRUE(frame_now(w));
    EXPECT_TRUE(frame_now(w));
}

TEST(HeadlessWindow, EndWithoutBeginDoesNoHarmAndAFailedSwapIsReported) {
    HeadlessWindow w;
    EXPECT_EQ(vorn_gl_end_frame(w), 0);
    EXPECT_EQ(vorn_gl_end_frame(w), 0);
    ASSERT_NE(vorn_gl_begin_frame(w), nullptr);  // the mutex was not disturbed
    vorn_headless_fail_next_end(w);
    EXPECT_EQ(vorn_gl_end_frame(w), 0);
    ASSERT_NE(vorn_gl_begin_frame(w), nullptr);
    EXPECT_EQ(vorn_gl_end_frame(w), 1);
}

TEST(HeadlessWindow, ModeSwitchWaitsForThePumpOutsideAFrame) {
    HeadlessWindow w(640, 480);
    EXPECT_EQ(vorn_window_set_mode(w, 700, 500, VORN_WINDOW_FULLSCREEN), 1);
    EXPECT_EQ(vorn_window_fullscreen(w), 0);
    ASSERT_NE(vorn_gl_begin_frame(w), nullptr);
    vorn_pump_messages(w);  // inside the frame: not yet
    EXPECT_EQ(vorn_window_fullscreen(w), 0);
    vorn_gl_end_frame(w);
    vorn_pump_messages(w);
    EXPECT_EQ(vorn_window_fullscreen(w), 1);
    VornFrame* f = vorn_gl_begin_frame(w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 800);  // the smallest mode holding 700 x 500
    EXPECT_EQ(f->height, 600);
    vorn_gl_end_frame(w);

    vorn_window_set_mode(w, 2000, 2000, VORN_WINDOW_FULLSCREEN);
    vorn_pump_messages(w);
    int32_t rw = 0, rh = 0;
    vorn_window_requested_size(w, &rw, &rh);
    EXPECT_EQ(rw, 1024);  // nothing that big: the desktop
    EXPECT_EQ(rh, 768);

    vorn_window_set_mode(w, 0, 0, 0);
    vorn_pump_messages(w);
    EXPECT_EQ(vorn_window_fullscreen(w), 0);
    vorn_window_requested_size(w, &rw, &rh);
    EXPECT_EQ(rw, 1024);
}

TEST(HeadlessWindow, OpensAtTheDesktopSizeAndListsItsModes) {
    HeadlessWindow w(0, 0);
    int32_t rw = 0, rh = 0;
    vorn_window_requested_size(w, &rw, &rh);
    EXPECT_EQ(rw, 1024);
    EXPECT_EQ(rh, 768);
    const VornMode* m = vorn_modes_list();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0].width, 1024);
    int n = 0;
    while (m[n].width) n++;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(vorn_desktop_size(&rw, &rh), 1);
    EXPECT_EQ(vorn_gl_proc("glClear"), nullptr);
}

TEST(QuitSignals, EachBurstBecomesOneCloseEvent) {
    HeadlessWindow w;
    std::raise(SIGTERM);
    std::raise(SIGINT);
    uint32_t code = 0;
    int down = 0;
    ASSERT_EQ(vorn_event_next(w, &code, &down), 1);
    EXPECT_EQ(code, VORN_EV_CLOSE);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(vorn_event_next(w, &code, &down), 0);
    std::raise(SIGINT);  // still ours, the process lives on
    ASSERT_EQ(vorn_event_next(w, &code, &down), 1);
    EXPECT_EQ(code, VORN_EV_CLOSE);
}

TEST(QuitSignals, FullQueueKeepsTheRequestUntilThereIsRoom) {
    HeadlessWindow w;
    for (int i = 0; i < VORN_EVQ_SIZE; i++) w.push(0x1000 + 0x2d, i % 2 == 0, 1000);
    std::raise(SIGINT);
    vorn_pump_messages(w);  // no room: the request waits
    uint32_t code = 0;
    int down = 0;
    int events = 0, closes = 0;
    while (vorn_event_next(w, &code, &down)) {
        events++;
        if (code == VORN_EV_CLOSE) closes++;
    }
    EXPECT_EQ(events, VORN_EVQ_SIZE + 1);
    EXPECT_EQ(closes, 1);
}

TEST(QuitSignalsDeathTest, ClosedPipeDoesNotEndTheProgramWhileTheWindowIsOpen) {
    EXPECT_EXIT(
        {
            HeadlessWindow w;
            std::raise(SIGPIPE);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(QuitSignalsDeathTest, HandlersAreRestoredWhenTheWindowCloses) {
    EXPECT_EXIT(
        {
            { HeadlessWindow w; }
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(QuitSignalsDeathTest, TheProgramsHandlersOutliveTheWindow) {
    EXPECT_EXIT(
        {
            vorn_quit_signals_install();  // as start-up does, before any window
            { HeadlessWindow w; }
            std::raise(SIGTERM);  // still a request only
            if (!vorn_quit_signal_pending() || !vorn_quit_signal_take() || vorn_quit_signal_pending()) std::exit(3);
            vorn_quit_signals_restore();
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(WindowLog, OpenLogsTheOptionsAndCloseItsSteps) {
    vorn_log_reset_for_tests();
    vorn_options_reset_for_tests();
    setenv("VORN_OPTIONS", "[threaded:yes][dinput:off]", 1);
    TempDir dir;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    { HeadlessWindow w; }
    { HeadlessWindow again; }  // the options are logged once per run
    vorn_log_close();
    std::string log = dir.read("log.txt");
    auto count = [&](const std::string& s) {
        int n = 0;
        for (size_t p = log.find(s); p != std::string::npos; p = log.find(s, p + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("] Options:\n"), 1) << log;
    EXPECT_EQ(count("]  threaded: [on]\n"), 1) << log;
    EXPECT_EQ(count("] Message thread not available; running unthreaded\n"), 1);
    EXPECT_EQ(count("] DirectInput disabled\n"), 2);
    EXPECT_EQ(count("] Closing input devices\n"), 2);
    EXPECT_EQ(count("] Window shutdown complete\n"), 2);
    unsetenv("VORN_OPTIONS");
    vorn_options_reset_for_tests();
    vorn_log_reset_for_tests();
}

}  // namespace
