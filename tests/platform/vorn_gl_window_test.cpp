// The real SDL window with its OpenGL context, under the virtual display of the
// test run. With CI set a missing display is a failure, not a skip.
#include "platform/vorn_error.h"
#include "platform/vorn_events.h"
#include "platform/vorn_log.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"

#include "support/temp_dir.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct GlWindow : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "no display for the window tests";
            GTEST_SKIP() << "no display";
        }
        // The virtual display now and then refuses a connection while the
        // machine is busy; a few attempts tell that from a real failure.
        for (int attempt = 0; attempt < 5 && !w; attempt++) {
            if (attempt) vorn_sleep(0, 200000);
            w = vorn_gl_window_open("Skarvo", 320, 240, 0, 0, 16, 0, 0);
        }
        ASSERT_NE(w, nullptr) << vorn_last_error();
    }
    void TearDown() override { vorn_gl_window_close(w); }

    // Start-up waits the same way for the window to show.
    VornFrame* wait_for_frame() {
        for (int i = 0; i < 160; i++) {
            vorn_pump_messages(w);
            if (VornFrame* f = vorn_gl_begin_frame(w)) return f;
            vorn_sleep(0, 1000000 / 16);
        }
        return nullptr;
    }

    VornWindow* w = nullptr;
};

TEST_F(GlWindow, ClearsToTheStartUpColourAndReadsItBack) {
    VornFrame* f = wait_for_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 320);
    EXPECT_EQ(f->height, 240);
    EXPECT_NE(vorn_gl_proc("glGenBuffers"), nullptr);
    glClearColor(0.196f, 0.6f, 0.8f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4 * 4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(150, 110, 2, 2, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(px[3 * i + 0], 50, 2);
        EXPECT_NEAR(px[3 * i + 1], 153, 2);
        EXPECT_NEAR(px[3 * i + 2], 204, 2);
    }
    EXPECT_EQ(vorn_gl_end_frame(w), 1);
    EXPECT_EQ(vorn_gl_end_frame(w), 0);
}

TEST_F(GlWindow, WindowedModeSwitchResizesAtThePump) {
    ASSERT_NE(wait_for_frame(), nullptr);
    vorn_gl_end_frame(w);
    vorn_window_set_mode(w, 400, 300, 0);
    VornFrame* f = nullptr;
    for (int i = 0; i < 100; i++) {
        vorn_pump_messages(w);
        f = vorn_gl_begin_frame(w);
        if (f && f->width == 400) break;
        if (f) vorn_gl_end_frame(w);
        f = nullptr;
        vorn_sleep(0, 20000);
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->height, 300);
    vorn_gl_end_frame(w);
    int32_t rw = 0, rh = 0;
    vorn_window_requested_size(w, &rw, &rh);
    EXPECT_EQ(rw, 400);
    EXPECT_EQ(rh, 300);
}

TEST_F(GlWindow, HiddenWindowGivesNoFrame) {
    ASSERT_NE(wait_for_frame(), nullptr);
    vorn_gl_end_frame(w);
    SDL_Window* native = SDL_GL_GetCurrentWindow();
    ASSERT_NE(native, nullptr);
    SDL_HideWindow(native);
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);
    SDL_ShowWindow(native);
    EXPECT_NE(wait_for_frame(), nullptr);
    vorn_gl_end_frame(w);
}

// SDL's events reach the queue in order, and a flood larger than the queue is
// not lost: what does not fit waits for the next fetch.
TEST_F(GlWindow, SdlEventsArriveAndAFloodLosesNoRelease) {
    vorn_pump_messages(w);
    uint32_t code = 0;
    int down = 0;
    while (vorn_event_next(w, &code, &down)) {
    }
    for (int i = 0; i < 300; i++) {
        SDL_Event ev{};
        ev.type = i % 2 ? SDL_KEYUP : SDL_KEYDOWN;
        ev.key.state = i % 2 ? SDL_RELEASED : SDL_PRESSED;
        ev.key.keysym.scancode = SDL_SCANCODE_X;
        ev.key.keysym.sym = SDLK_x;
        ev.key.windowID = 0;
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    }
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    vorn_pump_messages(w);
    int presses = 0, releases = 0, closes = 0;
    int expect_down = 1;
    while (vorn_event_next(w, &code, &down)) {
        if (code == VORN_EV_CLOSE) {
            closes++;
            continue;
        }
        EXPECT_EQ(code, 0x102du);
        EXPECT_EQ(down, expect_down);
        expect_down = !expect_down;
        (down ? presses : releases)++;
    }
    EXPECT_EQ(presses, 150);
    EXPECT_EQ(releases, 150);
    EXPECT_EQ(closes, 1);
}

// A dropped file's name is SDL's copy for the taker to free.
TEST_F(GlWindow, DroppedFileNamesAreFreed) {
    vorn_pump_messages(w);
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup("/tmp/dropped.txt");
    ASSERT_EQ(SDL_PushEvent(&drop), 1);
    int held = SDL_GetNumAllocations();
    vorn_pump_messages(w);
    EXPECT_EQ(SDL_PeepEvents(&drop, 1, SDL_PEEKEVENT, SDL_DROPFILE, SDL_DROPFILE), 0);
    EXPECT_EQ(SDL_GetNumAllocations(), held - 1);
}

void push_window_event(uint8_t what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    ev.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
}

bool sdl_fullscreen() { return SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN; }

// The focus rule on the real window: losing the focus, a full-screen window
// leaves full screen (the desktop's own mode) and draws nothing; with the
// focus back it is full screen again. Other tests' windows on the same display
// may move the real focus meanwhile, and the switch's own moves hold frames
// back for a moment, so each step is tried for half a second.
TEST_F(GlWindow, FullScreenStepsAsideWhileTheFocusIsAway) {
    vorn_window_set_mode(w, 0, 0, VORN_WINDOW_FULLSCREEN);
    vorn_pump_messages(w);
    ASSERT_EQ(vorn_window_fullscreen(w), 1);
    auto settles = [&](uint8_t what, bool full) {
        for (int tries = 0; tries < 25; tries++) {
            push_window_event(what);
            vorn_pump_messages(w);
            VornFrame* f = vorn_gl_begin_frame(w);
            if (f) vorn_gl_end_frame(w);
            if (sdl_fullscreen() == full && (f != nullptr) == full) return true;
            vorn_sleep(0, 20000);
        }
        return false;
    };
    EXPECT_TRUE(settles(SDL_WINDOWEVENT_FOCUS_LOST, false)) << "the desktop has its own mode back, no frames";
    EXPECT_EQ(vorn_window_fullscreen(w), 1) << "still a full-screen window, stepped aside";
    EXPECT_TRUE(settles(SDL_WINDOWEVENT_FOCUS_GAINED, true));
}

// While the window is moved no frame begins; frames resume once the moves settle.
TEST_F(GlWindow, DraggingRefusesFrames) {
    ASSERT_NE(wait_for_frame(), nullptr);
    vorn_gl_end_frame(w);
    push_window_event(SDL_WINDOWEVENT_MOVED);
    vorn_pump_messages(w);
    EXPECT_EQ(vorn_gl_begin_frame(w), nullptr);
    VornFrame* f = wait_for_frame();
    EXPECT_NE(f, nullptr);
    if (f) vorn_gl_end_frame(w);
}

TEST(GlWindowLog, OpenAndCloseLogTheirSteps) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        if (std::getenv("CI")) FAIL() << "no display for the window tests";
        GTEST_SKIP() << "no display";
    }
    vorn_log_reset_for_tests();
    TempDir dir;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    VornWindow* w = vorn_gl_window_open("Skarvo", 0, 0, 0, 0, 16, 0, 0);
    ASSERT_NE(w, nullptr);
    int32_t rw = 0, rh = 0, dw = 0, dh = 0;
    vorn_window_requested_size(w, &rw, &rh);
    EXPECT_EQ(vorn_desktop_size(&dw, &dh), 1);
    EXPECT_EQ(rw, dw);  // 0 x 0 asks for the desktop size
    EXPECT_EQ(rh, dh);
    vorn_gl_window_close(w);
    vorn_log_close();
    std::string log = dir.read("log.txt");
    const char* steps[] = {"] Options:\n",           "] Creating window\n",  "] Creating OpenGL context\n",
                           "] WM_SIZE message ",       "] Deleting OpenGL context\n", "] Closing input devices\n",
                           "] Destroying window\n",   "] Window shutdown complete\n"};
    size_t at = 0;
    for (const char* step : steps) {
        size_t p = log.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " in\n" << log;
        if (p != std::string::npos) at = p;
    }
    vorn_log_reset_for_tests();
}

// Without a display there is no window, though SDL would settle for a driver
// that shows nothing; asked for by name, that driver serves.
TEST(GlWindowFailure, NoDisplayNoWindowUnlessAnInvisibleDriverIsAsked) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(vorn_gl_window_open("Skarvo", 320, 240, 0, 0, 16, 0, 0), nullptr);
    EXPECT_STREQ(vorn_last_error(), "No display to show the window on (set DISPLAY)\n");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    VornWindow* w = vorn_gl_window_open("Skarvo", 320, 240, 0, 0, 16, 0, 0);
    EXPECT_NE(w, nullptr) << vorn_last_error();
    vorn_gl_window_close(w);
    unsetenv("SDL_VIDEODRIVER");
}

// A display that keeps refusing is tried for a while, and the log says so;
// then there is no window rather than an invisible one.
TEST(GlWindowFailure, ARefusingDisplayIsTriedAgainThenGivesNoWindow) {
    vorn_log_reset_for_tests();
    TempDir dir;
    vorn_log_directive((dir.path() + "log.txt").c_str());
    setenv("DISPLAY", ":65123", 1);  // no server there
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(vorn_gl_window_open("Skarvo", 320, 240, 0, 0, 16, 0, 0), nullptr);
    EXPECT_STREQ(vorn_last_error(), "No display to show the window on (set DISPLAY)\n");
    vorn_log_close();
    std::string log = dir.read("log.txt");
    size_t first = log.find("] SDL video: the display :65123 refused (offscreen); trying again\n");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("] SDL video: 20 more tries, now on 'offscreen'\n", first), std::string::npos) << log;
    vorn_log_reset_for_tests();
}

TEST(GlWindowFailure, NoGlDriverGivesNullAndAnError) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // a video driver without OpenGL
    EXPECT_EQ(vorn_gl_window_open("Skarvo", 320, 240, 0, 0, 16, 0, 0), nullptr);
    EXPECT_STREQ(vorn_last_error(), "Can't create window!\n");
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
