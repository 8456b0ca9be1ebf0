// The main menu and the screens that start races: New Race, Playback Race,
// the points series list and Time Trial.
#include "ui/menu_race.h"

#include "engine/menu_keys.h"
#include "engine/message_log.h"
#include "engine/settings.h"
#include "race/cmdline.h"
#include "race/demo.h"
#include "race/discovery.h"
#include "race/net_disconnect.h"
#include "race/race_world.h"
#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <string>

// The three race starts below go through this pointer, so assigning another function redirects
// them together.
MenuRaceReset g_menu_race_reset = race_reset;

namespace {
// With a count of 0 the series list is a single page of empty rows, and fill_list does not call
// the name function.
int no_series() { return 0; }
const char* no_series_name(int) { return ""; }
}  // namespace

MenuSeriesSource g_menu_series = {no_series, no_series_name};
// Counts over the whole list, not within a page; series_key sets it just before opening the
// standings.
int g_menu_series_selected = 0;

namespace {

// Has to match the step of menu_next_row: new_race_draw uses it to go back up exactly one row.
constexpr float kRowStep = 1.0f + 3 * kWidgetBorder;
constexpr float kWideRow = 24.0f;  // option and slider rows
constexpr float kSplit = 0.5f;

// Enter, keypad Enter, space or a click on the row: what opens a chooser from an option row.
bool option_activated(const MenuOption& o, uint32_t code) {
    // An option has a rectangle but no button, so a temporary one carries the rectangle to the
    // shared activation test.
    MenuButton b = {nullptr, o.rect};
    return widget_button_activated(&b, code) != 0;
}

// The Track row of New Race and Time Trial: the chooser, or a step.
void track_key(uint32_t code) {
    // Tested first, so Enter or a click opens the chooser; other keys, and the drag code, go on to
    // the option itself.
    if (option_activated(g_settings.track, code))
        menu_chooser_open("Choose Track", &g_settings.track, menu_chooser_store);
    else
        widget_option_key(&g_settings.track, code);
}

// --- Main menu ------------------------------------------------------------------

MenuButton g_main[kMainMenuRows] = {{"New Race", {}},
                                    {"Playback Race", {}},
                                    {"Points Series", {}},
                                    {"Time Trial", {}},
                                    {"Multiplayer", {}},
                                    {"Bike Setup", {}},
                                    {"Graphics/Sound Setup", {}},
                                    {"Customize Controls", {}},
                                    {"Quit", {}}};
// Runs parallel to g_main: a button added or moved there needs its screen at the same index here.
const int kMainTargets[kMainMenuRows] = {kMenuNewRace,  kMenuPlayback, kMenuSeriesList,    kMenuTimeTrial, kMenuMultiplayer,
                                         kMenuBikeSetup, kMenuGraphicsSetup, kMenuControls, kMenuExit};
const WidgetRect* g_main_hits[kMainMenuRows + 1];

void main_draw() {
    // This screen has no title box, so it sets up its own frame instead of calling
    // menu_begin_screen.
    menu_draw_background();
    MenuPen pen;
    widget_begin_frame(kWidgetMenuUnits, 0, 0, &pen);
    widget_translate(&pen, menu_column_x(), -2);
    for (int r = 0; r < kMainMenuRows; r++) {
        widget_draw_button_hl(&g_main[r], g_menu.row == r, pen, kWidgetRowWidth, 0.5f);
        menu_next_row(&pen);
    }
    widget_end();

    // The notice fades out between 9 and 10 seconds after start.
    const float alpha = float(std::clamp(10 - util_message_clock(), 0.0, 1.0));
    // At 9.4 seconds alpha is 0.6; from 10 seconds on it is 0 and the notice's frame is not begun.
    if (alpha <= 0) return;
    widget_begin_frame(40, 0, -37, &pen);
    // The width of a 4:3 area 40 units high, about 53.3 units; both lines are centred across it.
    const float across = 40 * 4.0f / 3.0f;
    menu_text_centred(alpha, 0, across, "Although this software depicts real objects and places, it is not", false);
    widget_translate(&pen, 0, -1);
    menu_text_centred(alpha, 0, across, "endorsed by or affiliated with any of the subjects depicted.", false);
    widget_end();
}

void main_key(uint32_t code) {
    menu_cursor_key(code, kMainMenuRows);
    const int row = g_menu.row;
    if (!menu_activated(g_main[row], code)) return;
    // Exit alone is opened latched, so another key in the same frame cannot answer the
    // confirmation.
    if (kMainTargets[row] == kMenuExit)
        menu_open_latched(kMenuExit);
    else
        menu_set_screen(kMainTargets[row]);
}

// --- New Race ----------------------------------------------------------------------

MenuButton g_back = {"Back to Main Menu", {}};
// Like g_back, one button serves several screens, which works because one screen is open at a time
// and draws it at its own place.
MenuButton g_start = {"Start", {}};  // New Race's and Time Trial's
// Seven fixed rows come first, then one per gate: gate g is row 7 + g in the drawing, the keys and
// the hit list.
constexpr int kNewRaceRows = 7 + kGateSlots;
const WidgetRect* g_new_race_hits[kNewRaceRows + 1];

void draw_start(const MenuPen& pen, bool selected, float width) {
    const UiColourPair& p = selected ? kUiStartSelected : kUiStart;
    widget_draw_button(&g_start, 0, pen, width, 0.5f, p.text, p.box);
}

void new_race_draw() {
    MenuPen pen = menu_begin_screen("New Race");
    const int row = g_menu.row;
    Settings& s = g_settings;
    // The buttons on the left, the race's options beside them.
    widget_translate(&pen, 1.5f - menu_column_x(), 0);
    widget_draw_button_hl(&g_back, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    draw_start(pen, row == 1, kWidgetRowWidth);
    // The pen stands on Start's row; going up by kRowStep puts the Track option level with the
    // Back button.
    widget_translate(&pen, kWidgetRowWidth + 1, kRowStep);
    widget_draw_option(&s.track, row == 2, pen, kWideRow, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_option(&s.record, row == 3, pen, kWideRow, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_option(&s.skill, row == 4, pen, kWideRow, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_slider(&s.minutes, row == 5, pen, kWideRow, 0, kSplit);
    menu_next_row(&pen);
    widget_draw_slider(&s.laps, row == 6, pen, kWideRow, 0, kSplit);
    widget_end();

    // The gates in two columns of 20 in a larger area below.
    constexpr int kPerColumn = kGateSlots / 2;
    // Gates are numbered down the columns: with 20 in each, gate 20 heads the right one and is
    // cursor row 27.
    for (int c = 0; c < 2; c++) {
        widget_begin_frame(42, c == 0 ? 3.0f : 29.0f, -14, &pen);
        for (int g = c * kPerColumn; g < (c + 1) * kPerColumn; g++) {
            widget_draw_option(&s.slots[g], row == 7 + g, pen, kWideRow, 0, kSplit);
            menu_next_row(&pen);
        }
        widget_end();
    }
}

void new_race_key(uint32_t code) {
    // The cursor moves first and the same key then goes to the row it lands on, so a key that only
    // moves must mean nothing to the row's widget.
    menu_cursor_key(code, kNewRaceRows);
    const int row = g_menu.row;
    Settings& s = g_settings;
    if (row == 0 && menu_activated(g_back, code))
        menu_set_screen(kMenuMain);
    else if (row == 1 && menu_activated(g_start, code))
        menu_new_race_start();
    else if (row == 2)
        track_key(code);
    else if (row == 3)
        widget_option_key(&s.record, code);
    else if (row == 4)
        widget_option_key(&s.skill, code);
    else if (row == 5)
        widget_slider_key(&s.minutes, code);
    else if (row == 6)
        widget_slider_key(&s.laps, code);
    else if (row >= 7)
        widget_option_key(&s.slots[row - 7], code);
}

// --- Time Trial -------------------------------------------------------------------------

constexpr int kTimeTrialRows = 5;
const WidgetRect* g_time_trial_hits[kTimeTrialRows + 1];

void time_trial_draw() {
    MenuPen pen = menu_begin_screen("Time Trial");
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    draw_start(pen, row == 1, kWidgetRowWidth);
    menu_next_row(&pen);
    // Wider rows: the labels are long.
    constexpr float kWidth = 32, kLabels = 0.6f;
    // Shifts left by half the extra width, so the wider rows stay centred under the buttons.
    widget_translate(&pen, (kWidgetRowWidth - kWidth) / 2, 0);
    widget_draw_option(&g_settings.track, row == 2, pen, kWidth, 0, kLabels);
    menu_next_row(&pen);
    widget_draw_slider(&g_settings.ghost_fade_distance, row == 3, pen, kWidth, 0, kLabels);
    menu_next_row(&pen);
    widget_draw_option(&g_settings.time_trial_abort, row == 4, pen, kWidth, 0, kLabels);
    widget_end();
}

void time_trial_key(uint32_t code) {
    menu_cursor_key(code, kTimeTrialRows);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back, code))
        menu_set_screen(kMenuMain);
    else if (row == 1 && menu_activated(g_start, code))
        menu_time_trial_start();
    else if (row == 2)
        track_key(code);
    else if (row == 3)
        widget_slider_key(&g_settings.ghost_fade_distance, code);
    else if (row == 4)
        widget_option_key(&g_settings.time_trial_abort, code);
}

// --- Paged lists: Playback Race's demos and the points series ----------------------------

struct PagedList {
    MenuButton prev = {"Prev Page", {}}, next = {"Next Page", {}};
    // The labels are borrowed pointers into the list's source and hold only as long as the source
    // keeps its strings.
    MenuButton rows[kChooserRows] = {};
    int page = 0;
};

// 40 entries give page 1 and 41 give page 2. An empty list gives 0, since -1 / 20 rounds towards
// zero.
int last_page_of(int count) { return std::max((count - 1) / kChooserRows, 0); }

// The list's rows from the page's entries; rows past the end are empty and hidden.
template <typename Name>
void fill_list(PagedList* l, int count, Name name) {
    // Callers may step the page by one without checking, because it is brought into range here. It
    // also catches a list that shrank: page 2 with 25 entries left becomes page 1.
    l->page = std::clamp(l->page, 0, last_page_of(count));
    for (int r = 0; r < kChooserRows; r++) {
        int i = l->page * kChooserRows + r;
        // The name function is asked just for indexes below count: with 25 entries, page 1 labels
        // rows 0 to 4 and leaves the rest NULL.
        l->rows[r].label = i < count ? name(i) : nullptr;
        widget_rect_clear(&l->rows[r].rect);
    }
}

// The rows drawn one unit apart as alternating list rows; empty rows hidden in their places.
void draw_list_rows(PagedList* l, MenuPen* pen, int first_row) {
    // Advances the caller's pen by a full page whatever the number of entries, so Next Page below
    // keeps its place.
    for (int r = 0; r < kChooserRows; r++) {
        MenuButton& b = l->rows[r];
        if (b.label)
            widget_draw_list_row(&b, g_menu.row == first_row + r, *pen, kWidgetRowWidth, 0, r);
        else
            widget_rect_clear(&b.rect);
        widget_translate(pen, 0, -1);
    }
}

// Playback Race: 0 back, 1 mode, 2 prev, 3..22 demos, 23 next.
PagedList g_demo_list;
constexpr int kDemoFirst = 3, kDemoNext = kDemoFirst + kChooserRows, kPlaybackRows = kDemoNext + 1;
const WidgetRect* g_playback_hits[kPlaybackRows + 1];

// The labels point into the names held by g_demos, so drawing and key handling both refill before
// using them; a changed demo list could leave old pointers dangling.
void fill_demos() {
    fill_list(&g_demo_list, int(g_demos.size()), [](int i) { return g_demos[size_t(i)].name.c_str(); });
}

void playback_draw() {
    fill_demos();
    MenuPen pen = menu_begin_screen("Playback Race");
    const int row = g_menu.row;
    widget_translate(&pen, -kWideRow / 2, 0);
    widget_draw_button_hl(&g_back, row == 0, pen, kWidgetRowWidth, 0.5f);
    widget_translate(&pen, kWidgetRowWidth + 1, 0);
    widget_draw_option(&g_settings.playback_mode, row == 1, pen, kWideRow, 0, kSplit);
    // Undoes the two sideways moves above: -12 + (row width + 1) + 12 - row width - 1 is 0, so the
    // list is back in the button column.
    widget_translate(&pen, kWideRow / 2 - kWidgetRowWidth - 1, 0);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_demo_list.prev, row == 2, pen, kWidgetRowWidth, 0.5f);
    widget_translate(&pen, 0, -1.25f);
    draw_list_rows(&g_demo_list, &pen, kDemoFirst);
    widget_translate(&pen, 0, -0.25f);
    widget_draw_button_hl(&g_demo_list.next, row == kDemoNext, pen, kWidgetRowWidth, 0.5f);
    widget_end();
}

void playback_key(uint32_t code) {
    fill_demos();
    PagedList& l = g_demo_list;
    uint8_t shown[kPlaybackRows];
    // Back, the mode and both page buttons can always be reached here, unlike in the series list;
    // the cursor passes over empty demo rows.
    for (int r = 0; r < kPlaybackRows; r++)
        shown[r] = r < kDemoFirst || r == kDemoNext || l.rows[r - kDemoFirst].label != nullptr;
    menu_cursor_key_skip(code, shown);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back, code)) {
        menu_set_screen(kMenuMain);
    } else if (row == 1) {
        widget_option_key(&g_settings.playback_mode, code);
    } else if ((row == 2 && menu_activated(l.prev, code)) || (row == kDemoNext && menu_activated(l.next, code))) {
        // May step to -1 or past the last page for a moment; fill_demos clamps it before the page
        // is used.
        l.page += row == 2 ? -1 : 1;
        fill_demos();
    } else if (row >= kDemoFirst && row < kDemoNext && l.rows[row - kDemoFirst].label &&
               menu_activated(l.rows[row - kDemoFirst], code)) {
        // Row 5 on page 1 is demo 20 + 5 - 3 = 22.
        menu_playback_start(l.page * kChooserRows + row - kDemoFirst);
    }
}

// Points Series: 0 back, 1 prev (not on the first page), 2..21 series, 22 next (not on the last).
PagedList g_series_list;
constexpr int kSeriesFirst = 2, kSeriesNext = kSeriesFirst + kChooserRows, kSeriesRows = kSeriesNext + 1;
const WidgetRect* g_series_hits[kSeriesRows + 1];

// Refilled at each draw and key, so a change to g_menu_series shows without reopening the screen.
void fill_series() { fill_list(&g_series_list, g_menu_series.count(), g_menu_series.name); }
bool series_prev_shown() { return g_series_list.page > 0; }
// Depends on the page fill_list has clamped, so call it after fill_series.
bool series_next_shown() { return g_series_list.page < last_page_of(g_menu_series.count()); }

void series_draw() {
    fill_series();
    PagedList& l = g_series_list;
    MenuPen pen = menu_begin_screen("Points Series");
    widget_draw_button_hl(&g_back, g_menu.row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    // A hidden page button has its rectangle cleared, or the pointer could still find it where it
    // was last drawn.
    if (series_prev_shown())
        widget_draw_button_hl(&l.prev, g_menu.row == 1, pen, kWidgetRowWidth, 0.5f);
    else
        widget_rect_clear(&l.prev.rect);
    widget_translate(&pen, 0, -1.25f);
    draw_list_rows(&l, &pen, kSeriesFirst);
    widget_translate(&pen, 0, -0.25f);
    if (series_next_shown())
        widget_draw_button_hl(&l.next, g_menu.row == kSeriesNext, pen, kWidgetRowWidth, 0.5f);
    else
        widget_rect_clear(&l.next.rect);
    widget_end();
}

void series_key(uint32_t code) {
    fill_series();
    PagedList& l = g_series_list;
    uint8_t shown[kSeriesRows];
    // Has to agree with what series_draw shows: a page button counts only while there is a page to
    // turn to, a series row only while it has a label.
    for (int r = 0; r < kSeriesRows; r++)
        shown[r] = r == 0 || (r == 1 && series_prev_shown()) || (r == kSeriesNext && series_next_shown()) ||
                   (r >= kSeriesFirst && r < kSeriesNext && l.rows[r - kSeriesFirst].label != nullptr);
    menu_cursor_key_skip(code, shown);
    const int row = g_menu.row;
    // The cursor can be left on a row that has gone: turning to the last page with Next hides Next
    // under it. The return also covers unlabelled series rows, which the last branch does not test
    // for.
    if (!shown[row]) return;
    if (row == 0 && menu_activated(g_back, code)) {
        menu_set_screen(kMenuMain);
    } else if ((row == 1 && menu_activated(l.prev, code)) || (row == kSeriesNext && menu_activated(l.next, code))) {
        l.page += row == 1 ? -1 : 1;
        fill_series();
    } else if (row >= kSeriesFirst && row < kSeriesNext && menu_activated(l.rows[row - kSeriesFirst], code)) {
        // Row 4 on page 1 is series 20 + 4 - 2 = 22. It is stored before the screen changes, so
        // the standings find it set.
        g_menu_series_selected = kChooserRows * l.page + row - kSeriesFirst;
        menu_set_screen(kMenuSeriesStandings);
    }
}

// Writes kChooserRows pointers and no NULL end; the caller provides the room and terminates the
// list.
void list_hits(const WidgetRect** out, PagedList* l) {
    for (int r = 0; r < kChooserRows; r++) out[r] = &l->rows[r].rect;
}

}  // namespace

// The steps shared by the three race starts, run before the reset: the menu closes, any network
// game is left, and the chosen track becomes current. A track index outside the loaded tracks
// keeps the current one.
void menu_race_prepare() {
    menu_set_screen(-1);
    net_disconnect();
    const MenuOption& t = g_settings.track;
    if (t.index >= 0 && t.index < int(g_tracks.tracks.size())) g_tracks.current = t.index;
}

void menu_new_race_start() {
    Settings& s = g_settings;
    // Rider slots beyond the gates on the menu are set empty, so nothing stays in them from an
    // earlier race.
    for (int i = 0; i < kRiderSlots; i++) g_lineup[i] = i < kGateSlots ? s.slots[i].index : kSlotEmpty;
    menu_race_prepare();
    // The slider's minutes become 128 steps to the second: 5 minutes is 5 * 60 * 128 = 38400.
    g_menu_race_reset(g_lineup, 0, s.record.index, int(s.minutes.value * 60 * 128), int(s.laps.value), s.skill.index);
    // The next race starts from the turned line-up.
    race_lineup_rotate(g_lineup, g_cmdline.rotate_lineup);
    // Writes the turned line-up back to the menu, so pressing Start again uses it. The clamp keeps
    // each index within its option's items, or at 0 where there are none.
    for (int i = 0; i < kGateSlots; i++) s.slots[i].index = std::clamp(g_lineup[i], 0, std::max(s.slots[i].count - 1, 0));
}

void menu_time_trial_start() {
    menu_race_prepare();
    // In the argument order of menu_new_race_start: no line-up, no recording, a time of 0 and 1000
    // laps.
    g_menu_race_reset(nullptr, 0, 0, 0, 1000, g_settings.skill.index);
}

void menu_playback_start(int demo) {
    // Checked before anything changes, so a bad index leaves the menu open and the network game
    // running.
    if (demo < 0 || demo >= int(g_demos.size())) return;
    Settings& s = g_settings;
    // The slots keep their zero value unless the mode is race against, which places one human
    // rider.
    RiderSlotKind kinds[kRiderSlots] = {};
    const std::string path = "@" + g_demos[size_t(demo)].file;
    int record = 0;
    if (s.playback_mode.index == 1) {  // "Race Against"
        // The first gate set to the local human is used; with none set the rider starts at gate 0.
        int human = 0;
        for (int g = 0; g < kGateSlots; g++)
            if (s.slots[g].index == kSlotLocalHuman) {
                human = g;
                break;
            }
        kinds[human] = kSlotLocalHuman;
        // The Record setting counts in this mode alone; plain playback leaves record at 0.
        record = s.record.index;
        // Both sides carry the leading "@", so the prefix has to be added before this test.
        if (path == kDemoDefaultFile) {
            util_print_message("Can't record and play from same file - recording disabled");
            record = 0;
        }
    }
    // Set just around the reset: it must be in place before the call, and it is emptied afterwards
    // so that a later race does not start with this demo.
    demo_set_play_file(path.c_str());
    menu_race_prepare();
    // The second argument is 1 here and 0 in the other starts; the time is 0 and the laps are 10.
    g_menu_race_reset(kinds, 1, record, 0, 10, s.skill.index);
    demo_set_play_file("");
}

const MenuButton* menu_main_button(int row) { return row >= 0 && row < kMainMenuRows ? &g_main[row] : nullptr; }

void menu_race_install() {
    Settings& s = g_settings;
    // Each hit list built in this function follows its screen's cursor rows, since the position in
    // the list is the row that hovering selects.
    for (int r = 0; r < kMainMenuRows; r++) g_main_hits[r] = &g_main[r].rect;
    g_main_hits[kMainMenuRows] = nullptr;
    menu_screen_set(kMenuMain, {"", main_draw, main_key, g_main_hits});

    menu_set_hits(g_new_race_hits, {&g_back.rect, &g_start.rect, &s.track.rect, &s.record.rect, &s.skill.rect,
                               &s.minutes.rect, &s.laps.rect});
    // menu_set_hits put its NULL at index 7; the first gate overwrites it, so the end has to be
    // set again after the last gate.
    for (int g = 0; g < kGateSlots; g++) g_new_race_hits[7 + g] = &s.slots[g].rect;
    g_new_race_hits[kNewRaceRows] = nullptr;
    menu_screen_set(kMenuNewRace, {"New Race", new_race_draw, new_race_key, g_new_race_hits});

    menu_set_hits(g_time_trial_hits, {&g_back.rect, &g_start.rect, &s.track.rect, &s.ghost_fade_distance.rect,
                                 &s.time_trial_abort.rect});
    menu_screen_set(kMenuTimeTrial, {"Time Trial", time_trial_draw, time_trial_key, g_time_trial_hits});

    // Filled by hand because the rows of a PagedList come from a loop; the index constants keep
    // the order equal to the rows in playback_key.
    g_playback_hits[0] = &g_back.rect;
    g_playback_hits[1] = &s.playback_mode.rect;
    g_playback_hits[2] = &g_demo_list.prev.rect;
    list_hits(g_playback_hits + kDemoFirst, &g_demo_list);
    g_playback_hits[kDemoNext] = &g_demo_list.next.rect;
    g_playback_hits[kPlaybackRows] = nullptr;
    g_demo_list.page = 0;
    menu_screen_set(kMenuPlayback, {"Playback Race", playback_draw, playback_key, g_playback_hits});

    g_series_hits[0] = &g_back.rect;
    g_series_hits[1] = &g_series_list.prev.rect;
    list_hits(g_series_hits + kSeriesFirst, &g_series_list);
    g_series_hits[kSeriesNext] = &g_series_list.next.rect;
    g_series_hits[kSeriesRows] = nullptr;
    // Installing again starts the list from its first page and drops the earlier selection.
    g_series_list.page = 0;
    g_menu_series_selected = 0;
    menu_screen_set(kMenuSeriesList, {"Points Series", series_draw, series_key, g_series_hits});
    // The standings come with the series themselves.
    menu_screen_later(kMenuSeriesStandings, "Points Series");
}
