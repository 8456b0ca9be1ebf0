#pragma once
// A 320x240 game frame on the virtual display for drawing the race scene:
// the track's frame, on the fixed-function path without plain shading.
#include "support/gl_track_frame.h"

#include <gtest/gtest.h>

struct RaceGlFrameTest : GlTrackFrameTest {
    RaceGlFrameTest() { width = 320, height = 240; }
    void SetUp() override {
        GlTrackFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_render.shaders_in_use = 0;
        g_render.plain_shading = 0;
    }
};
