#pragma once
// What start-up finds in the game data: the tracks (folders holding a terrain),
// the recorded demos and the points-series files, all from the sorted list of
// data file names; and the screenshot numbering, from the same list.
#include <functional>
#include <string>
#include <vector>

struct TrackEntry {
    std::string folder;  // data folder, e.g. "tracks/rabbithill"
    std::string name;    // display name: the first line of its "desc"
};

struct DemoEntry {
    std::string file;    // data file name, e.g. "demos/race1.qvdemo"
    std::string name;    // base name without folder and extension
};

struct TrackList {
    std::vector<TrackEntry> tracks;
    std::vector<const char*> names;  // the display names: the items of the Track option
    int current = 0;     // the item of the "track" setting
};

extern TrackList g_tracks;
extern std::vector<DemoEntry> g_demos;

// Reads at most `limit` bytes of a data file ("@" name); false when it cannot be opened.
using DataFileReader = std::function<bool(const std::string& at_name, size_t limit, std::string* bytes)>;

// Longest display name kept from a "desc" file.
constexpr size_t kMaxDisplayName = 1023;

// Every name ending in "/terrain.hf" or "/terrain.hf.gz" gives its folder once,
// named by its desc file (the folder itself when there is none), then the list
// is put in display-name order.
std::vector<TrackEntry> discover_tracks(const std::vector<std::string>& names, const DataFileReader& read);
// Sorts the track list by display name; equal names keep their order.
void tracks_sort(std::vector<TrackEntry>* tracks);
// Letter-by-letter comparison in lower case; a name that ends first is lower.
int track_name_compare(const std::string& a, const std::string& b);

std::vector<DemoEntry> discover_demos(const std::vector<std::string>& names);
std::vector<std::string> discover_series_files(const std::vector<std::string>& names);

// Index of the track with exactly this folder, else `current` unchanged.
int tracks_select(const std::vector<TrackEntry>& tracks, const std::string& folder, int current);

// Screenshot numbers: the first one follows the highest "screenshot<N>" name
// of the data; later ones count on from there.
struct ScreenshotCounter {
    int counter = 0;
};
int screenshot_next_number(ScreenshotCounter* c, const std::vector<std::string>& names);
