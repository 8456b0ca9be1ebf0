// The "timing_gates" file: starting gates, checkpoints and the two lap lists.
#include "world/timing_gates.h"

#include "engine/render_options.h"
#include "engine/util_alloc.h"
#include "world/track_file.h"
#include "world/track_objects.h"
#include "engine/message_log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool is_word(const char* w, const char* want) { return std::strcmp(w, want) == 0; }

// The array reference fixes the size at 81, room for the 80 characters of the format and the
// terminating zero. On failure word is empty unless the scan wrote to it.
bool read_word(const ScanSource& src, char (&word)[81]) {
    word[0] = 0;
    return scan_from(src, " %80s ", word) == 1;
}

// Brings an angle into -pi..pi; one already there is returned as it is, free of rounding. For
// 3pi/2, u is 1.25, its fraction 0.25, and the result -pi/2.
float wrap_angle(float a) {
    if (a >= -float(kPi) && a <= float(kPi)) return a;
    double u = (double(a) + kPi) / (2 * kPi);
    return float((u - std::floor(u)) * 2 * kPi - kPi);
}

// Reads "%d" entries of one lap list (at most kMaxLapEntries are kept).
void read_lap(const ScanSource& src, std::vector<int32_t>& lap, int* segments, const char* name) {
    int e;
    bool warned = false;
    while (scan_from(src, "%d", &e) == 1) {
        if (int(lap.size()) >= kMaxLapEntries) {
            if (!warned)
                util_printf_message("timing_gates warning: more than %d %s entries, the rest ignored\n", kMaxLapEntries,
                                    name);
            warned = true;
            // Surplus entries are still read, so that the next word is the following heading and
            // not a leftover number.
            continue;
        }
        lap.push_back(e);
        // Counted from the raw value. fix_entries keeps an entry on the same side of
        // kLapEntryNoSegment, so the count still holds after it.
        if (e < kLapEntryNoSegment) (*segments)++;
    }
}

void fix_entries(std::vector<int32_t>& lap, int gate_count) {
    for (int32_t& e : lap) {
        if (e < 0) {
            e = 0;
            continue;
        }
        int32_t flag = e >= kLapEntryNoSegment ? kLapEntryNoSegment : 0;
        int32_t index = e % kLapEntryNoSegment;
        // The index is limited to the last gate while the flag is kept. With no gates this gives
        // -1, but the reader then drops both lists.
        if (index > gate_count - 1) index = gate_count - 1;
        e = flag + index;
    }
}

int count_segments(const int32_t* lap, int count) {
    int segments = 0;
    for (int i = 0; i < count; i++) segments += lap[i] < kLapEntryNoSegment;
    return segments;
}

void free_line_store() {
    RaceState& r = g_race;
    if (r.line_store) {
        // The slot count comes from the current segment counts, so this must run before they are
        // changed or cleared; otherwise points would leak or the loop would run past the array.
        int slots = (r.first_lap_segments + r.normal_lap_segments) * kLineSlotsPerSegment;
        for (int i = 0; i < slots; i++) std::free(r.line_store[i].points);
    }
    std::free(r.line_store);
    std::free(r.plan_table);
    r.line_store = nullptr;
    r.plan_table = nullptr;
}

// An empty line store and plan table for the race state's segment counts.
void make_line_store() {
    RaceState& r = g_race;
    int segments = r.first_lap_segments + r.normal_lap_segments;
    size_t slots = size_t(segments) * kLineSlotsPerSegment;
    r.line_store = static_cast<LineSlot*>(util_xmalloc(sizeof(LineSlot) * slots));
    // Zeroing makes every points pointer null, so free_line_store can free each slot whether or
    // not it was ever filled.
    std::memset(r.line_store, 0, sizeof(LineSlot) * slots);
    r.plan_table = static_cast<int32_t*>(util_xmalloc(sizeof(int32_t) * size_t(segments) * 3));
    std::memset(r.plan_table, 0, sizeof(int32_t) * size_t(segments) * 3);
    for (size_t i = 0; i < slots; i++) {
        LineSlot& s = r.line_store[i];
        s.middle_time = s.end_time = kNoLineTime;
        s.best_middle = s.best_end = kNoLineTime;
    }
}

}  // namespace

// Set to 1 by a read that finds another word where "checkpoints:" belongs, or gates and lap lists
// that can't be used. A null source, an empty text or one that ends after the starting gates
// leaves it 0.
int g_timing_gates_dropped = 0;

// To be called after entries are edited in place: recounts the segments and replaces the line
// store with an empty one, losing the stored lines. Returns 0 and changes nothing when there are
// no entries or either lap has no segment.
int track_lap_entries_changed() {
    RaceState& r = g_race;
    if (!r.lap_entries) return 0;
    int first = count_segments(r.lap_entries, r.first_lap_count);
    int normal = count_segments(r.lap_entries + r.first_lap_count, r.normal_lap_count);
    if (first == 0 || normal == 0) return 0;
    free_line_store();
    r.first_lap_segments = first;
    r.normal_lap_segments = normal;
    make_line_store();
    return 1;
}

void track_timing_gates_free() {
    RaceState& r = g_race;
    // Comes before the counts are cleared, since it needs them to find the slots.
    free_line_store();
    std::free(r.gates);
    std::free(r.lap_entries);
    r.gates = nullptr;
    r.lap_entries = nullptr;
    r.gate_count = 0;
    r.first_lap_count = r.normal_lap_count = 0;
    r.first_lap_segments = r.normal_lap_segments = 0;
    r.start_gate_count = 0;
}

// The sections must come in order: "startinggate:" (optional), "checkpoints:", "firstlap:",
// "normallap:". Old data goes first, even for a null source. Starting gates are stored as they are
// read, while checkpoints and laps are collected locally and stored only when all of them can be
// used.
void track_timing_gates_read(const ScanSource* src) {
    track_timing_gates_free();
    g_timing_gates_dropped = 0;
    if (!src) return;
    RaceState& r = g_race;
    char word[81];
    if (!read_word(*src, word)) return;

    if (is_word(word, "startinggate:")) {
        float x, y, z, a;
        bool warned = false;
        while (scan_from(*src, " [ %f %f %f ] %f ", &x, &y, &z, &a) == 4) {
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(a)) break;
            if (r.start_gate_count >= kMaxStartingGates) {
                if (!warned)
                    util_printf_message("timing_gates warning: more than %d starting gates, the rest ignored\n",
                                        kMaxStartingGates);
                warned = true;
                continue;
            }
            a = wrap_angle(a);
            int g = r.start_gate_count++;
            r.start_gate_pos[g][0] = x;
            r.start_gate_pos[g][1] = y;
            r.start_gate_pos[g][2] = z;
            r.start_gate_angle[g] = a;
            // The statue stands 3 units back from the gate against the direction (sin a, cos a):
            // at angle 0 it is at z - 3, at pi/2 at x - 3.
            r.start_gate_statue[g] = track_statue_add(x - 3.0f * std::sin(a), y, z - 3.0f * std::cos(a), a,
                                                      "@startgate.zm", "@startgate.ppm", "@startgate.shp");
        }
        if (!read_word(*src, word)) return;
    }
    // word is the first word of the text when there are no starting gates, otherwise the one that
    // ended them.
    if (!is_word(word, "checkpoints:")) {
        g_timing_gates_dropped = 1;
        return;
    }

    std::vector<Gate> gates;
    float radius, c[3], nrm[3];
    bool warned = false;
    while (scan_from(*src, "%f [ %f %f %f ] [ %f %f %f ] ", &radius, &c[0], &c[1], &c[2], &nrm[0], &nrm[1], &nrm[2]) ==
           7) {
        bool finite = std::isfinite(radius);
        for (int i = 0; i < 3; i++) finite = finite && std::isfinite(c[i]) && std::isfinite(nrm[i]);
        if (!finite) break;
        if (int(gates.size()) >= kMaxGates) {
            if (!warned)
                util_printf_message("timing_gates warning: more than %d checkpoints, the rest ignored\n", kMaxGates);
            warned = true;
            continue;
        }
        gates.push_back(Gate{c[0], c[1], c[2], nrm[0], nrm[1], nrm[2], radius, 0});
    }

    std::vector<int32_t> first, normal;
    int first_segments = 0, normal_segments = 0;
    // A missing heading leaves its list empty, and the test below then drops the gates too.
    if (read_word(*src, word) && is_word(word, "firstlap:")) {
        read_lap(*src, first, &first_segments, "firstlap");
        if (read_word(*src, word) && is_word(word, "normallap:")) read_lap(*src, normal, &normal_segments, "normallap");
    }
    int count = int(gates.size());
    fix_entries(first, count);
    fix_entries(normal, count);
    // The gate and lap fields are still null and zero from track_timing_gates_free, so giving up
    // here leaves no half-filled state; the starting gates stay.
    if (count == 0 || first.empty() || normal.empty() || first_segments == 0 || normal_segments == 0) {
        g_timing_gates_dropped = 1;
        return;
    }

    r.gates = static_cast<Gate*>(util_xmalloc(sizeof(Gate) * size_t(count)));
    // Both laps share one block, the first lap's entries and then the normal lap's, so normal
    // entry i is at first_lap_count + i.
    r.lap_entries = static_cast<int32_t*>(util_xmalloc(sizeof(int32_t) * (first.size() + normal.size())));
    std::memcpy(r.gates, gates.data(), sizeof(Gate) * size_t(count));
    std::memcpy(r.lap_entries, first.data(), sizeof(int32_t) * first.size());
    std::memcpy(r.lap_entries + first.size(), normal.data(), sizeof(int32_t) * normal.size());
    r.gate_count = count;
    r.first_lap_count = int32_t(first.size());
    r.normal_lap_count = int32_t(normal.size());
    r.first_lap_segments = first_segments;
    r.normal_lap_segments = normal_segments;
    make_line_store();
    r.line_id_counter = 0;
    if (g_render.debug_level >= 1)
        vorn_log("Found %d timing gates, first lap has %d gates, normal lap has %d\n", r.gate_count,
                 r.first_lap_count, r.normal_lap_count);
}

void track_timing_gates_load(const char* path) {
    TrackFile f(path);
    // A file that can't be opened passes null, which clears the old gates and reads nothing.
    track_timing_gates_read(f ? &f.src : nullptr);
}

// Writes the sections in the order the reader needs and leaves out empty ones. Lap entries are
// written raw, with kLapEntryNoSegment included, so the flag survives a reload; %f keeps six
// decimals.
std::string track_timing_gates_text() {
    const RaceState& r = g_race;
    std::string s;
    char buf[256];
    if (r.start_gate_count > 0) {
        s += "startinggate:\n";
        for (int g = 0; g < r.start_gate_count; g++) {
            std::snprintf(buf, sizeof buf, "[%f %f %f] %f\n", r.start_gate_pos[g][0], r.start_gate_pos[g][1],
                          r.start_gate_pos[g][2], r.start_gate_angle[g]);
            s += buf;
        }
    }
    if (r.gate_count > 0) {
        s += "checkpoints:\n";
        for (int i = 0; i < r.gate_count; i++) {
            const Gate& g = r.gates[i];
            std::snprintf(buf, sizeof buf, "%f [%f %f %f] [%f %f %f]\n", g.radius, g.x, g.y, g.z, g.nx, g.ny, g.nz);
            s += buf;
        }
    }
    // No offset is added to a null pointer when no laps are loaded; both counts are then 0 and the
    // lists are skipped.
    const int32_t* lists[2] = {r.lap_entries, r.lap_entries ? r.lap_entries + r.first_lap_count : nullptr};
    const int counts[2] = {r.first_lap_count, r.normal_lap_count};
    const char* names[2] = {"firstlap:\n", "normallap:\n"};
    for (int l = 0; l < 2; l++) {
        if (counts[l] == 0) continue;
        s += names[l];
        for (int i = 0; i < counts[l]; i++) {
            std::snprintf(buf, sizeof buf, "%d ", lists[l][i]);
            s += buf;
        }
        s += "\n";
    }
    return s;
}

int track_timing_gates_save() {
    const char* folder = g_race.track_folder ? g_race.track_folder : "";
    if (!track_write_file(track_path(folder, "timing_gates"), track_timing_gates_text())) {
        util_printf_message("Can't open 'timing_gates'\n");
        return 0;
    }
    return 1;
}

// Entry g of an endless race: the first lap once, then the normal lap over and over. With 3 first
// and 4 normal entries, g = 9 reads 3 + (9 - 3) % 4 = 5. A negative g reads entry 0. The lists
// must be loaded, and the result still carries the kLapEntryNoSegment flag.
int32_t track_gate_sequence_entry(int g) {
    const RaceState& r = g_race;
    if (g < r.first_lap_count) return r.lap_entries[g < 0 ? 0 : g];
    if (r.normal_lap_count <= 0) return r.lap_entries[r.first_lap_count - 1];
    return r.lap_entries[r.first_lap_count + (g - r.first_lap_count) % r.normal_lap_count];
}

// Counts the segments among sequence entries 0 to n - 1. Whole laps use the stored counts, so
// these must match the entries (see track_lap_entries_changed).
int track_segments_before_gate(int n) {
    const RaceState& r = g_race;
    int f = r.first_lap_count, a = r.normal_lap_count;
    if (n <= 0) return 0;
    int count = 0;
    if (n < f) {
        for (int i = 0; i < n; i++) count += r.lap_entries[i] < kLapEntryNoSegment;
        return count;
    }
    if (a <= 0) return r.first_lap_segments;
    // With 3 first entries, 4 normal ones and 3 segments in each lap, n = 9 gives 3 + (6 / 4) * 3
    // = 6, plus the segments among the first 6 % 4 = 2 normal entries.
    count = r.first_lap_segments + ((n - f) / a) * r.normal_lap_segments;
    int rest = (n - f) % a;
    for (int i = 0; i < rest; i++) count += r.lap_entries[f + i] < kLapEntryNoSegment;
    return count;
}
