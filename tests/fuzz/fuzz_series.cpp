// The ".series" reader over any bytes, against two installed tracks: a series
// that reads has its opponents within 0..159, a bounded event count and
// tracks among the installed ones; its standings text, read back, gives the
// same positions, and round ranks and standings rows stay within the riders.
#include "race/discovery.h"
#include "race/series.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(const SeriesRecord& s, size_t tracks) {
    int riders = s.opponents + 1;
    if (s.opponents < 0 || s.opponents >= kSeriesRiders) std::abort();
    if (s.events.size() > size_t(kMaxSeriesEvents)) std::abort();
    if (s.completed < 0 || s.completed > int(s.events.size())) std::abort();
    for (const SeriesEvent& e : s.events) {
        if (e.track < 0 || size_t(e.track) >= tracks) std::abort();
        if (e.name.size() > size_t(kSeriesNameMax)) std::abort();
        for (int k = 0; k < riders; k++)
            if (e.round_rank[k] < 0 || e.round_rank[k] >= riders) std::abort();
    }
    SeriesStandingRow rows[kSeriesRiders];
    if (series_standings_rows(s, rows) != riders) std::abort();
    bool seen[kSeriesRiders] = {};
    for (int k = 0; k < riders; k++) {
        if (rows[k].rider < 0 || rows[k].rider >= riders || seen[rows[k].rider]) std::abort();
        seen[rows[k].rider] = true;
        if (k > 0 && series_cmp_standing(&rows[k - 1], &rows[k]) > 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<TrackEntry> tracks = {{"tracks/rabbithill", "Rabbit Hill"}, {"t1", "T1"}};
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // An optional standings text after a NUL.
    size_t cut = bytes.find('\0');
    std::string_view series = bytes.substr(0, cut);
    SeriesRecord s;
    ScanMemory m = scan_memory(series);
    if (!series_read(scan_source_memory(&m), "fuzz.series", tracks, &s)) return 0;
    if (cut != std::string_view::npos) {
        ScanMemory st = scan_memory(bytes.substr(cut + 1));
        series_read_standings(scan_source_memory(&st), &s);
    } else {
        // Every event completed with a deterministic order.
        for (SeriesEvent& e : s.events)
            for (int k = 0; k <= s.opponents; k++) e.position[k] = (k * 7 + int(e.laps & 0xff)) % (s.opponents + 1);
        s.completed = int(s.events.size());
    }
    series_round_ranks(&s);
    check(s, tracks.size());
    std::string text = series_standings_text(s);
    SeriesRecord back = s;
    ScanMemory t = scan_memory(text);
    series_read_standings(scan_source_memory(&t), &back);
    if (back.completed != s.completed) std::abort();
    for (int i = 0; i < s.completed; i++)
        for (int k = 0; k <= s.opponents; k++)
            if (back.events[size_t(i)].position[k] != s.events[size_t(i)].position[k]) std::abort();
    return 0;
}
