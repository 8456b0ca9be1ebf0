// The riding-line memory reader over a store of five course segments.
// Whatever the bytes: bounded counts and finite points in every slot, the
// text written of what was read reads back to the same text, and the tidy
// pass and the plans run over it.
#include "ai/line_memory.h"
#include "ai/line_plans.h"
#include "ai/line_store.h"
#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/timing_gates.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr char kGates[] =
    "checkpoints:\n10 [ 0 0 0 ] [ 1 0 0 ]\n10 [ 100 0 0 ] [ 1 0 0 ]\n10 [ 200 0 0 ] [ 1 0 0 ]\n"
    "10 [ 300 0 0 ] [ 1 0 0 ]\n10 [ 400 0 0 ] [ 1 0 0 ]\nfirstlap: 0 1\nnormallap: 2 3 4\n";

void read(std::string_view bytes) {
    ai_lines_empty();
    ScanMemory m = scan_memory(bytes);
    ai_lines_read(scan_source_memory(&m));
}

void check_store() {
    for (int g = 0; g < ai_line_groups(); g++) {
        const LineSlot* slots = ai_line_group_slots(g);
        for (int i = 0; i < kLineSlotsPerSegment; i++) {
            const LineSlot& s = slots[i];
            if (s.count < 0 || s.count > kMaxLinePoints || (s.count > 0) != (s.points != nullptr)) std::abort();
            if (s.uses < 0 || s.uses > 65535 || s.failures < 0 || s.failures > 65535) std::abort();
            if (s.sum_middle > 100000000 || s.sum_end > 100000000) std::abort();
            for (int k = 0; k < s.count; k++) {
                const LinePoint& p = s.points[k];
                for (float v : {p.x, p.y, p.z, p.speed})
                    if (!(std::fabs(v) <= kMaxLineValue)) std::abort();
                if (!std::isfinite(p.lean)) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool made = false;
    if (!made) {
        ScanMemory m = scan_memory(kGates);
        ScanSource src = scan_source_memory(&m);
        track_timing_gates_read(&src);
        if (ai_line_groups() != 5) std::abort();
        made = true;
    }
    read(std::string_view(reinterpret_cast<const char*>(data), size));
    check_store();
    std::string text = ai_lines_text();
    read(text);
    check_store();
    if (ai_lines_text() != text) std::abort();
    ai_lines_tidy();
    ai_plans_build_all();
    check_store();
    ai_lines_empty();
    return 0;
}
