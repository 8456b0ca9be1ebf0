// The menu framework: the cursor rules, Esc and the one-screen-a-frame latch
// through the main loop's dispatcher, the list chooser, the stand-in screens
// and the exit confirmation.
#include "menu_fixture.h"

#include <array>
#include <string_view>

namespace {

// shown: '1' a row that can be reached, '0' one that is hidden or empty.
std::vector<uint8_t> rows(std::string_view shown) {
    std::vector<uint8_t> v;
    for (char c : shown) v.push_back(c == '1');
    return v;
}

TEST(MenuCursor, SkipsHiddenRowsInTheDirectionOfTravelAndClamps) {
    struct Case {
        const char* shown;
        int row, dir, expect;
    } cases[] = {
        {"11111", 2, +1, 3},      // a plain step
        {"11111", 4, +1, 4},      // clamped at the end
        {"11111", 0, -1, 0},      // and at the start
        {"1100011", 1, +1, 5},    // over the empty rows downwards
        {"1100011", 5, -1, 1},    // and upwards
        {"1110001", 2, +1, 6},    // the last filled row down to the one after the gap ("Next Page")
        {"1111000", 3, +1, 3},    // nothing shown below: the cursor stays
        {"0011", 2, -1, 2},       // nothing shown above: the cursor stays
        {"1111", 1, 0, 1},        // no direction: no move
        {"0000", 1, +1, 2},       // nothing shown at all: the moved row
        {"101", 0, +5, 2},        // a long step clamps first
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> s = rows(c.shown);
        EXPECT_EQ(menu_cursor_move(c.row, c.dir, s), c.expect) << c.shown << " from " << c.row << " by " << c.dir;
    }
    EXPECT_EQ(menu_cursor_move(3, 1, {}), 0);
}

TEST_F(MenuLoop, EscOpensTheMainMenuAtItsFirstRowAndClosesAnyScreen) {
    frame({"esc"});
    EXPECT_EQ(g_menu.screen, kMenuMain);
    EXPECT_EQ(g_menu.row, 0);
    frames({"down", "down"});
    EXPECT_EQ(g_menu.row, 2);
    frame({"esc"});
    EXPECT_EQ(g_menu.screen, -1);
    frame({"esc"});
    EXPECT_EQ(g_menu.row, 0) << "opened again at the first row";

    menu_set_screen(kMenuConsole);
    frame({"esc"});
    EXPECT_EQ(g_menu.screen, -1) << "the console line closes too";
}

TEST_F(MenuLoop, AKeyAfterTheScreenChangedInTheSameFrameIsIgnored) {
    static const char* kItems[] = {"One", "Two", "Three"};
    MenuOption o = {"Pick", kItems, 3, 0, {}};
    menu_set_screen(kMenuMain);
    menu_chooser_open("Choose", &o, menu_chooser_store);
    frame({"enter", "down"});  // Cancel back to the main menu; the Down is the old screen's
    EXPECT_EQ(g_menu.screen, kMenuMain);
    EXPECT_EQ(g_menu.row, 0);
    frame({"down"});
    EXPECT_EQ(g_menu.row, 1);
}

TEST_F(MenuLoop, TheExitScreenQuitsOnAnyKeyButEsc) {
    menu_set_screen(kMenuExit);
    g_menu.changed = 1;  // opened in this frame, as the main menu's Quit does
    loop_dispatch_event(&L, key("a"), 1);
    EXPECT_EQ(g_quit, 0) << "the key of the frame that opened it";
    g_menu.changed = 0;
    loop_dispatch_event(&L, kMenuDragCode, 1);
    EXPECT_EQ(g_quit, 0) << "a drag is no key";
    frame({"esc"});
    EXPECT_EQ(g_menu.screen, -1);
    EXPECT_EQ(g_quit, 0);

    menu_set_screen(kMenuExit);
    frame({"cursor-left"});
    EXPECT_EQ(g_quit, 1) << "a click quits";
}

TEST_F(MenuLoop, ScreensStillToComeSayTheyAreNotThereAndGoBack) {
    // Every screen is built now: a stand-in registered over one shows how it behaves.
    for (int id : {kMenuMultiplayer}) {
        menu_screen_later(id, "Multiplayer");
        menu_set_screen(id);
        draw();
        EXPECT_TRUE(drew(menu_screen(id)->title)) << id;
        EXPECT_TRUE(drew("This screen comes with a later version")) << id;
        frame({"down", "enter"});
        EXPECT_EQ(g_menu.screen, kMenuMain) << id;
    }
}

struct Chooser : MenuLoop {
    std::vector<std::string> names;
    std::vector<const char*> items;
    MenuOption option = {"Thing", nullptr, 0, 0, {}};
    void open(int count) {
        names.clear();
        for (int i = 0; i < count; i++) names.push_back("item " + std::to_string(i));
        items.clear();
        for (const std::string& n : names) items.push_back(n.c_str());
        option = {"Thing", items.data(), count, 0, {}};
        menu_set_screen(kMenuNewRace);
        menu_chooser_open("Choose Thing", &option, menu_chooser_store);
    }
};

TEST_F(Chooser, PagesItsItemsAndStoresTheChoice) {
    open(45);  // pages of 20, 20 and 5
    draw();
    EXPECT_TRUE(drew("Choose Thing"));
    EXPECT_TRUE(drew("item 19"));
    EXPECT_FALSE(drew("item 20"));
    // Next Page twice, a third time stays on the last page.
    for (int i = 0; i < 22; i++) frame({"down"});
    EXPECT_EQ(g_menu.row, 22);
    frames({"enter", "enter", "enter"});
    draw();
    EXPECT_TRUE(drew("item 44"));
    EXPECT_FALSE(drew("item 39"));
    // Up from Next Page skips the 15 empty rows to the last item.
    frame({"up"});
    EXPECT_EQ(g_menu.row, 6);
    frame({"down"});
    EXPECT_EQ(g_menu.row, 22) << "Down on the last filled row reaches Next Page";
    frames({"up", "up", "up"});  // item 42
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuNewRace) << "back where it was opened";
    EXPECT_EQ(g_menu.row, 0);
    EXPECT_EQ(option.index, 42);
}

TEST_F(Chooser, PrevPageStopsAtTheFirstAndCancelChangesNothing) {
    open(25);
    option.index = 3;
    frames({"down", "enter"});  // Prev Page on the first page
    draw();
    EXPECT_TRUE(drew("item 0"));
    frames({"up", "enter"});
    EXPECT_EQ(g_menu.screen, kMenuNewRace);
    EXPECT_EQ(option.index, 3);
}

TEST_F(Chooser, WithNoItemsOnlyItsThreeButtonsShow) {
    open(0);
    draw();
    EXPECT_TRUE(drew("Cancel"));
    EXPECT_TRUE(drew("Prev Page"));
    EXPECT_TRUE(drew("Next Page"));
    frames({"down", "down"});
    EXPECT_EQ(g_menu.row, 22);
    frame({"enter"});
    EXPECT_EQ(g_menu.screen, kMenuChooser) << "no page to turn to";
    frame({"up"});
    EXPECT_EQ(g_menu.row, 1);
}

TEST_F(Chooser, HoverFollowsThePointerOverFilledRowsOnly) {
    open(3);
    draw();
    const MenuScreenDef* d = menu_screen(kMenuChooser);
    ASSERT_NE(d->hits, nullptr);
    const WidgetRect& third = *d->hits[4];
    const WidgetRect& fourth = *d->hits[5];
    EXPECT_EQ(fourth.x0, -1) << "an empty row cannot be hit";
    point_at(third);
    menu_pointer_hover();
    EXPECT_EQ(g_menu.row, 4);
    // Below the last item, where a fourth would be: no row there.
    g_race.pointer_y = third.y1 + (third.y1 - third.y0) / 2;
    menu_pointer_hover();
    EXPECT_EQ(g_menu.row, 4);
    // A click on an item picks it.
    point_at(third);
    frame({"cursor-left"});
    EXPECT_EQ(option.index, 2);
}

}  // namespace
