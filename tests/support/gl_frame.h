#pragma once
// A real window with its GL context under the virtual display of the test run,
// with one frame begun for the test to draw into and read back, the extensions
// set up and the GL texture driver installed. With CI set a missing display is
// a failure, not a skip. With SKARVO_SAVE_FRAMES set to a folder, frames read
// back are also written there as PNG files to look at.
// For tests of the engine and above.
#include "engine/font.h"
#include "engine/gl_setup.h"
#include "engine/image.h"
#include "engine/shader.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "engine/vfs_index.h"
#include "platform/vorn_error.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"
#include "support/temp_dir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct GlFrameTest : ::testing::Test {
    VornWindow* window = nullptr;
    int width = 320, height = 240;  // set in the fixture's constructor for another size

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "no display for the GL tests";
            GTEST_SKIP() << "no display";
        }
        // The virtual display now and then refuses a connection while the
        // machine is busy; a few attempts tell that from a real failure.
        for (int attempt = 0; attempt < 5 && !window; attempt++) {
            if (attempt) vorn_sleep(0, 200000);
            window = vorn_gl_window_open("Skarvo", width, height, 0, 0, 16, 0, 0);
        }
        ASSERT_NE(window, nullptr) << vorn_last_error();
        VornFrame* f = nullptr;
        for (int i = 0; i < 160 && !f; i++) {
            vorn_pump_messages(window);
            if (!(f = vorn_gl_begin_frame(window))) vorn_sleep(0, 1000000 / 16);
        }
        ASSERT_NE(f, nullptr) << "the window never showed";
        gl_init_extensions();
        tex_set_driver(tex_driver_gl());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glViewport(0, 0, width, height);
    }
    void TearDown() override {
        if (!window) return;
        shader_delete_all();
        tex_reset_for_tests();
        tex_set_driver(nullptr);
        gl_caps_reset_for_tests();
        vorn_gl_end_frame(window);
        vorn_gl_window_close(window);
        window = nullptr;
    }
    // The frame's pixels as 8-bit RGB, bottom row first; saved as name.png when asked.
    std::vector<uint8_t> read_frame(const std::string& name) const {
        std::vector<uint8_t> px(size_t(width) * size_t(height) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        if (const char* dir = std::getenv("SKARVO_SAVE_FRAMES"))
            img_write_png_rgb((std::string(dir) + "/" + name + ".png").c_str(), px.data(), width, height);
        return px;
    }
    // The pixel at x, y (GL rows: 0 is the bottom).
    const uint8_t* at(const std::vector<uint8_t>& rgb, int x, int y) const {
        return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

// The same frame with the generated game data as the data folder, a home
// folder of the test's own, and the fonts loaded from the data.
struct GlGameFrameTest : GlFrameTest {
    TempDir xdg;

    void SetUp() override {
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", SKARVO_GAME_DIR, 1);
        vfs_reset_for_tests();
        GlFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        font_init();
        ASSERT_NE(g_font_main.texture, 0u) << "no font sheet in the generated data";
    }
    void TearDown() override {
        font_shutdown();
        GlFrameTest::TearDown();
        vfs_reset_for_tests();
        unsetenv("QV_HOME");
    }
};
