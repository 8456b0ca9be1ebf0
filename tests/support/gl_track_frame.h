#pragma once
// A game frame on the virtual display for drawing a track: the terrain drawn
// through GL and the race's frame size that of the window; the terrain drawer
// and the render options are given back as they were.
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "world/terrain_gpu.h"

#include "support/gl_frame.h"

struct GlTrackFrameTest : GlGameFrameTest {
    TerrainGpu saved_gpu = g_terrain_gpu;
    RenderOptions saved_render = g_render;

    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_terrain_gpu = terrain_gpu_gl();
        g_race.frame_width = width;
        g_race.frame_height = height;
    }
    void TearDown() override {
        GlGameFrameTest::TearDown();
        g_terrain_gpu = saved_gpu;
        g_render = saved_render;
    }
};
