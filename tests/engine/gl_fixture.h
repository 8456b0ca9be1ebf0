#pragma once
// A real window with its GL context under the virtual display, inside one
// frame, with the extensions set up and the GL texture driver installed.
// Without a display the tests skip, unless CI is set (then they fail).
#include "engine/gl_setup.h"
#include "engine/shader.h"
#include "engine/tex_driver.h"
#include "engine/texture.h"
#include "platform/vorn_error.h"
#include "platform/vorn_events.h"
#include "platform/vorn_time.h"
#include "platform/vorn_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

struct GlFixture : ::testing::Test {
    int width = 64, height = 64;  // a fixture built on this one may ask for another size
    VornWindow* w = nullptr;
    bool in_frame = false;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            if (std::getenv("CI")) FAIL() << "no display for the GL tests";
            GTEST_SKIP() << "no display";
        }
        w = vorn_gl_window_open("Skarvo", width, height, 0, 0, 16, 0, 0);
        ASSERT_NE(w, nullptr) << vorn_last_error();
        for (int i = 0; i < 160 && !in_frame; i++) {
            vorn_pump_messages(w);
            in_frame = vorn_gl_begin_frame(w) != nullptr;
            if (!in_frame) vorn_sleep(0, 1000000 / 16);
        }
        ASSERT_TRUE(in_frame);
        gl_init_extensions();
        tex_set_driver(tex_driver_gl());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glViewport(0, 0, width, height);
    }
    void TearDown() override {
        shader_delete_all();
        tex_reset_for_tests();
        tex_set_driver(nullptr);
        gl_caps_reset_for_tests();
        if (in_frame) vorn_gl_end_frame(w);
        vorn_gl_window_close(w);
    }

    // The colour at a pixel of the back buffer (0..255 each).
    void read_rgb(int x, int y, int rgb[3]) {
        unsigned char px[3] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
        for (int i = 0; i < 3; i++) rgb[i] = px[i];
    }
};
