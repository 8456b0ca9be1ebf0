/*
 * Turns series files into records in g_series and carries their results from run to run. Only
 * finishing positions are stored on disk; round ranks are worked out again from them, so
 * series_round_ranks must follow every change of completed. series_load_all fills the list,
 * g_series_current and g_series_event pick what is being raced, and series_record_event files the
 * result and clears both. In the per-rider arrays the opponents come first and the human sits at
 * index opponents.
 */
#include "race/series.h"

#include "bike/bike.h"
#include "engine/render_options.h"
#include "engine/util_sort.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"
#include "race/discovery.h"
#include "race/rider_state.h"
#include "race/standings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

std::vector<SeriesRecord> g_series;
int g_series_current = -1;
int g_series_event = -1;

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A name: a text in double quotes (up to the closing quote, the first 1023
// characters kept), or one word of at most 1023 characters. 0 at the end of
// input or at an unclosed quote.
int read_name(const ScanSource& src, std::string* out) {
    // Only peeked, so that the first character of an unquoted word is still there for scan_from.
    int c;
    while ((c = src.peekc(src.ctx)) >= 0 && is_space(c)) src.getc(src.ctx);
    if (c < 0) return 0;
    out->clear();
    if (c == '"') {
        src.getc(src.ctx);
        for (;;) {
            c = src.getc(src.ctx);
            if (c < 0) return 0;
            if (c == '"') return 1;
            // Characters past the limit are still read, so the next field starts behind the
            // closing quote.
            if (out->size() < size_t(kSeriesNameMax)) out->push_back(char(c));
        }
    }
    char word[kSeriesNameMax + 1];
    if (scan_from(src, "%1023s", word) != 1) return 0;
    *out = word;
    return 1;
}

int read_int(const ScanSource& src, int* v) { return scan_from(src, "%d", v) == 1; }

int track_index(const std::vector<TrackEntry>& tracks, const std::string& folder) {
    for (size_t i = 0; i < tracks.size(); i++)
        if (tracks[i].folder == folder) return int(i);
    return -1;
}

int read_event(const ScanSource& src, const std::vector<TrackEntry>& tracks, SeriesEvent* e) {
    std::string folder;
    if (!read_name(src, &e->name) || !read_name(src, &folder)) return 0;
    e->track = track_index(tracks, folder);
    // An unknown folder fails the event and with it the whole series, which series_load_all then
    // leaves out.
    if (e->track < 0) return 0;
    if (scan_from(src, "%d %d", &e->minutes, &e->laps) != 2) return 0;
    // Just the first 40 of the 160 entries are read; finishing positions from 40 on (0 = first)
    // keep 0 points.
    for (int i = 0; i < kSeriesPointsRead; i++)
        if (!read_int(src, &e->event_points[i])) return 0;
    for (int i = 0; i < kSeriesPointsRead; i++)
        if (!read_int(src, &e->champ_points[i])) return 0;
    if (g_render.debug_level >= 1) vorn_log("  event %s (%s)\n", folder.c_str(), e->name.c_str());
    return 1;
}

bool debug_log() { return g_render.debug_level >= 1; }

// The standings file replaced as a whole, so that a failed write leaves the
// old one; the record in memory stands either way.
void write_standings(const SeriesRecord& s) {
    std::string text = series_standings_text(s);
    VfsFile* f = vfs_fopen_replace(s.standings_file.c_str());
    if (f) vfs_write(f, text.data(), text.size());
    if (!f || !vfs_fclose_replace(f)) vorn_log("Can't write %s\n", s.standings_file.c_str() + 1);
}

}  // namespace

int series_read(const ScanSource& src, const char* data_name, const std::vector<TrackEntry>& tracks,
                SeriesRecord* out) {
    *out = SeriesRecord();
    if (!read_name(src, &out->name)) return 0;
    if (debug_log()) vorn_log("series %s (%s)\n", data_name, out->name.c_str());
    out->standings_file = std::string("@") + data_name + "_standings";
    char skill[kSeriesNameMax + 1];
    if (scan_from(src, "%d %1023s", &out->opponents, skill) != 2) return 0;
    // kSeriesRiders includes the human, so at most 159 opponents fit and index opponents stays
    // inside the arrays.
    if (out->opponents < 0 || out->opponents >= kSeriesRiders) return 0;
    // Any other word gives 2.
    out->skill = std::strcmp(skill, "Novice") == 0 ? 0 : std::strcmp(skill, "Amateur") == 0 ? 1 : 2;
    for (int k = 0; k < out->opponents; k++)
        if (!read_int(src, &out->numbers[k])) return 0;
    int count = 0;
    if (!read_int(src, &count) || count < 0 || count > kMaxSeriesEvents) return 0;
    // Grown event by event: a count the file does not back costs nothing.
    for (int i = 0; i < count; i++) {
        out->events.emplace_back();
        if (!read_event(src, tracks, &out->events.back())) return 0;
    }
    out->completed = 0;
    return 1;
}

void series_read_standings(const ScanSource& src, SeriesRecord* s) {
    int riders = s->opponents + 1;
    int done = 0;
    for (SeriesEvent& e : s->events) {
        int values[kSeriesRiders];
        int k = 0;
        for (; k < riders; k++) {
            // A position outside the series would index the points tables
            // out of range: such a line counts as incomplete.
            if (!read_int(src, &values[k]) || values[k] < 1 || values[k] > riders) break;
        }
        if (k < riders) break;
        // Copied only once the whole line is good, so a broken line leaves this event and those
        // after it uncounted. With 3 opponents "2 1 4 3" gives positions 1 0 3 2, the human being
        // third.
        for (k = 0; k < riders; k++) e.position[k] = values[k] - 1;
        done++;
    }
    s->completed = done;
}

std::string series_standings_text(const SeriesRecord& s) {
    std::string out;
    char buf[16];
    for (int i = 0; i < s.completed && i < int(s.events.size()); i++) {
        for (int k = 0; k <= s.opponents; k++) {
            std::snprintf(buf, sizeof buf, "%d ", s.events[size_t(i)].position[k] + 1);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

// Adds up event points until an event closes the round, then stores the ranks in that event alone.
// Completed events after the last closing one add to totals that go into no rank yet.
void series_round_ranks(SeriesRecord* s) {
    int riders = s->opponents + 1;
    int64_t totals[kSeriesRiders] = {};  // 64 bits: points from a file may be anything
    for (int i = 0; i < s->completed && i < int(s->events.size()); i++) {
        SeriesEvent& e = s->events[size_t(i)];
        for (int k = 0; k < riders; k++) {
            int p = std::clamp(e.position[k], 0, kSeriesRiders - 1);
            totals[k] += e.event_points[p];
        }
        if (!series_event_closes_round(e)) continue;
        bool ranked[kSeriesRiders] = {};
        for (int rank = 0; rank < riders; rank++) {
            int best = -1;
            for (int k = 0; k < riders; k++) {
                if (ranked[k]) continue;
                // Equal points go to the better place in the closing event, then to the lower
                // index. With points 25, 20, 15, places 1 and 3 and places 2 and 2 both make 40,
                // and the rider placed second twice ranks ahead.
                if (best < 0 || totals[k] > totals[best] ||
                    (totals[k] == totals[best] && e.position[k] < e.position[best]))
                    best = k;
            }
            if (best < 0) break;
            e.round_rank[best] = rank;
            ranked[best] = true;
        }
        // Every rider starts the next round level.
        for (int k = 0; k < riders; k++) totals[k] = 0;
    }
}

void series_load_all(const std::vector<std::string>& files, const std::vector<TrackEntry>& tracks) {
    g_series.clear();
    for (const std::string& name : files) {
        VfsFile* f = vfs_fopen(("@" + name).c_str(), "r");
        if (!f) continue;
        SeriesRecord s;
        int ok = series_read(scan_source_vfs(f), name.c_str(), tracks, &s);
        vfs_fclose(f);
        if (!ok) continue;
        // Without a standings file the series is still kept, with no event completed.
        if (VfsFile* st = vfs_fopen(s.standings_file.c_str(), "r")) {
            series_read_standings(scan_source_vfs(st), &s);
            vfs_fclose(st);
        }
        series_round_ranks(&s);
        g_series.push_back(std::move(s));
    }
}

void series_event_order(SeriesRecord* s, int e, const StandingsEntry* rows, int count, int final) {
    int n = s->opponents;
    SeriesEvent& ev = s->events[size_t(e)];
    bool placed[kSeriesRiders] = {};
    // Everybody starts in last place, so riders without a row of their own share position n and
    // its points.
    for (int k = 0; k <= n; k++) ev.position[k] = n;
    // Counts placed series riders only: other bikes in the race leave no gap in the positions.
    int p = 0;
    char number[16];
    for (int i = 0; i < count; i++) {
        Bike* b = race_row_bike(rows[i]);
        if (!b) continue;
        if (g_race.control_kind[rows[i].slot] == 0) {
            // The human's row places the human only, even when its number is
            // an opponent's.
            if (final || (race_check_finished(b) && race_cut_penalty(b) == 0)) ev.position[n] = p++;
            continue;
        }
        for (int k = 0; k < n; k++) {
            // Skipping placed opponents lets two with the same number take two rows, in row order.
            if (placed[k]) continue;
            std::snprintf(number, sizeof number, "%d", s->numbers[k]);
            // Compared as text: number 7 does not match a number_text of 07.
            if (std::strcmp(number, b->number_text) != 0) continue;
            ev.position[k] = p++;
            placed[k] = true;
            break;
        }
    }
}

void series_record_event() {
    int cur = g_series_current, e = g_series_event;
    // Cleared before any check, so a second call for the same race, such as a reset after its end,
    // records nothing.
    g_series_current = g_series_event = -1;
    if (cur < 0 || cur >= int(g_series.size())) return;
    SeriesRecord& s = g_series[size_t(cur)];
    // Events are recorded in order: with 2 completed only index 2 is accepted.
    if (e != s.completed || e < 0 || e >= int(s.events.size())) return;
    if (g_results_final)
        series_event_order(&s, e, g_results, g_results_count, 1);
    else
        series_event_order(&s, e, g_standings, g_standings_count, 0);
    // Raised first, because the ranks and the file both cover just the events below completed.
    s.completed++;
    series_round_ranks(&s);
    write_standings(s);
}

void series_reset_points(SeriesRecord* s) {
    // With 0 completed the standings text is empty. Old positions and ranks stay in the events but
    // are not read, and positions are overwritten as events are recorded again.
    s->completed = 0;
    series_round_ranks(s);
    write_standings(*s);
}

void series_reset_run_state() {
    g_series.clear();
    g_series_current = g_series_event = -1;
}

int series_cmp_standing(const void* a, const void* b) {
    const auto* x = static_cast<const SeriesStandingRow*>(a);
    const auto* y = static_cast<const SeriesStandingRow*>(b);
    if (x->points != y->points) return x->points > y->points ? -1 : 1;
    if (x->round_rank != y->round_rank) return x->round_rank < y->round_rank ? -1 : 1;
    // The rider index as last key leaves no two rows equal, so the order does not depend on how
    // the sort treats ties.
    return x->rider < y->rider ? -1 : (x->rider > y->rider ? 1 : 0);
}

// rows must have room for opponents + 1 entries.
int series_standings_rows(const SeriesRecord& s, SeriesStandingRow* rows) {
    int riders = s.opponents + 1;
    for (int k = 0; k < riders; k++) rows[k] = {k, 0, 0};
    for (int i = 0; i < s.completed && i < int(s.events.size()); i++) {
        const SeriesEvent& e = s.events[size_t(i)];
        if (!series_event_closes_round(e)) continue;
        for (int k = 0; k < riders; k++) {
            int r = std::clamp(e.round_rank[k], 0, kSeriesRiders - 1);
            // Held within the int range: points from a file may be anything.
            rows[k].points = int(std::clamp<int64_t>(int64_t(rows[k].points) + e.champ_points[r], INT_MIN, INT_MAX));
            // Overwritten at each closed round, so the latest one remains for breaking ties.
            rows[k].round_rank = r;
        }
    }
    util_heapsort(rows, size_t(riders), sizeof(SeriesStandingRow), series_cmp_standing);
    return riders;
}
