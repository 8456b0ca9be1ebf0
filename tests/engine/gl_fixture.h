#pragma once
// The engine's GL tests: a 64 x 64 frame of the shared GL test window.
#include "support/gl_frame.h"

struct GlFixture : GlFrameTest {
    static constexpr int kWidth = 64, kHeight = 64;
    GlFixture() { width = kWidth, height = kHeight; }

    // The colour at a pixel of the back buffer (0..255 each).
    void read_rgb(int x, int y, int rgb[3]) {
        unsigned char px[3] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
        for (int i = 0; i < 3; i++) rgb[i] = px[i];
    }
};
