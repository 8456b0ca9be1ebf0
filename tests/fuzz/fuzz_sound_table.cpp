// "SOUNDTABLE" files: a table or nothing, never a huge allocation; every cell
// has samples, at least one part and remap entries inside its parts; and
// firings over the table make finite sound.
#include "bike/engine_sound.h"
#include "bike/sound_table.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {
float g_samples[256];
// Every sample name but "missing" reads: its length (at most 256) is the sample count.
const float* fake_samples(const char* path, int32_t* count) {
    std::string_view p(path);
    if (p == "missing") return nullptr;
    for (int i = 0; i < 256; i++) g_samples[i] = float((i * 37) % 200 - 100) / 100.0f;
    *count = int32_t(p.size() < 256 ? p.size() : 256);
    return *count ? g_samples : nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanMemory m = scan_memory(std::string_view(reinterpret_cast<const char*>(data), size));
    SoundTable* t = sound_table_parse("@fuzz.st", scan_source_memory(&m), fake_samples);
    if (!t) return 0;
    if (t->rows < 1 || t->columns < 1 || t->rows > kSoundTableMaxSide || t->columns > kSoundTableMaxSide)
        __builtin_trap();
    for (int32_t i = 0; i < t->rows * t->columns; i++) {
        const SoundCell& c = t->cells[i];
        if (!c.samples || c.count < 1 || c.parts < 1 || c.remap_count < 0 || c.remap_count > kSoundRemapMax)
            __builtin_trap();
        for (int32_t k = 0; k < c.remap_count; k++)
            if (c.remap[k] < 0 || c.remap[k] >= c.parts) __builtin_trap();
    }
    // One sound made at the first input, started afresh for each.
    static EngineSound fresh = [] {
        EngineSound s;
        engsnd_init(&s, nullptr, nullptr);
        return s;
    }();
    EngineSound es = fresh;
    es.config.table = t;
    es.phase = 0x1000000u - es.phase_step;  // the first sample fires
    const int32_t start = es.write_pos;
    for (float rpm : {500.0f, 4000.0f, 15000.0f}) engsnd_synthesise(&es, rpm, 2, 200);
    for (int32_t i = start; i != es.write_pos; i = (i + 1) & (kSoundRing - 1))
        if (!(std::fabs(es.history[i]) <= 16)) __builtin_trap();
    sound_table_free(t);
    return 0;
}
