// What a network peer or a riding-line file can hand to a rider's progress and
// the line store: gate positions, stamps, rewinds, lap counts and finish laps,
// and slot values (uses, failures, times, points). The input is a script of
// operations, each an operation byte and its little-endian int32 operands.
// Every call returns in range, the stamp array stays bounded, and the
// sanitizers see no overflow.
#include "ai/line_store.h"
#include "bike/rider_progress.h"
#include "engine/scan.h"
#include "platform/vorn_array.h"
#include "world/timing_gates.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Input {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t i32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
    float f32() {
        uint32_t v = uint32_t(i32());
        float f;
        __builtin_memcpy(&f, &v, 4);
        return f;
    }
};

// Eight gates, four first-lap and eight normal-lap entries: nine line groups.
void load_course() {
    std::string text = "checkpoints:\n";
    for (int k = 0; k < 8; k++) text += "10 [ " + std::to_string(k * 50) + " 0 0 ] [ 1 0 0 ]\n";
    text += "firstlap: 4 100005 6 7\nnormallap: 0 1 100002 3 4 100005 6 7\n";
    ScanMemory m = scan_memory(text);
    ScanSource src = scan_source_memory(&m);
    track_timing_gates_read(&src);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    load_course();
    Input in{data, size};
    auto bike = std::make_unique<Bike>();
    Bike* b = bike.get();
    vorn_array_init(&b->gate_ticks, sizeof(int32_t));
    g_race.start_tick = in.i32();
    g_race.finish_lap = in.i32();
    const int saved_f = g_race.first_lap_count, saved_n = g_race.normal_lap_count;
    int far = 0;

    for (int ops = 0; in.more() && ops < 64; ops++) {
        switch (in.byte() % 8) {
        case 0: {
            int k = in.i32(), tick = in.i32();
            // One far position an input: each grows the array by up to a megabyte.
            if (k >= 4096 && far++ > 0) k &= 4095;
            race_set_gate_time(b, k, tick);
            if (k >= 0 && k < kMaxGateStamps && b->gate_ticks.count > k) check(race_get_gate_time(b, k) == tick);
            break;
        }
        case 1: {
            int n = in.i32();
            race_rewind_progress(b, n);
            check(race_gates_passed(b) >= 0 && race_gates_passed(b) <= kMaxGateStamps);
            check(b->gate_ticks.count <= race_gates_passed(b));
            break;
        }
        case 2: {
            // A peer's gates passed, as the state transfer stores it.
            b->next_gate = in.i32() & 0x3ffff;
            int laps = race_laps_completed(b);
            check(laps >= 0);
            float t = race_lap_time(b, in.i32());
            check(std::isfinite(t));
            check(race_gate_in_lap(b) >= 0);
            race_position_ends_lap(in.i32());
            race_finish_gate();
            break;
        }
        case 3:
            // Lap lists of other lengths (the store stays the one loaded).
            g_race.first_lap_count = 1 + in.byte() % 4;
            g_race.normal_lap_count = 1 + in.byte() % 8;
            g_race.finish_lap = in.i32();
            break;
        case 4: {
            LineSlot* s = ai_line_group_slots(in.byte() % 9) + in.byte() % kLineSlotsPerSegment;
            s->uses = in.i32();
            s->failures = in.i32();
            s->middle_time = in.i32();
            s->end_time = in.i32();
            s->sum_middle = in.i32();
            s->sum_end = in.i32();
            ai_line_score(s);
            break;
        }
        case 5: {
            int group = in.byte() % 10;  // 9: no such group
            int v = ai_line_pick_victim(group);
            check(v >= -1 && v < kLineSlotsPerSegment);
            break;
        }
        case 6: {
            LinePoint points[4];
            int count = in.byte() % 5;
            for (LinePoint& p : points) p = {in.f32(), in.f32(), in.f32(), in.f32(), 0};
            int group = in.byte() % 10;
            LineOffer r = ai_line_offer(group, points, count, in.byte() & 1, in.i32(), in.i32());
            check(r == LineOffer::kCanceled || r == LineOffer::kDuplicate || r == LineOffer::kTooSlow ||
                  r == LineOffer::kStored);
            break;
        }
        case 7: {
            int group = in.byte() % 10;
            int32_t id = in.i32();
            if (in.byte() & 1)
                ai_line_credit(group, id, in.i32(), in.i32());
            else
                ai_line_fail(group, id);
            break;
        }
        }
    }
    check(b->gate_ticks.count <= kMaxGateStamps);
    g_race.first_lap_count = saved_f;
    g_race.normal_lap_count = saved_n;
    vorn_array_free(&b->gate_ticks);
    track_timing_gates_free();
    return 0;
}
