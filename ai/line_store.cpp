/*
 * Keeps the riding lines of each segment group in a fixed block of slots and decides which ones
 * stay as new recordings come in. An offer passes through a duplicate check, the search for a free
 * slot or a victim, and a score comparison before its points are copied in. Credits and failures
 * reach a stored line by its group and id, and they shift the score that later offers are measured
 * against. All functions work on the shared store in g_race, and each filled slot owns its heap
 * array of points.
 */
#include "ai/line_store.h"

#include "engine/render_options.h"
#include "engine/util_alloc.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

int32_t clamp_int(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t saturating_add(int32_t a, int32_t b) { return clamp_int(int64_t(a) + b); }

float distance2(const LinePoint& a, const LinePoint& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Speeds are compared with their sign, so a point ridden in the air at 20 ft/s does not match one
// ridden on the ground at 20 ft/s. The distance limit is squared: 1/256 stands for 1/16 ft.
bool same_line(const LineSlot& s, const LinePoint* points, int count) {
    if (s.count != count || !s.points) return false;
    for (int i = 0; i < count; i++) {
        if (std::fabs(s.points[i].speed - points[i].speed) > 1.0f / 16) return false;
        if (distance2(s.points[i], points[i]) > 1.0f / 256) return false;
    }
    return true;
}

double seconds(int64_t ticks) { return double(ticks) * kTick; }

// The mean of a credited sum over the uses, in whole ticks; 0 without uses.
int64_t mean(int32_t sum, int32_t uses) { return uses > 0 ? sum / uses : 0; }

void debug_log(const char* fmt, auto... args) {
    if (g_render.debug_level != 0) vorn_log(fmt, args...);
}

}  // namespace

int ai_line_groups() {
    if (!g_race.line_store) return 0;
    return g_race.first_lap_segments + g_race.normal_lap_segments;
}

// With F = 10 and N = 4, segment 13 stays in group 13, 14 folds back to 10 and 15 to 11. The test
// on n also keeps the modulo from dividing by zero.
int ai_line_group(int segment) {
    int f = g_race.first_lap_segments, n = g_race.normal_lap_segments;
    if (segment < f || n <= 0) return segment;
    return f + (segment - f) % n;
}

// Without a store the group count is 0, so this range check refuses every group and the null store
// is never indexed.
LineSlot* ai_line_group_slots(int group) {
    if (group < 0 || group >= ai_line_groups()) return nullptr;
    return g_race.line_store + size_t(group) * kLineSlotsPerSegment;
}

LineSlot* ai_line_find(int group, int32_t id) {
    LineSlot* slots = ai_line_group_slots(group);
    if (!slots || id == 0) return nullptr;
    for (int i = 0; i < kLineSlotsPerSegment; i++)
        if (slots[i].id == id) return &slots[i];
    return nullptr;
}

int ai_line_score(const LineSlot* s) {
    int64_t uses = s->uses, failures = s->failures;
    if (uses >= 1) {
        // Failure counts read from a file may be negative; a share of no runs adds nothing.
        int64_t runs = uses + failures;
        // The product is formed in 64 bits before the division. With 3 uses and 1 failure, a
        // quarter of the penalty is added to the mean.
        int64_t penalty = runs > 0 ? int64_t(kLineFailurePenalty) * failures / runs : 0;
        return clamp_int(s->sum_end / uses + penalty);
    }
    return clamp_int(int64_t(s->end_time) * 5 / 4 + (failures >= 1 ? kLineFailurePenalty : 0));
}

int ai_line_pick_victim(int group) {
    const LineSlot* slots = ai_line_group_slots(group);
    if (!slots) return -1;
    int64_t score[kLineSlotsPerSegment];
    int proven = 0;
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        const LineSlot& s = slots[i];
        score[i] = ai_line_score(&s);
        if (s.failures < s.uses) proven++;
        if (s.count <= 0 || !s.points) continue;
        // A line starting apart from the others keeps the group varied, so it is harder to evict:
        // a lone line scoring 800 counts as 600 and outlasts a crowded one at 700. The 4 is 2 ft
        // squared.
        bool unique = true;
        for (int j = 0; j < kLineSlotsPerSegment && unique; j++)
            if (j != i && slots[j].count > 0 && slots[j].points && distance2(s.points[0], slots[j].points[0]) < 4)
                unique = false;
        if (unique) score[i] = score[i] * 3 / 4;
    }
    int victim = -1;
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        const LineSlot& s = slots[i];
        if (s.count <= 0 || !s.points) continue;
        // With 22 proven lines only the unproven ones can be chosen, even if a proven one scores
        // worse.
        if (proven < kLineProvenKept && s.failures < s.uses) continue;
        if (victim < 0 || score[i] > score[victim]) victim = i;
    }
    return victim;
}

void ai_line_slot_clear(LineSlot* s) {
    std::free(s->points);
    s->points = nullptr;
    s->count = 0;
    s->middle_time = s->end_time = kNoLineTime;
    s->uses = 0;
    s->best_middle = s->best_end = kNoLineTime;
    s->sum_middle = s->sum_end = 0;
    s->failures = 0;
    s->id = 0;
}

void ai_line_credit(int group, int32_t id, int32_t middle, int32_t end) {
    LineSlot* s = ai_line_find(group, id);
    if (!s) return;
    s->uses = saturating_add(s->uses, 1);
    s->best_middle = std::min(s->best_middle, middle);
    s->best_end = std::min(s->best_end, end);
    s->sum_middle = saturating_add(s->sum_middle, middle);
    s->sum_end = saturating_add(s->sum_end, end);
}

void ai_line_fail(int group, int32_t id) {
    LineSlot* s = ai_line_find(group, id);
    if (s) s->failures = saturating_add(s->failures, 1);
}

LineOffer ai_line_offer(int group, const LinePoint* points, int count, bool canceled, int32_t middle, int32_t end) {
    LineSlot* slots = ai_line_group_slots(group);
    if (!slots) return LineOffer::kCanceled;
    if (count <= 0 || canceled) {
        debug_log("auto pilot: %d canceled\n", group);
        return LineOffer::kCanceled;
    }
    // Checked before a slot is chosen, so a copy of a known line cannot push out a different one.
    for (int i = 0; i < kLineSlotsPerSegment; i++)
        if (same_line(slots[i], points, count)) {
            debug_log("auto pilot: %d rejected (duplicate)\n", group);
            return LineOffer::kDuplicate;
        }
    int target = -1;
    for (int i = 0; i < kLineSlotsPerSegment && target < 0; i++)
        if (slots[i].count <= 0) target = i;
    if (target < 0) target = ai_line_pick_victim(group);
    // The new line is rated as an untested line without failures would be. An end time of 400
    // counts as 500: a target scoring 499 stays, one scoring 500 is replaced.
    if (target < 0 || ai_line_score(&slots[target]) < int64_t(end) * 5 / 4) {
        debug_log("auto pilot: %d rejected (too slow)\n", group);
        return LineOffer::kTooSlow;
    }
    LineSlot& s = slots[target];
    // Logged before the clear below, which wipes the old times and counts it prints.
    debug_log("auto pilot: evicting %d (times: %.2f %.2f tested (%d %d): %.2f %.2f repl: %f %f)\n", group,
              seconds(s.middle_time), seconds(s.end_time), s.uses, s.failures, seconds(mean(s.sum_middle, s.uses)),
              seconds(mean(s.sum_end, s.uses)), seconds(middle), seconds(end));
    auto* copy = static_cast<LinePoint*>(util_xmalloc(sizeof(LinePoint) * size_t(count)));
    std::memcpy(copy, points, sizeof(LinePoint) * size_t(count));
    int32_t last_picked = s.last_picked;
    ai_line_slot_clear(&s);
    s.points = copy;
    s.count = count;
    s.middle_time = middle;
    s.end_time = end;
    s.last_picked = last_picked;
    // The counter holds the last id given and is raised first, so counting up from 0 never hands
    // out 0, the id that marks no line.
    s.id = g_race.line_id_counter = saturating_add(g_race.line_id_counter, 1);
    return LineOffer::kStored;
}
