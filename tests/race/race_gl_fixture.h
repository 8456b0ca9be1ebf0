#pragma once
// A 320x240 game frame on the virtual display for drawing the race scene: the
// terrain drawn through GL, the race's frame size that of the window, the
// fixed-function path without plain shading; the terrain drawer and the
// render options are given back as they were.
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "world/terrain_gpu.h"

#include "support/gl_frame.h"

#include <gtest/gtest.h>

struct RaceGlFrameTest : GlGameFrameTest {
    TerrainGpu saved_gpu = g_terrain_gpu;
    RenderOptions saved_render = g_render;

    RaceGlFrameTest() { width = 320, height = 240; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_terrain_gpu = terrain_gpu_gl();
        g_race.frame_width = width;
        g_race.frame_height = height;
        g_render.shaders_in_use = 0;
        g_render.plain_shading = 0;
    }
    void TearDown() override {
        GlGameFrameTest::TearDown();
        g_terrain_gpu = saved_gpu;
        g_render = saved_render;
    }
};
