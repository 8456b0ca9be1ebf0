// A 1024 x 768 game frame set up as the menus are drawn: the frame size and
// projection of the race, no depth test, the view cleared to a plain sky, the
// menu screens registered.
#pragma once

#include "engine/race_state.h"
#include "race/play_state.h"
#include "ui/menu.h"
#include "world/projection.h"

#include "support/gl_frame.h"

struct MenuGlTest : GlGameFrameTest {
    float clear[3] = {0.1f, 0.3f, 0.6f};

    MenuGlTest() { width = 1024, height = 768; }
    void SetUp() override {
        GlGameFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_race.frame_width = width, g_race.frame_height = height;
        scene_set_projection(float(width), float(height), 90.0f);
        scene_frustum_extents(float(width), float(height), 90.0f, &g_race.frustum_hx, &g_race.frustum_hy);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(clear[0], clear[1], clear[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        menu_install();
    }
    void TearDown() override {
        g_menu = MenuState();
        GlGameFrameTest::TearDown();
    }
};
