#pragma once
// The points series' screens: the list's source (the loaded series), the
// series standings screen (enter, practise or reset the next event) and the
// start of a series event on its grid order.
#include <string>
#include <vector>

struct SeriesRecord;

// The standings table of a series: one header and one row a rider per block of
// eight rounds (rounds are the events that close one), riders in series order.
struct SeriesTableBlock {
    std::vector<std::string> header;             // "No.", "Total", "Rd %d" ...
    std::vector<std::vector<std::string>> rows;  // number, total, each round's cell
    std::vector<bool> human;                     // the row is the human's
};
std::vector<SeriesTableBlock> menu_series_table(const SeriesRecord& s, const char* human_number);

// The slot kinds of the series' next event: the first event in opponent order
// with the human after them; later ones on the grid order, the last of the
// previous event first. 0 when every event is done.
int menu_series_event_kinds(const SeriesRecord& s, int kinds[160]);
// Starts the next event of series i (Track option, disconnect, race reset);
// 0 when every event is done or there is no such series.
int menu_series_event_start(int i);

// Fills the series list's source and registers the standings screen.
void menu_series_install();
