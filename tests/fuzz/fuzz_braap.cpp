// ".braap" engine-sound files: any text leaves a configuration the synthesis
// can run on (lists of 1..100 values, delays inside the history ring), and a
// few hundred samples made from it stay finite and in range.
#include "bike/engine_sound.h"
#include "bike/sound_table.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {
const SoundTable* builtin_table(const char* name) { return name[0] == '2' ? sound_table_two_stroke() : nullptr; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundConfig c = sound_config_builtin(kSoundFourStroke);
    ScanMemory m = scan_memory(std::string_view(reinterpret_cast<const char*>(data), size));
    sound_config_parse(&c, scan_source_memory(&m), builtin_table);
    if (c.bias_count < 1 || c.bias_count > kSoundListMax || c.scale_count < 1 || c.scale_count > kSoundListMax)
        __builtin_trap();
    for (int t = 0; t < kPipeTaps; t++)
        if (c.tap_delay[t] < 1 || c.tap_delay[t] > kSoundRing) __builtin_trap();
    // One sound made at the first input, started afresh for each.
    static EngineSound fresh = [] {
        EngineSound s;
        engsnd_init(&s, nullptr, nullptr);
        return s;
    }();
    EngineSound es = fresh;
    es.config = c;
    es.phase = 0x1000000u - es.phase_step;  // the first sample fires
    const int32_t start = es.write_pos;
    engsnd_synthesise(&es, 9000, 1, 300);
    engsnd_synthesise(&es, 3000, -1, 300);
    for (int32_t i = start; i != es.write_pos; i = (i + 1) & (kSoundRing - 1))
        if (!(std::fabs(es.history[i]) <= 16)) __builtin_trap();
    return 0;
}
