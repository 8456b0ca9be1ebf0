#include "ai/gates_and_lines.h"

#include "ai/ai_hooks.h"
#include "ai/line_follow.h"
#include "ai/line_store.h"
#include "bike/phys_helpers.h"
#include "bike/rider_progress.h"
#include "platform/vorn_array.h"
#include "world/timing_gates.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int32_t clamp_int(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int segment_of(int position) { return track_segments_before_gate(position); }

// A gate that ends a course segment: its lap entry carries no flag.
bool is_switch_point(int position) { return track_gate_sequence_entry(position) < kLapEntryNoSegment; }

const Gate& gate_at(int position) {
    int32_t e = track_gate_sequence_entry(position);
    return g_race.gates[e >= kLapEntryNoSegment ? e - kLapEntryNoSegment : e];
}

// The front wheel at w within the gate's radius (x, z) and on the far side of its centre.
bool wheel_through(Vec3f w, int position) {
    const Gate& g = gate_at(position);
    float dx = w.x - g.x, dz = w.z - g.z;
    return dx * dx + dz * dz <= g.radius * g.radius && dx * g.nx + dz * g.nz >= 0;
}

bool stamped(const Bike* b, int position) { return race_get_gate_time(b, position) != -1; }

// The first position of from..to without a stamp; -1 when all have one.
int first_unstamped(const Bike* b, int from, int to) {
    for (int p = std::max(from, 0); p <= to; p++)
        if (!stamped(b, p)) return p;
    return -1;
}

// The switch point before the position; -1 when the walk passes position 0.
int switch_point_before(int position) {
    for (int p = position - 1; p >= 0; p--)
        if (is_switch_point(p)) return p;
    return -1;
}

void clear_held_ids(Bike* b) {
    for (int32_t& id : b->held_line_ids) id = 0;
}

// The line the robot holds for segment s gets a failure; the robot lets go of it.
void fail_held_line(Bike* b, int segment) {
    int32_t& held = b->held_line_ids[segment % 4];
    int32_t id = held;
    held = 0;
    ai_line_fail(ai_line_group(segment), id);
}

void count_mishap(Bike* b) {
    if (b->mishap != 1) return;
    b->mishap = 2;
    if (b->personality == 0) return;
    fail_held_line(b, segment_of(b->next_gate));
    // Within a second of a gate, the mishap spoils the line that led there too.
    int previous = b->next_gate - 1;
    if (double(int64_t(g_race.tick) - race_get_gate_time(b, previous)) * kTick < 1)
        fail_held_line(b, segment_of(previous));
    clear_held_ids(b);
}

// The position of the gate passed this tick, with its offset from the next
// gate; -1 for none.
int passed_gate(const Bike* b, int* offset) {
    static constexpr int kOffsets[] = {-3, -2, 0, 1, 2};  // -1, the gate just passed, is not tested
    bool unstamped = false;
    const Vec3f wheel = phys_vec(dBodyGetPosition(b->bodies[kBodyFrontWheel]));
    for (int i : kOffsets) {
        int64_t q64 = int64_t(b->next_gate) + i;
        if (q64 < 0 || q64 > INT32_MAX - 1) continue;
        int q = int(q64);
        bool has_stamp = stamped(b, q);
        if (!has_stamp) unstamped = true;
        bool through = wheel_through(wheel, q);
        // A gate behind counts only when some gate tested so far was missed.
        if (through && (i >= 0 || unstamped)) {
            *offset = i;
            return q;
        }
        if (!through && !has_stamp && race_position_ends_lap(q)) return -1;
    }
    return -1;
}

// The robot rides its line: near the line through the points around the
// nearest one, and not much faster than the line there.
bool on_its_line(const Bike* b) {
    int count = b->followed_line.count;
    if (count <= 0) return false;
    const LinePoint* line = vorn_array_items<LinePoint>(&b->followed_line);
    int k = ai_line_nearest_index(b);
    const LinePoint& pa = line[std::max(k - 1, 0)];
    const LinePoint& pb = line[k];
    Vec3f a = {pa.x, pa.y, pa.z}, u = Vec3f{pb.x, pb.y, pb.z} - a;
    Vec3f d = phys_vec(dBodyGetPosition(b->bodies[kBodyFrame])) - a;
    float uu = vec_length2(u);
    Vec3f off = uu > 0 ? d - u * (vec_dot(d, u) / uu) : d;
    if (vec_length2(off) > 16) return false;
    float speed = vec_length(phys_vec(dBodyGetLinearVel(b->bodies[kBodyFrame])));
    return std::fabs(pa.speed) >= 15.0f / 16 * speed || std::fabs(pb.speed) >= 15.0f / 16 * speed;
}

void empty_buffers(Bike* b) { b->recorded_line.count = b->previous_line.count = 0; }

// Segment z - 1 ended at p1 and its following segment at p2 = q: its line's
// times run from p0 (tick 0 before the first switch point).
void book_line(Bike* b, int q, int offset) {
    int z = segment_of(q);
    int p2 = q, p1 = switch_point_before(p2), p0 = p1 < 0 ? -1 : switch_point_before(p1);
    auto stamp_at = [&](int p) { return p < 0 ? 0 : race_get_gate_time(b, p); };
    int32_t s0 = stamp_at(p0);
    int32_t middle = clamp_int(int64_t(stamp_at(p1)) - s0), end = clamp_int(int64_t(stamp_at(p2)) - s0);
    bool books = z > 0 && g_race.line_store;

    if (b->personality != 0) {
        if (books) {
            if (!on_its_line(b)) {
                fail_held_line(b, z);
                clear_held_ids(b);
            } else if (int missing = first_unstamped(b, p0 + 1, p1); missing >= 0) {
                fail_held_line(b, segment_of(missing));
                clear_held_ids(b);
            } else if (first_unstamped(b, p0, p2) < 0) {
                ai_line_credit(ai_line_group(z - 1), b->held_line_ids[(z - 1) % 4], middle, end);
            }
        }
        empty_buffers(b);
        return;
    }
    if (offset != 0) {
        // A gate skipped or one behind passed again: the recordings do not
        // belong to the segments they would be offered for.
        empty_buffers(b);
        return;
    }
    if (books && first_unstamped(b, p0, p2) < 0) {
        int m = z - 1;
        const DynArray* buf = ai_line_buffer(b, m);
        ai_line_offer(ai_line_group(m), vorn_array_items<LinePoint>(buf), buf->count,
                      (b->line_state >> (m % 2)) & 1, middle, end);
    }
    ai_line_buffer(b, z + 1)->count = 0;
    b->line_state &= ~(1 << ((z + 1) % 2));
}

// A finished robot coasts: the speeds of its line from the nearest point on
// fall toward a quarter at the line's end.
void coast_after_finish(Bike* b) {
    int end = b->followed_line.count;
    if (end <= 0) return;
    LinePoint* line = vorn_array_items<LinePoint>(&b->followed_line);
    double k = ai_line_nearest_point(b);
    for (int j = int(std::floor(k)); j < end; j++) line[j].speed *= float(0.25 + 0.75 * (end - j) / (end - k));
}

void pass_gate(Bike* b, int q, int offset) {
    if (b->mishap != 0) b->line_state |= 1 << (segment_of(b->next_gate) % 2);
    b->next_gate = q;
    race_set_gate_time(b, q, g_race.tick);
    if (is_switch_point(q)) book_line(b, q, offset);
    b->next_gate = q + 1;
    if (race_position_ends_lap(q) && !b->finished &&
        (g_ai_race_hooks.leader_gates_passed() > race_finish_gate() || race_laps_completed(b) >= g_race.finish_lap)) {
        b->finished = 1;
        if (b->personality != 0) coast_after_finish(b);
    }
    g_ai_race_hooks.update_standings();
    b->mishap = 0;
}

}  // namespace

DynArray* ai_line_buffer(Bike* b, int segment) { return segment % 2 == 0 ? &b->recorded_line : &b->previous_line; }

LinePoint ai_line_point_of(const Bike* b) {
    dBodyID frame = b->bodies[kBodyFrame];
    Vec3f at = phys_vec(dBodyGetPosition(frame));
    float speed = vec_length(phys_vec(dBodyGetLinearVel(frame)));
    if (b->wheels[kWheelFront].depth <= 0 && b->wheels[kWheelRear].depth <= 0) speed = std::copysign(speed, -1.0f);
    return {at.x, at.y, at.z, speed, phys_body_lean_angle(frame)};
}

void ai_gates_and_lines_step(Bike* b) {
    if (!race_course_has_gates() || b->finished) return;
    if (g_race.tick % kLineRecordTicks == 0 && b->personality == 0) {
        LinePoint p = ai_line_point_of(b);
        vorn_array_append(ai_line_buffer(b, segment_of(b->next_gate)), &p);
    }
    count_mishap(b);
    int offset = 0;
    int q = passed_gate(b, &offset);
    if (q >= 0) pass_gate(b, q, offset);
}
