/*
 * Shows the standings of the series g_menu_series_selected points at, and starts its next event
 * for points or as practice. Drawing and key handling share one row order, which g_hits repeats
 * for the buttons' rectangles. A start goes from standings_key through start_selected to
 * menu_series_event_start, which works out the grid, sets the track, prepares the race and then
 * calls the reset hook. The count of completed events steers it all: it is also the index of the
 * next event. menu_series_install has to run before the list has a source and the screen can open.
 */
#include "ui/menu_series.h"

#include "engine/font.h"
#include "engine/settings.h"
#include "engine/widget.h"
#include "race/lineup.h"
#include "race/series.h"
#include "ui/menu.h"
#include "ui/menu_race.h"
#include "ui/text_format.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 4;
// Eight is what the table's width holds: a bar of 38 at two-thirds scale is 57 table units, and
// the eighth round's column starts at 8 + 6.5 * 7 = 53.5. A ninth would start at 60, past the
// edge.
constexpr int kRoundsPerBlock = 8;
constexpr float kBarWidth = 38;
constexpr float kTableScale = 2.0f / 3;

// Grid positions of a series event's riders, the previous event's last first.
constexpr int kGridFew[] = {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34};  // up to 14 opponents
// Starts at slot 10 and works outwards, one to each side in turn, until 19 and 0, then goes on
// from 20. Each of the slots 0 to 39 appears once, so no two riders share one.
constexpr int kGridMany[] = {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2, 18, 1, 19, 0,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};

MenuButton g_back = {"Back to Points Series List", {}};
MenuButton g_enter = {"Enter Next Event", {}};
MenuButton g_practice = {"Practice Next Event", {}};
MenuButton g_reset = {"Reset Points", {}};
const WidgetRect* g_hits[kRows + 1] = {&g_back.rect, &g_enter.rect, &g_practice.rect, &g_reset.rect, nullptr};

// Null when the selected index is outside the loaded series, so callers test the result before
// using it.
SeriesRecord* selected() {
    int i = g_menu_series_selected;
    return i >= 0 && i < int(g_series.size()) ? &g_series[size_t(i)] : nullptr;
}

int series_count() { return int(g_series.size()); }
const char* series_name(int i) { return i >= 0 && i < series_count() ? g_series[size_t(i)].name.c_str() : ""; }

// The grid slot of the k-th rider placed: the order's, then the slots after it.
int grid_slot(int n_opponents, int k) {
    // Fourteen opponents and the human make 15 riders, just the length of kGridFew. Past the end
    // of kGridMany the slot is k itself, which cannot collide because the table uses up 0 to 39.
    const int* order = n_opponents <= 14 ? kGridFew : kGridMany;
    int size = n_opponents <= 14 ? int(std::size(kGridFew)) : int(std::size(kGridMany));
    return k < size ? order[k] : k;
}

void text(float x, float r, float g, float b, const std::string& s) {
    glPushMatrix();
    glTranslatef(x, 0, 0);
    font_draw_text_rgba(r, g, b, 1, s.c_str());
    glPopMatrix();
}

void standings_draw() {
    SeriesRecord* s = selected();
    MenuPen pen = menu_begin_screen(s ? s->name.c_str() : "");
    const int row = g_menu.row;
    widget_draw_button_hl(&g_back, row == 0, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    const UiColourPair& start = row == 1 ? kUiStartSelected : kUiStart;
    widget_draw_button(&g_enter, 0, pen, kWidgetRowWidth, 0.5f, start.text, start.box);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_practice, row == 2, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    widget_draw_button_hl(&g_reset, row == 3, pen, kWidgetRowWidth, 0.5f);
    menu_next_row(&pen);
    if (!s) {
        // Each early return closes the frame with widget_end, as the normal end does.
        widget_end();
        return;
    }
    widget_translate(&pen, (kWidgetRowWidth - kBarWidth) / 2, 0);
    widget_draw_quad_rgba(0, 0, 0, 0.5f, 0, 0, kBarWidth, 1);
    std::string next = s->completed < int(s->events.size())
                           ? ui_format("Next Event: %.900s", s->events[size_t(s->completed)].name.c_str())
                           : ui_format("%.900s Final Standings", s->name.c_str());
    menu_text_centred(1, 0, kBarWidth, next.c_str(), false);
    widget_translate(&pen, 0, -1.25f);
    if (!g_font_main.texture) {  // no fonts, no GL: the rows' rectangles are all there is
        widget_end();
        return;
    }
    const char* number = setting_text(setting_find("number"));
    std::vector<SeriesTableBlock> blocks = menu_series_table(*s, number ? number : "");
    // Two-thirds size: the widths below are in table units.
    const float w = kBarWidth / kTableScale;
    glPushMatrix();
    glScalef(kTableScale, kTableScale, 1);
    for (const SeriesTableBlock& b : blocks) {
        for (size_t c = 0; c < b.header.size(); c++) text(c < 2 ? 4.0f * c : 8 + 6.5f * (c - 2), 1, 1, 0.6f, b.header[c]);
        widget_translate(&pen, 0, -1);
        for (size_t r = 0; r < b.rows.size(); r++) {
            if (r % 2 == 1) widget_draw_quad_rgba(1, 1, 1, 0.25f, 0, 0, w, 1);
            for (size_t c = 0; c < b.rows[r].size(); c++) {
                // Only the number cell of the human's row is tinted; the rest of the row stays
                // white.
                bool blue = c == 0 && b.human[r];
                text(c < 2 ? 4.0f * c : 8 + 6.5f * (c - 2), blue ? 0.75f : 1, blue ? 0.75f : 1, 1, b.rows[r][c]);
            }
            widget_translate(&pen, 0, -1);
        }
        widget_translate(&pen, 0, -0.5f);
    }
    glPopMatrix();
    widget_end();
}

int start_selected(bool running) {
    int i = g_menu_series_selected;
    // Entering the event already under way is refused, but practice is not held back by this test.
    if (running && g_series_current == i) return 0;  // its event is under way
    SeriesRecord* s = selected();
    if (!s) return 0;
    // Read before the start runs the reset hook, so g_series_event names the event whose grid was
    // built. A refused start leaves both globals as they were.
    int event = s->completed;
    if (!menu_series_event_start(i)) return 0;
    if (running) g_series_current = i, g_series_event = event;
    return 1;
}

void standings_key(uint32_t code) {
    menu_cursor_key(code, kRows);
    const int row = g_menu.row;
    if (row == 0 && menu_activated(g_back, code)) {
        menu_set_screen(kMenuSeriesList);
    } else if (row == 1 && menu_activated(g_enter, code)) {
        start_selected(true);
    } else if (row == 2 && menu_activated(g_practice, code)) {
        start_selected(false);
    } else if (row == 3 && menu_activated(g_reset, code)) {
        if (SeriesRecord* s = selected()) series_reset_points(s);
    }
}

}  // namespace

std::vector<SeriesTableBlock> menu_series_table(const SeriesRecord& s, const char* human_number) {
    // The human is the rider after the opponents, index s.opponents. The total must fit the
    // kSeriesRiders rows of order.
    const int riders = s.opponents + 1;
    // The rounds: the events up to and including each round-closing one.
    std::vector<std::pair<int, int>> rounds;  // first event, closing event
    // With closing events 1 and 3 this gives the rounds {0, 1} and {2, 3}. Events after the last
    // closing one get no column.
    for (int e = 0, first = 0; e < int(s.events.size()); e++)
        if (series_event_closes_round(s.events[size_t(e)])) rounds.push_back({first, e}), first = e + 1;
    SeriesStandingRow order[kSeriesRiders];
    series_standings_rows(s, order);
    std::vector<SeriesTableBlock> blocks;
    // Ten rounds give two blocks, Rd 1 to 8 and Rd 9 to 10. The second half of the condition lets
    // a series without rounds still show one block of numbers and totals.
    for (size_t r0 = 0; r0 < rounds.size() || (r0 == 0 && blocks.empty()); r0 += kRoundsPerBlock) {
        SeriesTableBlock b;
        b.header = {"No.", "Total"};
        size_t r1 = std::min(rounds.size(), r0 + kRoundsPerBlock);
        for (size_t r = r0; r < r1; r++) b.header.push_back(ui_format("Rd %d", int(r) + 1));
        for (int i = 0; i < riders; i++) {
            int k = order[i].rider;
            bool human = k == s.opponents;
            std::vector<std::string> row = {human ? std::string(human_number) : ui_format("%d", s.numbers[k]),
                                            ui_format("%d", order[i].points)};
            for (size_t r = r0; r < r1; r++) {
                auto [first, last] = rounds[r];
                std::string places;
                for (int e = first; e <= last && e < s.completed; e++)
                    places += (places.empty() ? "" : "-") + ui_format("%d", s.events[size_t(e)].position[k] + 1);
                // Positions are stored from 0 and shown from 1. A finished round of two events
                // with places 3 and 1 worth 25 points reads "25 (3-1)"; with only the first event
                // done it reads "- (3-)"; an unstarted round is blank.
                if (last < s.completed) {
                    int rank = std::clamp(s.events[size_t(last)].round_rank[k], 0, kSeriesRiders - 1);
                    row.push_back(ui_format("%d (%s)", s.events[size_t(last)].champ_points[rank], places.c_str()));
                } else if (first < s.completed) {
                    row.push_back("- (" + places + "-)");
                } else {
                    row.push_back("");
                }
            }
            b.rows.push_back(row);
            b.human.push_back(human);
        }
        blocks.push_back(b);
        if (rounds.empty()) break;
    }
    return blocks;
}

int menu_series_event_kinds(const SeriesRecord& s, int kinds[160]) {
    if (s.completed >= int(s.events.size())) return 0;
    const int n = s.opponents;
    std::fill(kinds, kinds + kRiderSlots, kSlotEmpty);
    if (s.completed == 0) {
        for (int i = 0; i < n; i++) kinds[i] = kSlotNumberedRobot + s.numbers[i];
        kinds[n] = kSlotLocalHuman;
        return 1;
    }
    const SeriesEvent& prev = s.events[size_t(s.completed - 1)];
    int placed = 0;
    // Walks the places from last to first. With two opponents placed 2 and 1 and the human 0, they
    // get slots 6, 8 and 10. Positions above n count as n, and on a tie opponents go in index
    // order before the human.
    for (int p = n; p >= 0; p--) {
        for (int i = 0; i < n; i++)
            if (std::min(prev.position[i], n) == p) kinds[grid_slot(n, placed++)] = kSlotNumberedRobot + s.numbers[i];
        if (std::min(prev.position[n], n) == p) kinds[grid_slot(n, placed++)] = kSlotLocalHuman;
    }
    return 1;
}

int menu_series_event_start(int i) {
    if (i < 0 || i >= int(g_series.size())) return 0;
    // A reference into g_series that is still read after menu_race_prepare, so the vector must not
    // be resized during that call.
    const SeriesRecord& s = g_series[size_t(i)];
    int kinds[kRiderSlots];
    if (!menu_series_event_kinds(s, kinds)) return 0;
    const SeriesEvent& e = s.events[size_t(s.completed)];
    // Set before menu_race_prepare, which makes the chosen track the one the reset loads.
    g_settings.track.index = e.track;
    menu_race_prepare();
    g_menu_race_reset(kinds, 0, g_settings.record.index, e.minutes * 60 * 128, e.laps, s.skill);
    return 1;
}

void menu_series_install() {
    g_menu_series = {series_count, series_name};
    menu_screen_set(kMenuSeriesStandings, {"Series Standings", standings_draw, standings_key, g_hits});
}
