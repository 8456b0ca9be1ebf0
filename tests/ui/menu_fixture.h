#pragma once
// The menus installed over the main loop on a headless window: key events go
// through the loop's dispatcher a frame at a time, and screens are drawn with
// a back end that keeps only the texts (rectangles are stored as always).
#include "race/loop_fixture.h"

#include "engine/race_state.h"
#include "engine/widget.h"
#include "platform/vorn_keys.h"
#include "race/app_hooks.h"
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

inline std::vector<std::string>* g_menu_texts = nullptr;

inline const WidgetPainter kMenuTextRecorder = {
    [] {}, [] {}, [](float, float, float) {}, [](float) {},
    [](float, float, float, float, float, float, float, float) {},
    [](float, float, float, float, float, float, float) {},
    [](float, float, float, float, const char* text) {
        if (g_menu_texts) g_menu_texts->push_back(text);
    },
};

struct MenuDriver {
    MainLoop L;
    VornWindow* w = nullptr;
    std::vector<std::string> texts;

    void open_menus() {
        w = loop_open_window(&L);
        ASSERT_NE(w, nullptr);
        app_hooks_reset();
        menu_install();
        widget_set_painter(&kMenuTextRecorder);
        g_menu_texts = &texts;
        // 1024 x 768 behind a 90-degree frustum, as the views set it.
        g_race.frame_width = 1024, g_race.frame_height = 768;
        g_race.frustum_hx = 1, g_race.frustum_hy = 0.75f;
        g_race.pointer_x = g_race.pointer_y = 0;
    }
    void close_menus() {
        g_menu_texts = nullptr;
        widget_set_painter(nullptr);
        app_hooks_reset();
        if (w) loop_close_window(w);
        g_menu = MenuState();
        g_quit = 0;
    }
    uint32_t key(const char* name) {
        uint32_t c = 0;
        EXPECT_TRUE(vorn_key_code(w, &c, name)) << name;
        return c;
    }
    // One frame's events: each key pressed and released, in order; then the
    // frame's end clears the latch as the loop does.
    void frame(std::initializer_list<const char*> keys) {
        L.tick_menu_screen = g_menu.screen;
        for (const char* k : keys) {
            uint32_t c = key(k);
            loop_dispatch_event(&L, c, 1);
            loop_dispatch_event(&L, c, 0);
        }
        g_menu.changed = 0;
    }
    // Each key in a frame of its own.
    void frames(std::initializer_list<const char*> keys) {
        for (const char* k : keys) frame({k});
    }
    // Draws the open screen; returns the texts drawn.
    const std::vector<std::string>& draw() {
        texts.clear();
        menu_draw_screen();
        return texts;
    }
    static void point_at(const WidgetRect& r) {
        g_race.pointer_x = (r.x0 + r.x1) / 2;
        g_race.pointer_y = (r.y0 + r.y1) / 2;
    }
    bool drew(const std::string& text) {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
};

struct MenuLoop : ::testing::Test, MenuDriver {
    void SetUp() override { open_menus(); }
    void TearDown() override { close_menus(); }
};
