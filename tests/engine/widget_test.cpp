// The widget kit through a recording back end: the menu area, row rectangles,
// label boxes and rows, hit tests, and keys and pointer on options, sliders
// and text fields.
#include "engine/widget.h"

#include "engine/font.h"
#include "engine/menu_keys.h"
#include "engine/race_state.h"

#include "font_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the kit drew, with quads placed by the translations in force (the
// recorder keeps translations only; the scale is noted).
struct Drawn {
    struct Quad {
        float r, g, b, a, x0, y0, x1, y1;
        bool solid;
    };
    struct Text {
        float x, y, a;
        std::string text;
    };
    std::vector<Quad> quads;
    std::vector<Text> texts;
    std::vector<float> scales;
    std::vector<std::pair<float, float>> stack{{0, 0}};
    int depth = 0;
};
Drawn* g_drawn = nullptr;

const WidgetPainter kRecorder = {
    [] {
        g_drawn->stack.push_back(g_drawn->stack.back());
        g_drawn->depth++;
    },
    [] {
        g_drawn->stack.pop_back();
        g_drawn->depth--;
    },
    [](float x, float y, float) {
        g_drawn->stack.back().first += x;
        g_drawn->stack.back().second += y;
    },
    [](float s) { g_drawn->scales.push_back(s); },
    [](float r, float g, float b, float a, float x0, float y0, float x1, float y1) {
        auto [ox, oy] = g_drawn->stack.back();
        g_drawn->quads.push_back({r, g, b, a, x0 + ox, y0 + oy, x1 + ox, y1 + oy, false});
    },
    [](float r, float g, float b, float x0, float y0, float x1, float y1) {
        auto [ox, oy] = g_drawn->stack.back();
        g_drawn->quads.push_back({r, g, b, 1, x0 + ox, y0 + oy, x1 + ox, y1 + oy, true});
    },
    [](float, float, float, float a, const char* text) {
        auto [ox, oy] = g_drawn->stack.back();
        g_drawn->texts.push_back({ox, oy, a, text});
    },
};

struct Widgets : ::testing::Test {
    Drawn drawn;
    void SetUp() override {
        g_drawn = &drawn;
        widget_set_painter(&kRecorder);
        face_printable(&g_font_main);  // every character half a unit wide
        g_menu_keys = {};
        g_menu_keys.left = 1001, g_menu_keys.right = 1002, g_menu_keys.enter = 1003;
        g_menu_keys.keypad_enter = 1004, g_menu_keys.cursor_left = 1005;
        window(1024, 768);
    }
    void TearDown() override {
        widget_set_painter(nullptr);
        font_face_free(&g_font_main);
        g_menu_keys = {};
        g_race.pointer_x = g_race.pointer_y = 0;
    }
    // A window with frustum extents of the same aspect (height 1 at distance 1).
    static void window(int w, int h) {
        g_race.frame_width = w;
        g_race.frame_height = h;
        g_race.frustum_hy = 1;
        g_race.frustum_hx = float(w) / float(h);
    }
    static void pointer(int x, int y) {
        g_race.pointer_x = x;
        g_race.pointer_y = y;
    }
    // The pen of a menu frame, the transform popped again.
    MenuPen frame(float dx = 0, float dy = 0) {
        MenuPen pen;
        widget_begin_frame(kWidgetMenuUnits, dx, dy, &pen);
        widget_end();
        return pen;
    }
};

TEST_F(Widgets, MenuAreaIsFourByThreeAndCentred) {
    struct Case {
        int w, h;
        float scale, left, top;  // pixels per unit; the area's top-left corner in window pixels
    } cases[] = {
        {1920, 1080, 33.75f, 240, 0},  // wider: 1440 pixels wide, centred across
        {1024, 1024, 24, 0, 128},      // taller: 1024 x 768, centred down
        {1024, 768, 24, 0, 0},
        {640, 480, 15, 0, 0},
    };
    for (const Case& c : cases) {
        window(c.w, c.h);
        MenuPen pen = frame();
        EXPECT_FLOAT_EQ(pen.scale_x, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(pen.scale_y, -c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(pen.x * pen.scale_x, c.left, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(pen.y * pen.scale_y, c.top, 1e-3) << c.w << "x" << c.h;
        // A row across the area's whole width ends at its right edge.
        WidgetRect r = widget_row_rect(pen, kWidgetMenuUnits * 4 / 3);
        EXPECT_NEAR(r.x1, c.left + c.scale * kWidgetMenuUnits * 4 / 3, 1) << c.w << "x" << c.h;
    }
    EXPECT_EQ(drawn.depth, 0);
}

TEST_F(Widgets, RowsStoreTheirRectanglesWhereTheyAreDrawn) {
    MenuPen pen;
    MenuButton a{"Start", {}}, b{"Quit", {}}, hidden{"Hidden", {}};
    widget_begin_frame(kWidgetMenuUnits, 2, -3, &pen);
    widget_draw_button_hl(&a, 1, pen, kWidgetRowWidth, 0.5f);
    widget_translate(&pen, 0, -1.5f);
    widget_draw_button_hl(&b, 0, pen, kWidgetRowWidth, 0.5f);
    widget_end();
    widget_rect_clear(&hidden.rect);
    // 24 pixels a unit: x 2..17 units, the first row y -3..-2, the second 1.5 lower.
    EXPECT_EQ(a.rect.x0, 48);
    EXPECT_EQ(a.rect.y0, 48);
    EXPECT_EQ(a.rect.x1, 408);
    EXPECT_EQ(a.rect.y1, 72);
    EXPECT_EQ(b.rect.y0, 84);
    EXPECT_EQ(b.rect.y1, 108);

    const WidgetRect* list[] = {&hidden.rect, &a.rect, &b.rect, nullptr};
    struct Case {
        int x, y, hit;
    } cases[] = {
        {100, 60, 1}, {100, 100, 2}, {100, 78, -1},  // between the rows
        {48, 60, -1}, {408, 60, -1}, {100, 48, -1},  // edges are outside
        {49, 49, 1},  {-1, -1, -1},                  // the hidden row is never hit
    };
    for (const Case& c : cases) {
        pointer(c.x, c.y);
        EXPECT_EQ(widget_find_hit(list), c.hit) << c.x << "," << c.y;
    }
    EXPECT_EQ(widget_find_hit(nullptr), -1);
}

TEST_F(Widgets, LabelBoxIsFiveQuadsWithTheTextAligned) {
    struct Case {
        const char* text;
        float width, align;
        float box_width, text_x;
    } cases[] = {
        {"abcd", 15, 0, 15, 0},
        {"abcd", 15, 0.5f, 15, 6.5f},
        {"abcd", 15, 1, 15, 13},
        {"abcd", 1, 0.5f, 2, 0},  // a longer text widens the box
        {nullptr, 4, 0.5f, 4, 2},
    };
    const UiColour tc{1, 1, 1, 1}, bc{0.5f, 0.25f, 0, 0.25f};
    const float b = kWidgetBorder;
    for (const Case& c : cases) {
        drawn = Drawn{};
        widget_draw_label_box(c.text, tc, bc, c.width, c.align);
        const float w = c.box_width;
        const float expect[5][4] = {{-b, 1, w + b, 1 + b}, {-b, -b, w + b, 0}, {-b, 0, 0, 1}, {w, 0, w + b, 1}, {-b, -b, w + b, 1 + b}};
        ASSERT_EQ(drawn.quads.size(), 5u);
        for (int i = 0; i < 5; i++) {
            const Drawn::Quad& q = drawn.quads[size_t(i)];
            EXPECT_FLOAT_EQ(q.x0, expect[i][0]) << i;
            EXPECT_FLOAT_EQ(q.y0, expect[i][1]) << i;
            EXPECT_FLOAT_EQ(q.x1, expect[i][2]) << i;
            EXPECT_FLOAT_EQ(q.y1, expect[i][3]) << i;
            EXPECT_FLOAT_EQ(q.a, bc.a);
        }
        ASSERT_EQ(drawn.texts.size(), 1u);
        EXPECT_FLOAT_EQ(drawn.texts[0].x, c.text_x) << (c.text ? c.text : "NULL");
        EXPECT_EQ(drawn.depth, 0);
    }
}

TEST_F(Widgets, OptionSliderAndFieldRowsSplitTheirWidth) {
    MenuPen pen{1, -2, 24, -24};
    const float b = kWidgetBorder;
    const char* items[] = {"Low", "High"};
    MenuOption opt{"Detail", items, 2, 1, {}};
    widget_draw_option(&opt, 1, pen, 15, 0, 0.5f);
    // Label box 7.5 - b wide, the item's box shifted by 7.5 + b in the selected colours.
    ASSERT_EQ(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.texts[1].text, "High");
    EXPECT_FLOAT_EQ(drawn.texts[1].x, 7.5f + b);
    EXPECT_FLOAT_EQ(drawn.quads[4].x1, 7.5f - b + b);
    EXPECT_FLOAT_EQ(drawn.quads[9].x0, 7.5f + b - b);
    EXPECT_FLOAT_EQ(drawn.quads[9].x1, 7.5f + b + 7.5f - b + b);
    EXPECT_FLOAT_EQ(drawn.quads[9].a, kUiSelected.box.a);
    EXPECT_EQ(opt.rect.x0, 24);
    EXPECT_EQ(opt.rect.x1, 384);

    // The slider's value box is as wide as "1000.00" (3.5 units), its track
    // from 9 + b to 15, the fill bar half way at 75 of 50..100.
    drawn = Drawn{};
    MenuSlider sl{"Volume", 75, 1, 50, 100, {}, 0, 0};
    widget_draw_slider(&sl, 0, pen, 15, 0, 0.6f);
    EXPECT_EQ(drawn.texts[1].text, "75.00");
    EXPECT_FLOAT_EQ(drawn.texts[1].x, 9 - 3.5f - b + 3.5f - 2.5f);  // right-aligned in its box
    const float t = 9 + b;
    EXPECT_EQ(sl.track_x0, int(std::floor((1 + t) * 24)));
    EXPECT_EQ(sl.track_x1, 16 * 24);
    const Drawn::Quad& fill = drawn.quads.back();
    EXPECT_FLOAT_EQ(fill.x0, t);
    EXPECT_FLOAT_EQ(fill.x1, t + (15 - t) * 0.5f);
    EXPECT_FLOAT_EQ(fill.a, kUiNormal.text.a);

    // A selected field shows the cursor under the character at the cursor.
    drawn = Drawn{};
    char name[64] = "Rider";
    MenuTextField f{"Name", 63, name, 2, 1, {}};
    widget_draw_textfield(&f, 1, pen, 15, 0, 0.5f);
    ASSERT_EQ(drawn.texts.back().text, "Rider");
    auto cursor = std::find_if(drawn.quads.begin(), drawn.quads.end(), [](const Drawn::Quad& q) { return q.solid; });
    ASSERT_NE(cursor, drawn.quads.end());
    EXPECT_FLOAT_EQ(cursor->x0, 7.5f + b + 1.0f);
    EXPECT_FLOAT_EQ(cursor->x1, 7.5f + b + 1.5f);
    EXPECT_FLOAT_EQ(cursor->r, 0.5f);
    EXPECT_EQ(drawn.depth, 0);

    // Past the end nothing; at the end a space's width.
    drawn = Drawn{};
    widget_draw_cursor(&f, 1, 1, 1, 6);
    EXPECT_TRUE(drawn.quads.empty());
    widget_draw_cursor(&f, 1, 1, 1, 5);
    ASSERT_EQ(drawn.quads.size(), 1u);
    EXPECT_FLOAT_EQ(drawn.quads[0].x0, 2.5f);
    EXPECT_FLOAT_EQ(drawn.quads[0].x1, 3.0f);
}

TEST_F(Widgets, OptionKeysStepAndWrap) {
    const char* items[] = {"a", "b", "c"};
    struct Case {
        int32_t index;
        uint32_t key;
        bool inside;
        int returned, after;
    } cases[] = {
        {2, 1002, false, 3, 0},   // right at the end wraps
        {0, 1001, false, -1, 2},  // left at the start wraps
        {1, 1003, false, 2, 2},   // enter
        {1, 1004, false, 2, 2},   // keypad enter
        {1, 32, false, 2, 2},     // space
        {1, 1005, true, 2, 2},    // a click on the row
        {1, 1005, false, 1, 1},   // a click elsewhere
        {1, 'x', false, 1, 1},
    };
    for (const Case& c : cases) {
        MenuOption o{"Choice", items, 3, c.index, {10, 10, 100, 30}};
        pointer(c.inside ? 50 : 200, 20);
        EXPECT_EQ(widget_option_key(&o, c.key), c.returned) << c.index << " key " << c.key;
        EXPECT_EQ(o.index, c.after) << c.index << " key " << c.key;
    }
    MenuOption empty{"None", nullptr, 0, 0, {}};
    widget_option_key(&empty, 1002);
    EXPECT_EQ(empty.index, 0);
    EXPECT_STREQ(widget_option_text(&empty), "");

    MenuOption named{"Choice", items, 3, 0, {}};
    EXPECT_EQ(widget_option_set_by_name(&named, "c"), 1);
    EXPECT_EQ(named.index, 2);
    EXPECT_EQ(widget_option_set_by_name(&named, "C"), 0);
    EXPECT_EQ(named.index, 2);
}

TEST_F(Widgets, SliderKeysAndPointer) {
    // Track from 100 to 300 pixels in a row 50..350 x 10..30; 0..50 by 1.
    struct Case {
        double value;
        uint32_t key;
        int x, y;
        double after;
    } cases[] = {
        {20, 1002, 0, 0, 21},
        {50, 1002, 0, 0, 50},       // held at the top
        {0, 1001, 0, 0, 0},
        {20, 1005, 150, 20, 13},    // a quarter along: 12.5 rounds up
        {20, kWidgetDragKey, 150, 20, 13},
        {20, 1005, 90, 20, 0},      // 10 pixels left of the track
        {20, 1005, 310, 20, 50},
        {20, 1005, 84, 20, 20},     // beyond the 15-pixel slack
        {20, 1005, 150, 40, 20},    // below the row
        {20, 1005, 150, 30, 20},    // on its edge
        {20, 'x', 150, 20, 20},
    };
    for (const Case& c : cases) {
        MenuSlider s{"Laps", c.value, 1, 0, 50, {50, 10, 350, 30}, 100, 300};
        pointer(c.x, c.y);
        widget_slider_key(&s, c.key);
        EXPECT_DOUBLE_EQ(s.value, c.after) << c.value << " key " << c.key << " at " << c.x << "," << c.y;
    }
    // Steps are stored in single precision.
    MenuSlider fine{"Gain", 0.1, 0.1, 0, 1, {}, 0, 0};
    widget_slider_key(&fine, 1002);
    EXPECT_DOUBLE_EQ(fine.value, double(float(0.2)));
    // A track of no length or a zero step leaves the value alone.
    MenuSlider flat{"Flat", 5, 0, 0, 10, {0, 0, 100, 100}, 50, 50};
    pointer(50, 50);
    widget_slider_key(&flat, 1005);
    EXPECT_DOUBLE_EQ(flat.value, 5);

    MenuSlider typed{"Laps", 3, 1, 0, 50, {}, 0, 0};
    struct Text {
        const char* text;
        int ok;
        double value;
    } texts[] = {{"12.5", 1, 12.5}, {"75", 1, 50}, {"-3", 1, 0}, {"abc", 0, 0}, {"nan", 0, 0}, {" 7 laps", 1, 7}};
    for (const Text& t : texts) {
        EXPECT_EQ(widget_slider_set_text(&typed, t.text), t.ok) << t.text;
        EXPECT_DOUBLE_EQ(typed.value, t.value) << t.text;
    }
}

TEST_F(Widgets, TextFieldEditing) {
    struct Case {
        const char* before;
        int32_t capacity, insert, cursor;
        uint32_t key;
        const char* after;
        int32_t cursor_after;
    } cases[] = {
        {"999", 3, 0, 3, '1', "999", 3},         // "Number" full: typing ignored
        {"999", 3, 0, 0, '1', "199", 1},         // overwrite
        {"12", 3, 0, 2, '3', "123", 3},          // overwriting at the end appends
        {"abc", 5, 1, 1, 'X', "aXbc", 2},        // insert
        {"abcde", 5, 1, 1, 'X', "aXbcd", 2},     // full: the last character falls off
        {"abc", 5, 1, 3, 'd', "abcd", 4},
        {"abc", 5, 1, 0, 8, "abc", 0},           // backspace at the start
        {"abc", 5, 1, 2, 8, "ac", 1},
        {"abc", 5, 1, 1, 127, "ac", 1},          // delete
        {"abc", 5, 1, 3, 127, "abc", 3},
        {"abc", 5, 1, 0, 1001, "abc", 0},        // left, clamped
        {"abc", 5, 1, 3, 1002, "abc", 3},        // right, clamped
        {"abc", 5, 1, 1, 1002, "abc", 2},
        {"abc", 5, 1, 1, 300, "abc", 1},         // codes above 255
        {"abc", 5, 1, 1, 200, "abc", 1},         // bytes above 127
        {"abc", 5, 1, 1, '\t', "abc", 1},
        {"abc", 5, 1, 1, ' ', "a bc", 2},
        {"abc", 5, 1, 1, '~', "a~bc", 2},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, 'Z', sizeof buf);
        std::strcpy(buf, c.before);
        buf[c.capacity] = 0;  // the field's buffer ends at its capacity
        MenuTextField f{"Field", c.capacity, buf, c.cursor, c.insert, {}};
        widget_textfield_key(&f, c.key);
        EXPECT_STREQ(buf, c.after) << c.before << " key " << c.key;
        EXPECT_EQ(f.cursor, c.cursor_after) << c.before << " key " << c.key;
        EXPECT_EQ(buf[c.capacity], 0) << c.before << " key " << c.key;
    }
    char buf[4] = "abc";
    MenuTextField f{"Number", 3, buf, 3, 0, {}};
    EXPECT_EQ(widget_textfield_set(&f, "123456"), 1);
    EXPECT_STREQ(buf, "123");
    widget_textfield_set(&f, "");
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(f.cursor, 0);
}

TEST_F(Widgets, ButtonsActivateByKeyOrByAClickOnThem) {
    MenuButton b{"Go", {10, 10, 100, 30}};
    pointer(50, 20);
    EXPECT_TRUE(widget_button_activated(&b, 1003));
    EXPECT_TRUE(widget_button_activated(&b, 1004));
    EXPECT_TRUE(widget_button_activated(&b, 32));
    EXPECT_TRUE(widget_button_activated(&b, 1005));
    EXPECT_FALSE(widget_button_activated(&b, 1002));
    EXPECT_FALSE(widget_button_activated(&b, 0));  // unknown keys have code 0
    pointer(5, 20);
    EXPECT_FALSE(widget_button_activated(&b, 1005));
}

}  // namespace
