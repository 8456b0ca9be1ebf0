// Start-up's discovery of the tracks over 20,000 track folders: the walk into
// the file index, the names list, a "desc" look-up for every folder (a folder
// without one falls through to the index, as a member of an archive does), and
// the sort of the track list.
#include "engine/vfs_index.h"
#include "race/data_names.h"
#include "race/discovery.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 20000;

// A home and a data directory of their own, removed at exit, holding kFolders
// track folders, loose or in an archive; every second one has its "desc"
// (named in the reverse order of the folders).
struct ManyTracks {
    fs::path root;
    explicit ManyTracks(bool packed) {
        char pattern[] = "/tmp/skarvo-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::string dir, body;
        for (int i = 0; i < kFolders; i++) {
            char folder[64], desc[32];
            std::snprintf(folder, sizeof folder, "tracks/t%05d", i);
            std::snprintf(desc, sizeof desc, "Track %d\n", kFolders - i);
            if (packed) {
                dir += "9 " + std::string(folder) + "/terrain.hf\n";
                body += "6 2 0 10\n";
                if (i % 2 == 0) {
                    dir += std::to_string(std::strlen(desc)) + " " + folder + "/desc\n";
                    body += desc;
                }
            } else {
                fs::path p = root / "data" / folder;
                fs::create_directories(p);
                std::ofstream(p / "terrain.hf") << "6 2 0 10\n";
                if (i % 2 == 0) std::ofstream(p / "desc") << desc;
            }
        }
        fs::create_directories(root / "data");
        if (packed) std::ofstream(root / "data" / "tracks.saf", std::ios::binary) << dir << "-\n" << body;
    }
    ~ManyTracks() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void use() const {
        setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        setenv("QV_HOME", (root / "data").c_str(), 1);
    }
};

const ManyTracks& tracks_in(bool packed) {
    static ManyTracks loose(false), archived(true);
    return packed ? archived : loose;
}

// The walk and the archive into the index, and the names list. Arg: 1 for the
// folders in an archive.
void BM_BuildIndex(benchmark::State& state) {
    tracks_in(state.range(0)).use();
    int32_t entries = 0;
    for (auto _ : state) {
        vfs_reset_for_tests();
        vfs_build_index();
        benchmark::DoNotOptimize(vfs_list_names());
        vfs_index_entries(&entries);
    }
    state.counters["index_entries"] = double(entries);
}
BENCHMARK(BM_BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sort of the track list alone.
void BM_SortTracks(benchmark::State& state) {
    std::vector<TrackEntry> tracks;
    for (int i = 0; i < kFolders; i++) {
        char folder[32], name[32];
        std::snprintf(folder, sizeof folder, "f%d", i);
        std::snprintf(name, sizeof name, "Track %d", (7919 * i) % kFolders);
        tracks.push_back({folder, i % 3 ? name : "same"});  // a third share one name
    }
    for (auto _ : state) {
        std::vector<TrackEntry> t = tracks;
        tracks_sort(&t);
        benchmark::DoNotOptimize(t.data());
    }
    state.counters["tracks"] = double(tracks.size());
}
BENCHMARK(BM_SortTracks)->Unit(benchmark::kMillisecond)->Iterations(3);

// All of discovery: the index, the names, every folder's "desc", the sort.
void BM_DiscoverTracks(benchmark::State& state) {
    tracks_in(state.range(0)).use();
    size_t tracks = 0;
    for (auto _ : state) {
        vfs_reset_for_tests();
        vfs_build_index();
        std::vector<TrackEntry> found = discover_tracks(app_data_names(), app_data_read);
        tracks = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["tracks"] = double(tracks);
}
BENCHMARK(BM_DiscoverTracks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
