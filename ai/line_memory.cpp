/*
 * Moves riding lines between the race state's store and a text file, and thins crowded groups.
 * Loading first fixes the current file index, then parses group by group into the slots; saving
 * writes the whole store to the file of that index, so it does nothing before a load. Reader and
 * writer share one record layout and must change together. Only the learning flag and the file
 * index are kept here.
 */
#include "ai/line_memory.h"

#include "ai/line_store.h"
#include "engine/race_state.h"
#include "engine/render_options.h"
#include "engine/scan.h"
#include "engine/util_alloc.h"
#include "engine/vfs.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* const kLineFileNames[kLineSkills] = {"lines_novice", "lines_amateur", "lines_expert"};

namespace {

constexpr int kTidyKeep = 43;             // first-lap groups are thinned to this many lines
constexpr int32_t kMaxStoredSum = 100000000;
constexpr int32_t kMaxStoredCount = 65535;

int g_learning = 0;
int g_current_file = -1;

int store_slots() { return ai_line_groups() * kLineSlotsPerSegment; }

std::string file_path(int index) { return std::string("@") + g_race.track_folder + "/" + kLineFileNames[index]; }

bool usable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxLineValue; }

bool usable(const LinePoint& p) {
    return usable(p.x) && usable(p.y) && usable(p.z) && usable(p.speed) && std::isfinite(p.lean);
}

int read_point(const ScanSource& src, LinePoint* p) {
    return scan_from(src, " [ %f %f %f ] %f %f ", &p->x, &p->y, &p->z, &p->speed, &p->lean) == 5;
}

// Means kept while the counts halve, so that sums and counts stay within
// what the memory holds.
void cap_counts(LineSlot* s) {
    s->uses = std::max(s->uses, 0);
    s->failures = std::max(s->failures, 0);
    // Halves until the three limits hold: 70000 uses with sum_end 140000000 have a mean of 2000,
    // so one round leaves 35000 uses and 70000000. Sixteen rounds bring even the largest int32
    // count under the limit.
    for (int round = 0; round < 16; round++) {
        if (s->sum_end <= kMaxStoredSum && s->uses <= kMaxStoredCount && s->failures <= kMaxStoredCount) break;
        // With one use or none the half is 0: the sums stay, nothing is divided by zero, and the
        // limits after the loop cut them.
        int32_t half = s->uses / 2;
        if (half != 0) {
            s->sum_middle = int32_t(std::clamp<int64_t>(int64_t(half) * (s->sum_middle / s->uses), INT32_MIN, INT32_MAX));
            s->sum_end = int32_t(std::clamp<int64_t>(int64_t(half) * (s->sum_end / s->uses), INT32_MIN, INT32_MAX));
            s->uses = half;
        }
        s->failures /= 2;
    }
    // sum_middle is not part of the loop's test, so its limit is enforced here.
    s->sum_middle = std::min(s->sum_middle, kMaxStoredSum);
    s->sum_end = std::min(s->sum_end, kMaxStoredSum);
    s->uses = std::min(s->uses, kMaxStoredCount);
    s->failures = std::min(s->failures, kMaxStoredCount);
}

// Both ground-plane segments have their ends on opposite sides of the other's line.
bool sides_differ(const LinePoint& p, const LinePoint& q, const LinePoint& a, const LinePoint& b) {
    // The sign of the cross product gives the side; a point exactly on the line counts as
    // positive. Doubles lose less precision in the products.
    auto side = [&](const LinePoint& s) {
        return (double(q.x) - p.x) * (double(s.z) - p.z) - (double(q.z) - p.z) * (double(s.x) - p.x) >= 0;
    };
    return side(a) != side(b);
}

bool lines_cross(const LineSlot& h, const LineSlot& o) {
    for (int i = 0; i + 1 < h.count; i++)
        for (int k = 0; k + 1 < o.count; k++) {
            const LinePoint &p = h.points[i], &q = h.points[i + 1], &a = o.points[k], &b = o.points[k + 1];
            if (sides_differ(p, q, a, b) && sides_differ(a, b, p, q)) return true;
        }
    return false;
}

// The line of the group that the most others cross (-1 when none is crossed).
int most_crossed(const LineSlot* g) {
    int counts[kLineSlotsPerSegment] = {};
    for (int h = 0; h < kLineSlotsPerSegment; h++) {
        if (g[h].count < 2) continue;
        for (int o = 0; o < kLineSlotsPerSegment; o++)
            if (o != h && g[o].count >= 2 && lines_cross(g[h], g[o])) counts[h]++;
    }
    int chosen = -1;
    for (int h = 0; h < kLineSlotsPerSegment; h++) {
        if (counts[h] <= 0) continue;
        if (chosen < 0 || counts[h] > counts[chosen]) {
            chosen = h;
            continue;
        }
        if (counts[h] < counts[chosen]) continue;
        // On equal crossing counts a used line is chosen over an unused one, then the lower mean
        // end time, or the lower end_time if neither was used. A sum of 3000 over 3 uses (1000)
        // replaces 2400 over 2 (1200). A full tie keeps the earlier slot.
        const LineSlot &a = g[h], &b = g[chosen];
        bool replaces;
        if ((a.uses > 0) != (b.uses > 0))
            replaces = a.uses > 0;
        else if (a.uses > 0)
            replaces = a.sum_end / a.uses < b.sum_end / b.uses;
        else
            replaces = a.end_time < b.end_time;
        if (replaces) chosen = h;
    }
    return chosen;
}

int lines_in(const LineSlot* g) {
    int n = 0;
    for (int i = 0; i < kLineSlotsPerSegment; i++) n += g[i].count > 0;
    return n;
}

}  // namespace

void ai_lines_set_learning(int on) { g_learning = on != 0; }

int ai_lines_current_file() { return g_current_file; }

void ai_lines_reset_run_state() {
    g_learning = 0;
    g_current_file = -1;
}

void ai_lines_empty() {
    for (int i = 0, n = store_slots(); i < n; i++) ai_line_slot_clear(&g_race.line_store[i]);
}

void ai_lines_reset_picks() {
    for (int i = 0, n = store_slots(); i < n; i++) g_race.line_store[i].last_picked = -1000000;
}

int ai_lines_read_slot(const ScanSource& src, LineSlot* slot) {
    int32_t f[9];
    if (scan_from(src, " %d %d %d %d %d %d %d %d %d ", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7],
                  &f[8]) != 9)
        return 0;
    int count = f[0];
    if (count < 0 || count > kMaxLinePoints) return 0;
    // A dropped record's points are still parsed, so that the source stands at the next record
    // afterwards.
    if (!slot) {
        LinePoint p;
        for (int i = 0; i < count; i++)
            if (!read_point(src, &p)) return 0;
        return 1;
    }
    if (count == 0) return 1;
    // Points go to a fresh block, and the slot is touched only once all are read and usable, so a
    // bad record leaves the old line whole.
    auto* points = static_cast<LinePoint*>(util_xmalloc(sizeof(LinePoint) * size_t(count)));
    bool fit = true;
    for (int i = 0; i < count; i++) {
        if (!read_point(src, &points[i])) {
            std::free(points);
            return 0;
        }
        fit = fit && usable(points[i]);
    }
    // The text was well formed and only its values were rejected, so 1 lets the reading go on with
    // the next record.
    if (!fit) {
        std::free(points);
        return 1;
    }
    std::free(slot->points);
    slot->points = points;
    slot->count = count;
    slot->middle_time = f[1];
    slot->end_time = f[2];
    slot->uses = f[3];
    slot->best_middle = f[4];
    slot->best_end = f[5];
    slot->sum_middle = f[6];
    slot->sum_end = f[7];
    slot->failures = f[8];
    // Counting up first gives id 1 from a counter at 0, which leaves 0 to mean a free slot.
    slot->id = ++g_race.line_id_counter;
    cap_counts(slot);
    return 1;
}

void ai_lines_read(const ScanSource& src) {
    int groups = ai_line_groups();
    int header = 0;
    // Lines belong to groups purely by their order in the file, so another group count would put
    // them on the wrong segments.
    if (groups <= 0 || scan_from(src, "ct03 %d ", &header) != 1 || header != groups) return;
    for (int m = 0; m < groups; m++) {
        int count = 0;
        if (scan_from(src, " %d ", &count) != 1 || count < 0) return;
        if (g_render.debug_level != 0) vorn_log("%d: %d\n", m, count);
        LineSlot* slots = ai_line_group_slots(m);
        // Records beyond the group's slots are read with a null slot, so that the next group's
        // count is found where it is expected.
        for (int i = 0; i < count; i++)
            if (!ai_lines_read_slot(src, i < kLineSlotsPerSegment ? &slots[i] : nullptr)) return;
    }
}

void ai_lines_load(int skill) {
    if (!g_race.track_folder) return;
    // Set before the file is opened, so a later save has a target even if the file is missing. An
    // unknown skill such as 7 becomes 0.
    g_current_file = skill >= 0 && skill < kLineSkills ? skill : 0;
    if (ai_line_groups() <= 0) return;
    VfsFile* f = vfs_fopen(file_path(g_current_file).c_str(), "rb");
    if (!f) return;
    ai_lines_read(scan_source_vfs(f));
    vfs_fclose(f);
}

std::string ai_lines_text() {
    int groups = ai_line_groups();
    std::string s;
    // The largest float takes 47 characters with %f (sign, 39 digits, point, 6 decimals), so a
    // point's line needs at most 242 and the terminator.
    char buf[256];
    std::snprintf(buf, sizeof buf, "ct03 %d\n", groups);
    s += buf;
    for (int m = 0; m < groups; m++) {
        const LineSlot* slots = ai_line_group_slots(m);
        // The reader takes exactly this many records for the group, so the number has to equal the
        // records written below.
        std::snprintf(buf, sizeof buf, "%d\n", lines_in(slots));
        s += buf;
        for (int i = 0; i < kLineSlotsPerSegment; i++) {
            const LineSlot& l = slots[i];
            if (l.count <= 0 || !l.points) continue;
            std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d %d\n", l.count, l.middle_time, l.end_time, l.uses,
                          l.best_middle, l.best_end, l.sum_middle, l.sum_end, l.failures);
            s += buf;
            for (int k = 0; k < l.count; k++) {
                const LinePoint& p = l.points[k];
                std::snprintf(buf, sizeof buf, "[%f %f %f] %f %f\n", double(p.x), double(p.y), double(p.z),
                              double(p.speed), double(p.lean));
                s += buf;
            }
        }
    }
    return s;
}

void ai_lines_save() {
    if (!g_learning || !g_race.track_folder || g_current_file < 0 || ai_line_groups() <= 0) return;
    std::string path = file_path(g_current_file);
    std::string text = ai_lines_text();
    VfsFile* f = vfs_fopen_replace(path.c_str());
    if (f) vfs_write(f, text.data(), text.size());
    if (!f || !vfs_fclose_replace(f)) vorn_log("Can't write the riding lines to '%s'\n", path.c_str());
}

void ai_lines_tidy() {
    for (int m = 0; m < g_race.first_lap_segments && m < ai_line_groups(); m++) {
        LineSlot* g = ai_line_group_slots(m);
        // n falls by 2 a round whether or not two lines went, so the loop ends in any case. From
        // 46 lines it runs at 46 and 44, removing up to four.
        for (int n = lines_in(g); n > kTidyKeep; n -= 2) {
            int chosen = most_crossed(g);
            if (chosen >= 0) ai_line_slot_clear(&g[chosen]);
            int victim = ai_line_pick_victim(m);
            if (victim >= 0) ai_line_slot_clear(&g[victim]);
        }
    }
}
