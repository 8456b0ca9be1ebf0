// Frames read back from the real window under the virtual display: the video
// frames on standard output run top row first; the read-back that screenshots
// take runs bottom row first, as the PNG writer expects it.
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "platform/vorn_window_headless.h"
#include "race/frame_output.h"

#include "support/temp_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FrameOutput : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "no display for the window tests";
            GTEST_SKIP() << "no display";
        }
        vorn_window_headless(0);
        w = vorn_gl_window_open("Skarvo", 64, 48, 0, 0, 16, 0, 0);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { vorn_gl_window_close(w); }

    // A frame whose top half is red and bottom half blue.
    bool draw_halves() {
        VornFrame* f = nullptr;
        for (int i = 0; i < 160 && !f; i++) {
            vorn_pump_messages(w);
            if (!(f = vorn_gl_begin_frame(w))) vorn_sleep(0, 1000000 / 16);
        }
        if (!f || f->width != 64 || f->height != 48) return false;
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 24, 64, 24);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return true;
    }

    VornWindow* w = nullptr;
};

TEST_F(FrameOutput, VideoFrameRunsFromTheTopRowDown) {
    ASSERT_TRUE(draw_halves());
    TempDir dir;
    std::string path = dir.path() + "frame.ppm";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    frame_write_ppm(w, 64, 48, out);
    std::fclose(out);
    vorn_gl_end_frame(w);
    std::string ppm = dir.read("frame.ppm");
    std::string head = "P6\n64 48\n255\n";
    ASSERT_EQ(ppm.size(), head.size() + 64 * 48 * 3);
    EXPECT_EQ(ppm.substr(0, head.size()), head);
    EXPECT_EQ(ppm.substr(head.size(), 3), std::string("\xff\x00\x00", 3));  // top left: red
    EXPECT_EQ(ppm.substr(ppm.size() - 3), std::string("\x00\x00\xff", 3));  // bottom right: blue
}

TEST_F(FrameOutput, ReadBackGivesTheBottomRowFirst) {
    ASSERT_TRUE(draw_halves());
    std::vector<uint8_t> rgb = frame_read_rgb(w, 64, 48);
    vorn_gl_end_frame(w);
    ASSERT_EQ(rgb.size(), size_t(64 * 48 * 3));
    EXPECT_EQ(std::string(rgb.begin(), rgb.begin() + 3), std::string("\x00\x00\xff", 3));  // blue
    EXPECT_EQ(std::string(rgb.end() - 3, rgb.end()), std::string("\xff\x00\x00", 3));    // red
}

}  // namespace
