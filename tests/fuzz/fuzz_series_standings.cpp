// The "_standings" reader over any bytes, for series of 0 to 159 opponents
// and up to 40 events (the first bytes choose): every position read lies
// within the riders, the completed count within the events, the round ranks
// are a ranking, and the text written reads back the same.
#include "race/series.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    SeriesRecord s;
    s.opponents = data[0] % kSeriesRiders;
    s.events.resize(data[1] % 41);
    for (size_t i = 0; i < s.events.size(); i++) {
        SeriesEvent& e = s.events[i];
        for (int p = 0; p < kSeriesPointsRead; p++) e.event_points[p] = (kSeriesPointsRead - p) * (data[2] & 7);
        e.champ_points[0] = (i + data[2]) % 3 == 0 ? 25 : 0;
        e.champ_points[1] = 20;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    ScanMemory m = scan_memory(bytes);
    series_read_standings(scan_source_memory(&m), &s);
    int riders = s.opponents + 1;
    if (s.completed < 0 || s.completed > int(s.events.size())) std::abort();
    for (int i = 0; i < s.completed; i++)
        for (int k = 0; k < riders; k++)
            if (s.events[size_t(i)].position[k] < 0 || s.events[size_t(i)].position[k] >= riders) std::abort();
    series_round_ranks(&s);
    for (int i = 0; i < s.completed; i++) {
        const SeriesEvent& e = s.events[size_t(i)];
        if (!series_event_closes_round(e)) continue;
        bool seen[kSeriesRiders] = {};
        for (int k = 0; k < riders; k++) {
            int r = e.round_rank[k];
            if (r < 0 || r >= riders || seen[r]) std::abort();
            seen[r] = true;
        }
    }
    std::string text = series_standings_text(s);
    SeriesRecord back = s;
    ScanMemory t = scan_memory(text);
    series_read_standings(scan_source_memory(&t), &back);
    if (back.completed != s.completed || series_standings_text(back) != text) std::abort();
    return 0;
}
