#pragma once
// Points series: championships of several events against a fixed field of
// robot riders, read from the ".series" files of the data at start-up and
// carried across runs in a standings file in the home folder. Every race's
// end (and every race reset and the world's teardown) records the running
// event's finishing order.
//
// ".series" text, fields separated by white space; a name is a text in double
// quotes (at most 1023 characters kept) or a single word:
//   name, opponents n (0..159) and skill word, n rider numbers, event count,
//   then per event: name, track folder, minutes, laps, 40 event points by
//   finishing position, 40 championship points by round rank (a non-zero
//   first value makes the event close a round).
// Standings file: one line per completed event with every series rider's
// finishing position + 1 followed by a blank, opponents first, the human last.
#include "engine/race_state.h"
#include "engine/scan.h"

#include <string>
#include <vector>

struct TrackEntry;

constexpr int kSeriesRiders = 160;      // series riders with the human
constexpr int kSeriesPointsRead = 40;   // points values read per table
constexpr int kMaxSeriesEvents = 1000;  // events a series may hold
constexpr int kSeriesNameMax = 1023;    // characters kept of a name

struct SeriesEvent {
    std::string name;
    int track = 0;  // index into the discovered tracks
    int minutes = 0, laps = 0;
    int event_points[kSeriesRiders] = {};  // by finishing position
    int champ_points[kSeriesRiders] = {};  // by round rank
    int position[kSeriesRiders] = {};      // of each series rider, 0 = first
    int round_rank[kSeriesRiders] = {};    // of each series rider in a round-closing event
};

struct SeriesRecord {
    std::string name;
    std::string standings_file;  // "@" + the series file's data name + "_standings"
    std::vector<SeriesEvent> events;
    int completed = 0;
    int skill = 2;      // 0 Novice, 1 Amateur, 2 Expert
    int opponents = 0;  // n; rider k < n is the opponent with numbers[k], rider n the human
    int numbers[kSeriesRiders] = {};
};

extern std::vector<SeriesRecord> g_series;
// The series and event being raced (-1 = none): set by the menus when an
// event starts, cleared when it is recorded.
extern int g_series_current;
extern int g_series_event;

// 1 when the event closes a round.
inline bool series_event_closes_round(const SeriesEvent& e) { return e.champ_points[0] != 0; }

// Reads a ".series" text; the track folders must be among the tracks given.
// 0 when any read fails (the record is then left incomplete).
int series_read(const ScanSource& src, const char* data_name, const std::vector<TrackEntry>& tracks,
                SeriesRecord* out);
// Reads a standings text into the record's finishing positions; completed
// becomes the number of whole lines. A value outside 1..n + 1 ends the reading
// as an incomplete line does.
void series_read_standings(const ScanSource& src, SeriesRecord* s);
// The standings text of every completed event.
std::string series_standings_text(const SeriesRecord& s);
// Round ranks of every round-closing completed event, from the event points.
void series_round_ranks(SeriesRecord* s);
// Start-up: every readable series of the data with its standings file, in
// the order of the names; the others are left out.
void series_load_all(const std::vector<std::string>& files, const std::vector<TrackEntry>& tracks);

// Puts the finishing positions of event e from a list of rows (final: the
// final order, else the live standings, where the human counts only when it
// has finished without a cut penalty).
struct StandingsEntry;
void series_event_order(SeriesRecord* s, int e, const StandingsEntry* rows, int count, int final);
// Records the running event (when it is the next one of its series) from the
// race's final order or live standings, rewrites the standings file; clears
// the running series and event either way.
void series_record_event();
// Starts the series over: no event completed, and its standings file
// rewritten empty, so that the next run reads no old points back.
void series_reset_points(SeriesRecord* s);
// Empties the series list (start of a run, tests).
void series_reset_run_state();

// One row of a series' standings screen.
struct SeriesStandingRow {
    int rider;       // 0..n (n = the human)
    int points;      // championship points of the completed rounds
    int round_rank;  // rank in the latest closed round, 0 = first; 0 before any
};
// More championship points first, then the better latest round rank.
int series_cmp_standing(const void* a, const void* b);
// The n + 1 rows of the series in standings order; returns their count.
int series_standings_rows(const SeriesRecord& s, SeriesStandingRow* rows);
