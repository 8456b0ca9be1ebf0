// The text readers of a track folder: "timing_gates", "billboards", "statues",
// "flaggers", "lighting" and the save journal, each over the same bytes, on a
// small flat terrain.
// Whatever the bytes: bounded lists, finite records, and the writers' text
// reads back to the same records.
#include "engine/race_state.h"
#include "engine/scan.h"
#include "world/lighting.h"
#include "world/terrain.h"
#include "world/timing_gates.h"
#include "world/track_file.h"
#include "world/track_objects.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each call wraps the bytes in a new ScanMemory, so every reader starts at the first byte however
// far the one before it got. The source points at this local, so a reader must not keep it.
template <class F>
void over(std::string_view bytes, F reader) {
    ScanMemory m = scan_memory(bytes);
    ScanSource src = scan_source_memory(&m);
    reader(src);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The terrain is built once and outlives every input; the object, gate and lighting state is
    // freed at the end of each run.
    static bool made = false;
    if (!made) {
        terrain_create(&g_terrain, 6, 2.0f);
        g_race.terrain = &g_terrain;
        made = true;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    track_objects_init();
    over(bytes, [](const ScanSource& s) { track_timing_gates_read(&s); });
    if (g_race.gate_count > kMaxGates || g_race.start_gate_count > kMaxStartingGates ||
        g_race.first_lap_count > kMaxLapEntries || g_race.normal_lap_count > kMaxLapEntries)
        std::abort();
    // Both laps share one array, first-lap entries in front. The remainder strips the no-segment
    // offset, so kLapEntryNoSegment + 2 still names gate 2.
    for (int i = 0; i < g_race.first_lap_count + g_race.normal_lap_count; i++)
        if (g_race.lap_entries[i] % kLapEntryNoSegment >= g_race.gate_count) std::abort();
    if (g_race.gate_count > 0) {
        // With 2 first-lap and 3 normal entries g runs from 0 to 14, well past a single pass over
        // the list. The results are ignored.
        for (int g = 0; g < 3 * (g_race.first_lap_count + g_race.normal_lap_count); g++) track_segments_before_gate(g);
        // Text and count are taken before the second read replaces the gates they describe.
        std::string text = track_timing_gates_text();
        int count = g_race.gate_count;
        track_objects_init();
        over(text, [](const ScanSource& s) { track_timing_gates_read(&s); });
        if (g_race.gate_count != count || track_timing_gates_text() != text) std::abort();
    }
    // Set before the billboard and statue readers run, so the marks exclude the input's own
    // records.
    g_race.first_editable_billboard = g_objects.billboards.count;
    g_race.first_editable_statue = g_objects.statues.count;
    over(bytes, track_billboards_read);
    over(bytes, track_statues_read);
    over(bytes, track_flaggers_read);
    for (int32_t i = 0; i < g_objects.statues.count; i++)
        if (!std::isfinite(track_statue(i)->y)) std::abort();
    track_billboards_text();
    track_statues_text();
    over(bytes, [](const ScanSource& s) { track_lighting_read(&s); });
    // Negating the whole condition makes a NaN plane abort too, since comparisons with NaN are
    // false.
    if (!(g_lighting.near_plane >= 0x1p-10f && g_lighting.far_plane <= 1048576.0f)) std::abort();
    std::vector<std::string> names;
    if (track_save_journal_parse(bytes, &names)) {
        if (names.size() > size_t(TrackSaveSet::kMaxFiles)) std::abort();
        for (const std::string& n : names)
            if (n.empty() || n.find('/') != std::string::npos || n[0] == '.') std::abort();
    } else if (!names.empty()) {
        // A refused journal must leave no names behind.
        std::abort();
    }
    track_timing_gates_free();
    track_objects_free();
    track_lighting_free();
    return 0;
}
