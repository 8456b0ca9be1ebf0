#include "ai/line_plans.h"

#include "ai/line_store.h"
#include "engine/render_options.h"
#include "engine/util_alloc.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSlots = kLineSlotsPerSegment;
constexpr float kPenaltyTicks = float(5.0 / kTick);  // 5 s

double horizontal_distance(Vec3f c, const LinePoint& p) { return std::hypot(double(p.x) - c.x, double(p.z) - c.z); }

// Where line a ends, as a following line must meet it: the circle through
// its last three points, the band of radii round it a following line must
// start in, and its last speed. Not usable for a line of 2 points or fewer.
struct LineEnd {
    bool usable;
    Vec3f centre;
    double lo, hi;
    float speed;
};

LineEnd line_end(const LineSlot& a) {
    if (a.count <= 2 || !a.points) return {false, {}, 0, 0, 0};
    const LinePoint* p = a.points + (a.count - 3);
    Vec3f c = ai_circle_centre(p[0], p[1], p[2]);
    double r = horizontal_distance(c, p[2]);
    return {true, c, std::max(r - 2.5, 0.0), r + 2.5, std::fabs(p[2].speed)};
}

bool follows(const LineEnd& e, const LineSlot& b) {
    if (!e.usable || b.count <= 1 || !b.points) return false;
    if (e.speed > std::fabs(b.points[0].speed) + 15) return false;
    double d0 = horizontal_distance(e.centre, b.points[0]);
    if (d0 * d0 < e.lo * e.lo || d0 * d0 > e.hi * e.hi) return false;
    return std::fabs(horizontal_distance(e.centre, b.points[1]) - d0) <= 2;
}

// For each slot j of group g + 1 the slots of group g its line can follow
// (in slot order), and the costs of group g's lines: what one search step needs.
struct Step {
    uint8_t before[kSlots][kSlots];  // [j][n]: the n-th slot i of group g line j follows
    int count[kSlots];
    int64_t cost[kSlots];
};

void make_step(Step* st, int segment, int mode) {
    const LineSlot* a = ai_line_group_slots(ai_line_group(segment));
    const LineSlot* b = ai_line_group_slots(ai_line_group(segment + 1));
    LineEnd ends[kSlots];
    for (int i = 0; i < kSlots; i++) {
        st->cost[i] = ai_line_cost(a[i], mode);
        ends[i] = line_end(a[i]);
    }
    for (int j = 0; j < kSlots; j++) {
        int n = 0;
        for (int i = 0; i < kSlots; i++)
            if (follows(ends[i], b[j])) st->before[j][n++] = uint8_t(i);
        st->count[j] = n;
    }
}

int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The id a plan takes for a slot: none for lines with too few uses.
int32_t planned_id(int group, int slot) {
    if (slot < 0 || slot >= kSlots) return 0;
    const LineSlot& s = ai_line_group_slots(group)[slot];
    return s.uses >= kPlanMinUses ? s.id : 0;
}

// The first slot with the least value (first least wins).
template <class F>
int first_least(F value) {
    int best = 0;
    for (int r = 1; r < kSlots; r++)
        if (value(r) < value(best)) best = r;
    return best;
}

// Fills plan entries s0 + k - 1 down to s0 + 1 from the back pointers of a
// chain of row r that ends in slot j of segment s0 + k, and entry s0 with r.
void walk_back(int32_t* row, PlanBack* back, int s0, int k, int r, int j) {
    int at = j;
    for (int t = k - 1; t >= 1; t--) {
        at = at < kSlots ? back[t][r][at] : kNoBack;
        row[s0 + t] = planned_id(s0 + t, at);
    }
    row[s0] = planned_id(s0, r);
}

}  // namespace

Vec3f ai_circle_centre(const LinePoint& a, const LinePoint& b, const LinePoint& c) {
    double d1x = double(b.x) - a.x, d1z = double(b.z) - a.z;
    double d2x = double(c.x) - b.x, d2z = double(c.z) - b.z;
    double m1x = (double(a.x) + b.x) / 2, m1z = (double(a.z) + b.z) / 2;
    double m2x = (double(b.x) + c.x) / 2, m2z = (double(b.z) + c.z) / 2;
    double det = d1x * d2z - d1z * d2x;
    if (std::fabs(det) <= 1e-6) {
        // A straight line: the centre far out on the perpendicular of a-b
        // (either way; (1, 0) when a and b coincide).
        double len = std::hypot(d1x, d1z);
        double px = len > 0 ? -d1z / len : 1, pz = len > 0 ? d1x / len : 0;
        return {float(m1x + px * 1e6), a.y, float(m1z + pz * 1e6)};
    }
    double e1 = d1x * m1x + d1z * m1z, e2 = d2x * m2x + d2z * m2z;
    return {float((e1 * d2z - d1z * e2) / det), a.y, float((d1x * e2 - e1 * d2x) / det)};
}

bool ai_lines_compatible(const LineSlot& a, const LineSlot& b) { return follows(line_end(a), b); }

int32_t ai_line_cost(const LineSlot& s, int mode) {
    int64_t u = std::max(s.uses, 0), f = std::max(s.failures, 0);
    if (mode == 3) {
        if (u + f > 5 && 4 * u < f) return 100000;
        uint64_t tries = uint64_t(u + 4 * f);
        return tries == 0 ? 0 : int32_t(1000 * (std::bit_width(tries) + 4));
    }
    static constexpr int kMinUses[3] = {kPlanMinUses, kPlanMinUses, 1};
    static constexpr float kPenaltyScale[3] = {1.0f, 8.0f / 7.0f, 4.0f};
    if (mode < 0 || mode > 2 || u < kMinUses[mode]) return kUnusableLine;
    float mean = float(s.sum_middle) / float(u);
    float share = std::clamp(float(f) / float(u + f) * kPenaltyScale[mode], 0.0f, 1.0f);
    float cost = mean + share * kPenaltyTicks;
    // A mean of hours (a damaged memory) costs no more than a line the mode cannot use.
    if (!(cost < float(kUnusableLine))) return kUnusableLine;
    return cost > 0 ? int32_t(cost) : 0;
}

void ai_plan_search(PlanBack* back, PlanChains& table, int s0, int k, int mode) {
    if (ai_line_groups() <= 0 || k < 1) return;
    static Step st;  // main thread only; the steps are big for the stack
    make_step(&st, s0, mode);
    for (int r = 0; r < kSlots; r++)
        for (int j = 0; j < kSlots; j++) table[r][j] = kNoChain;
    for (int j = 0; j < kSlots; j++)
        for (int n = 0; n < st.count[j]; n++) {
            int r = st.before[j][n];
            table[r][j] = saturate(st.cost[r]);
        }
    if (back) std::memset(back[0], kNoBack, sizeof(PlanBack));
    int32_t next[kSlots];
    for (int t = 1; t < k; t++) {
        make_step(&st, s0 + t, mode);
        for (int r = 0; r < kSlots; r++) {
            const int32_t* row = table[r];
            for (int j = 0; j < kSlots; j++) {
                // The first of the least (slots in order, the first compatible
                // one taken whatever its value); none without a compatible one.
                int64_t best = kNoChain;
                uint8_t from = kNoBack;
                const uint8_t* before = st.before[j];
                for (int n = 0; n < st.count[j]; n++) {
                    int i = before[n];
                    int64_t v = int64_t(row[i]) + st.cost[i];
                    if (from == kNoBack || v < best) {
                        best = v;
                        from = uint8_t(i);
                    }
                }
                next[j] = saturate(best);
                if (back) back[t][r][j] = from;
            }
            std::memcpy(table[r], next, sizeof next);
        }
    }
}

void ai_plan_cheapest(int32_t best[kLineSlotsPerSegment], int s0, int k, int mode) {
    if (ai_line_groups() <= 0 || k < 1) return;
    // The search's chains stay below the int limit while k lines of at most
    // kUnusableLine each follow a start of kNoChain: then the least of a row
    // is found backward without them. Longer searches take the search itself.
    if (k > (INT32_MAX - kNoChain) / kUnusableLine - 1) {
        static PlanChains table;  // main thread only; big for the stack
        ai_plan_search(nullptr, table, s0, k, mode);
        for (int r = 0; r < kSlots; r++) best[r] = *std::min_element(table[r], table[r] + kSlots);
        return;
    }
    // Each of the search's chains of row r is either a full chain of
    // compatible lines from slot r (the least of them: ahead[r] at segment s0)
    // or kNoChain taken up on the way plus the costs of a full chain from
    // there on to segment s0 + k. kNoChain is taken up the same way by every
    // row: at a slot of segment s0 + 1 that r does not lead to (at one it does
    // lead to, r's own cost is below kNoChain, so counting it there too
    // changes no least), and at a slot of a later segment that no line leads
    // to. ahead[i] is the least cost of a full chain from slot i of the
    // segment at hand to segment s0 + k.
    constexpr int64_t kNone = INT64_MAX / 4;
    static Step st;  // main thread only; the steps are big for the stack
    int64_t ahead[kSlots], here[kSlots];
    for (int64_t& a : ahead) a = 0;
    int64_t taken_up = kNone;  // the least chain on from a slot that takes up kNoChain
    for (int t = k - 1; t >= 0; t--) {
        make_step(&st, s0 + t, mode);
        for (int j = 0; j < kSlots; j++)
            if (t == 0 || st.count[j] == 0) taken_up = std::min(taken_up, ahead[j]);
        for (int64_t& h : here) h = kNone;
        for (int j = 0; j < kSlots; j++)
            for (int n = 0; n < st.count[j]; n++) {
                int i = st.before[j][n];
                here[i] = std::min(here[i], ahead[j]);
            }
        for (int i = 0; i < kSlots; i++) ahead[i] = here[i] < kNone ? here[i] + st.cost[i] : kNone;
    }
    const int64_t restarted = taken_up < kNone ? kNoChain + taken_up : kNone;
    for (int r = 0; r < kSlots; r++) best[r] = saturate(std::min(ahead[r], restarted));
}

PlanTimes ai_plan_build(int32_t* row, int mode) {
    const int f_segments = g_race.first_lap_segments, n_segments = g_race.normal_lap_segments;
    PlanTimes times{kNoChain, kNoChain};
    if (ai_line_groups() <= 0 || f_segments < 1 || n_segments < 1) return times;
    int steps = std::max(f_segments, n_segments);
    auto* back = static_cast<PlanBack*>(util_xmalloc(sizeof(PlanBack) * size_t(steps)));
    static PlanChains table;

    // The normal lap: segment F + N folds back onto F, so the diagonal holds closed laps.
    ai_plan_search(back, table, f_segments, n_segments, mode);
    int f = first_least([&](int r) { return table[r][r]; });
    times.normal_lap = table[f][f];
    walk_back(row, back, f_segments, n_segments, f, f);

    // The first lap: the cheapest chain into the normal lap's first line.
    ai_plan_search(back, table, 0, f_segments, mode);
    int w = first_least([&](int r) { return table[r][f]; });
    times.first_lap = table[w][f];
    walk_back(row, back, 0, f_segments, w, f);

    if (g_render.debug_level != 0) {
        vorn_log("First lap: %f\n", double(times.first_lap) * kTick);
        vorn_log("Normal lap: %f\n", double(times.normal_lap) * kTick);
    }
    std::free(back);
    return times;
}

void ai_plans_build_all() {
    int groups = ai_line_groups();
    if (groups <= 0 || !g_race.plan_table) return;
    for (int m = 0; m < kBuiltPlanModes; m++) ai_plan_build(g_race.plan_table + size_t(m) * groups, m);
}

int32_t ai_plan_entry(int mode, int group) {
    int groups = ai_line_groups();
    if (!g_race.plan_table || mode < 0 || mode >= kBuiltPlanModes || group < 0 || group >= groups) return 0;
    return g_race.plan_table[size_t(mode) * groups + group];
}
