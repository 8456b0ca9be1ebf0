/*
 * Chooses a robot's next riding line and appends it to the line it follows. A slot's total
 * combines the cost of its cheapest chain over the coming segments, the time since its last pick
 * and how well it starts where the followed line ends. The winner's id is held for the gate
 * bookkeeping, old points are dropped, the new ones appended and the join smoothed. Matching reads
 * the followed line's tail, so it must come before the append.
 */
#include "ai/line_pick.h"

#include "ai/ai_hooks.h"
#include "ai/line_plans.h"
#include "ai/line_store.h"
#include "ai/robot.h"
#include "bike/phys_helpers.h"
#include "bike/rider_progress.h"
#include "engine/render_options.h"
#include "platform/vorn_array.h"
#include "platform/vorn_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Vec3f at(const LinePoint& p) { return {p.x, p.y, p.z}; }

float horizontal(Vec3f a, const LinePoint& p) { return std::hypot(p.x - a.x, p.z - a.z); }

LinePoint* points(Bike* b) { return vorn_array_items<LinePoint>(&b->followed_line); }

// The lead in ticks over the second rider of the live standings, at the last
// gate both have passed; 0 unless the robot leads.
int32_t lead_ticks(const Bike* b) {
    if (g_ai_race_hooks.standings_bike(0) != b) return 0;
    const Bike* second = g_ai_race_hooks.standings_bike(1);
    if (!second) return 0;
    // The leader may be gates ahead, so the second rider's latest gate is compared. Stamps of 5000
    // and 5240 give a lead of 240 ticks; a missing stamp reads -1 and gives 0.
    int k = race_gates_passed(second) - 1;
    if (k < 0) return 0;
    int32_t own = race_get_gate_time(b, k), theirs = race_get_gate_time(second, k);
    return own > 0 && theirs > 0 && own < theirs ? theirs - own : 0;
}

// How well each slot starts where the followed line ends (0..1, or 0..10 from
// a standing start within 100 ft of it).
void match_scores(const Bike* b, const LineSlot* slots, float match[kLineSlotsPerSegment]) {
    const int n = b->followed_line.count;
    const LinePoint* line = vorn_array_items<LinePoint>(&b->followed_line);
    if (n < 3) {
        Vec3f own = phys_vec(dBodyGetPosition(b->bodies[kBodyFrame]));
        for (int i = 0; i < kLineSlotsPerSegment; i++) {
            match[i] = 0;
            if (slots[i].count <= 0 || !slots[i].points) continue;
            // Full weight within 4 ft, none from 100 ft on: at 52 ft w is 0.5 and the score 10 *
            // 0.125 = 1.25.
            float w = clamp01((vec_length(at(slots[i].points[0]) - own) - 100) * (-1.0f / 96));
            match[i] = 10 * w * w * w;
        }
        return;
    }
    // A line whose first two points lie at about the same radius from this centre carries on the
    // curve being ridden.
    Vec3f c = ai_circle_centre(line[n - 3], line[n - 2], line[n - 1]);
    float r = horizontal(c, line[n - 1]), v = std::fabs(line[n - 1].speed);
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        match[i] = 0;
        const LineSlot& s = slots[i];
        if (s.count < 2 || !s.points) continue;
        float r0 = horizontal(c, s.points[0]), r1 = horizontal(c, s.points[1]);
        // At speed 60 a first point of 48 gives (12 - 15) * -0.2 = 0.6, while a faster start costs
        // nothing. A radius 3.25 ft off gives h = 0.5, which cubed leaves an eighth.
        float a = clamp01((v - std::fabs(s.points[0].speed) - 15) * -0.2f);
        float h = clamp01((std::fabs(r - r0) - 5) * (-2.0f / 7));
        float k = clamp01((std::fabs(r1 - r0) - 3) * -0.5f);
        float hk = h * k;
        match[i] = a * hk * hk * hk;
    }
}

// The picked line's points joined to the followed line's end over the points
// B + 1 .. W - 1 by a cubic Hermite curve, speeds held below the straight
// blend of the two ends'.
void blend(Bike* b, int from, int to) {
    LinePoint* p = points(b);
    const int count = b->followed_line.count;
    if (to - from < 1 || from < 0 || to >= count) return;
    if (std::signbit(p[from].speed) || std::signbit(p[to].speed)) return;
    const float span = float(to - from);
    Vec3f p0 = at(p[from]), t0;
    // No earlier point gives a direction here, so the curve leaves from the bike itself along its
    // forward axis.
    if (from == 0) {
        p0 = phys_vec(dBodyGetPosition(b->bodies[kBodyFrame]));
        const dReal* r = dBodyGetRotation(b->bodies[kBodyFrame]);
        t0 = Vec3f{-float(r[2]), -float(r[6]), -float(r[10])} * (7.5f * span);
    } else {
        t0 = (at(p[from]) - at(p[from - 1])) * span;
    }
    const Vec3f p1 = at(p[to]);
    const Vec3f t1 = (at(p[std::min(to + 1, count - 1)]) - p1) * span;
    const Vec3f c2 = (p1 - p0) * 3 - t0 * 2 - t1, c3 = (p0 - p1) * 2 + t0 + t1;
    const float s0 = p[from].speed, s1 = p[to].speed, l0 = p[from].lean, l1 = p[to].lean;
    // Both ends stay as they are: with from 35 and to 40, points 36 to 39 move, at u = 0.2 to 0.8.
    for (int k = from + 1; k < to; k++) {
        float u = float(k - from) / span;
        Vec3f q = p0 + t0 * u + c2 * (u * u) + c3 * (u * u * u);
        p[k].x = q.x;
        p[k].y = q.y;
        p[k].z = q.z;
        p[k].speed = std::min(p[k].speed, s0 + (s1 - s0) * u);
        p[k].lean = l0 + (l1 - l0) * u;
    }
}

}  // namespace

int ai_pick_mode(const Bike* b) {
    // The lead in seconds selects the mode: near_mode up to and including gap_threshold, far_mode
    // above it. A robot that does not lead is compared with a lead of 0.
    const AiPersonality& who = kAiPersonalities[std::clamp(b->personality, 0, kAiPersonalityRows - 1)];
    return float(lead_ticks(b)) * float(kTick) <= who.gap_threshold ? who.near_mode : who.far_mode;
}

void ai_pick_line(Bike* b) {
    const int s = b->pick_segment;
    const int g = ai_line_group(s);
    LineSlot* slots = ai_line_group_slots(g);
    if (!slots) return;
    const int mode = ai_pick_mode(b);
    const int32_t now = g_race.tick;

    // Each slot's cheapest chain over the next segments, as a share of the best.
    int32_t best[kLineSlotsPerSegment];
    ai_plan_cheapest(best, s, kPickSegments, mode);
    float score[kLineSlotsPerSegment];
    int64_t least = kNoChain;
    for (int i = 0; i < kLineSlotsPerSegment; i++) least = std::min<int64_t>(least, best[i]);
    const float since_reset = float(now) * float(kTick);
    const int32_t planned = mode < kBuiltPlanModes ? ai_plan_entry(mode, g) : 0;
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        score[i] = best[i] < 1 ? 1.0f : float(double(least) / double(best[i]));
        // The planned line rises toward 1 between 40 and 60 s: at 50 s a score of 0.75 becomes
        // 0.875. Without the test for 0, free slots, whose id is 0, would match when there is no
        // plan.
        if (planned != 0 && slots[i].id == planned)
            score[i] += clamp01((since_reset - 40) * 0.05f) * (1 - score[i]);
        // In group 0 cost differences shrink to a fifth (0.5 becomes 0.9), so the match weighs
        // more.
        if (g == 0) score[i] = 0.2f * score[i] + 0.8f;
    }
    float match[kLineSlotsPerSegment];
    match_scores(b, slots, match);

    // The first slot of the highest total among those that hold a line.
    int picked = -1;
    float top = 0;
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        if (slots[i].count <= 0 || !slots[i].points) continue;
        float since = float(int64_t(now) - slots[i].last_picked) * float(kTick);
        // A line picked 1.5 s ago gets half its score and one picked this tick none; the match is
        // not reduced.
        float total = score[i] * clamp01(since / 3) + match[i];
        if (picked < 0 || total > top) {
            picked = i;
            top = total;
        }
    }
    if (picked < 0) return;
    LineSlot& chosen = slots[picked];
    if (g_render.debug_level != 0)
        vorn_log("auto pilot: picking %d score = %f match = %f last_picked = %f\n", picked, double(score[picked]),
                 double(match[picked]), double(int64_t(now) - chosen.last_picked) * kTick);

    // Lines ending where the picked one ends count as taken too, so that the
    // next robot here rides elsewhere.
    const LinePoint& end = chosen.points[chosen.count - 1];
    for (int i = 0; i < kLineSlotsPerSegment; i++) {
        const LineSlot& o = slots[i];
        if (i == picked || o.count <= 0 || !o.points) continue;
        const LinePoint& e = o.points[o.count - 1];
        float dx = e.x - end.x, dy = e.y - end.y, dz = e.z - end.z;
        if (dx * dx + dy * dy + dz * dz < 9) slots[i].last_picked = now;
    }
    chosen.last_picked = now;

    // The double modulo keeps a negative segment in range too: -1 gives 3.
    b->held_line_ids[((s % 4) + 4) % 4] = chosen.id;
    b->pick_segment = s + 1;
    DynArray& line = b->followed_line;
    // Keeps 30 points before follow_index: index 45 of 80 points drops 15, leaving 65 and index
    // 30. This must precede from and to, because it shifts the indices.
    if (b->follow_index >= 31) {
        int drop = b->follow_index - 30;
        std::memmove(line.data, points(b) + drop, sizeof(LinePoint) * size_t(line.count - drop));
        line.count -= drop;
        b->follow_index = 30;
    }
    // Five copies of the first point give blend room to lead the bike onto an empty line.
    if (line.count == 0)
        for (int k = 0; k < 5; k++) vorn_array_append(&line, &chosen.points[0]);
    const int from = std::max(line.count - 5, b->follow_index);
    const int to = line.count;
    for (int k = 0; k < chosen.count; k++) vorn_array_append(&line, &chosen.points[k]);
    blend(b, from, to);

    // On segment 0 follow_index skips the bunched start points to the first one more than 10 ft
    // from point 0; with none that far it stays. last_advance becomes 30 s in ticks.
    if (s == 0) {
        const LinePoint* p = points(b);
        for (int k = 0; k < line.count; k++) {
            if (vec_length(at(p[k]) - at(p[0])) > 10) {
                b->follow_index = k;
                break;
            }
        }
        b->last_advance = int32_t(30.0 / kTick);
    }
}
