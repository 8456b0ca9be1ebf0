/*
 * Turns the list of data file names into the start-up lists and hands out screenshot numbers. The
 * discover functions filter the names by ending or prefix and return fresh lists, leaving the
 * globals for the caller to fill. The one file content looked at is a track's desc, fetched
 * through the reader the caller passes in. Screenshot numbering keeps its state in the caller's
 * counter, so the names matter only on the first call.
 */
#include "race/discovery.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>
#include <string_view>

TrackList g_tracks;
std::vector<DemoEntry> g_demos;

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string first_line(const std::string& bytes) {
    // The explicit length 3 keeps the NUL among the stop characters; as a plain C string the set
    // would end before it.
    size_t end = bytes.find_first_of(std::string_view("\r\n\0", 3));
    return bytes.substr(0, end == std::string::npos ? bytes.size() : end);
}

}  // namespace

int track_name_compare(const std::string& a, const std::string& b) {
    for (size_t i = 0;; i++) {
        // A name that has ended counts as 0, so "ab" against "abc" gives 0 - 'c', below zero. The
        // cast is needed because tolower is undefined for negative char values.
        int ca = i < a.size() ? std::tolower((unsigned char)a[i]) : 0;
        int cb = i < b.size() ? std::tolower((unsigned char)b[i]) : 0;
        if (ca != cb || ca == 0) return ca - cb;
    }
}

void tracks_sort(std::vector<TrackEntry>* tracks) {
    // A stable sort, not the quadratic exchange sort (seconds for 20,000
    // tracks): the same order, but that names equal ignoring case keep the
    // order of their folders, where the exchange sort's swaps shuffled them.
    std::stable_sort(tracks->begin(), tracks->end(), [](const TrackEntry& a, const TrackEntry& b) {
        return track_name_compare(a.name, b.name) < 0;
    });
}

std::vector<TrackEntry> discover_tracks(const std::vector<std::string>& names, const DataFileReader& read) {
    std::vector<TrackEntry> tracks;
    std::set<std::string> seen;
    for (const std::string& n : names) {
        size_t tail;
        if (ends_with(n, "/terrain.hf"))
            tail = sizeof "/terrain.hf" - 1;
        else if (ends_with(n, "/terrain.hf.gz"))
            tail = sizeof "/terrain.hf.gz" - 1;
        else
            continue;
        // Both "tracks/rabbithill/terrain.hf" (11 characters cut) and its ".gz" form (14 cut)
        // leave "tracks/rabbithill", which is what lets the set spot the duplicate.
        std::string folder = n.substr(0, n.size() - tail);
        // A folder with both the plain and the compressed terrain is one track.
        if (folder.empty() || !seen.insert(folder).second) continue;
        TrackEntry e;
        e.folder = folder;
        std::string desc;
        // An empty reader function is allowed: the tracks are then named by their folders.
        if (read && read("@" + folder + "/desc", kMaxDisplayName, &desc))
            e.name = first_line(desc);
        else
            e.name = folder;
        tracks.push_back(std::move(e));
    }
    tracks_sort(&tracks);
    return tracks;
}

std::vector<DemoEntry> discover_demos(const std::vector<std::string>& names) {
    std::vector<DemoEntry> demos;
    for (const std::string& n : names) {
        if (n.compare(0, 6, "demos/") != 0 || !ends_with(n, ".qvdemo")) continue;
        DemoEntry d;
        d.file = n;
        // Drops the 7 characters of ".qvdemo". The "demos/" prefix guarantees a slash, so
        // "demos/old/race1.qvdemo" is named "race1".
        std::string base = n.substr(0, n.size() - 7);
        size_t slash = base.rfind('/');
        d.name = base.substr(slash + 1);
        demos.push_back(std::move(d));
    }
    return demos;
}

std::vector<std::string> discover_series_files(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& n : names)
        if (ends_with(n, ".series")) files.push_back(n);
    return files;
}

int tracks_select(const std::vector<TrackEntry>& tracks, const std::string& folder, int current) {
    for (size_t i = 0; i < tracks.size(); i++)
        if (tracks[i].folder == folder) return int(i);
    return current;
}

int screenshot_next_number(ScreenshotCounter* c, const std::vector<std::string>& names) {
    // Below 1 means the names have not been scanned yet; later calls ignore them and may pass an
    // empty list.
    if (c->counter < 1) {
        // One scan: with no screenshot in the data the first number is 1.
        long long highest = 0;
        for (const std::string& n : names) {
            if (n.compare(0, 10, "screenshot") != 0) continue;
            size_t i = 10;
            long long v = 0;
            while (i < n.size() && std::isdigit((unsigned char)n[i]) && v < INT_MAX) v = v * 10 + (n[i++] - '0');
            // A name without digits after the prefix, such as "screenshot.png", does not count.
            if (i == 10) continue;
            if (v > highest) highest = v;
        }
        // The digit loop stops once the value reaches INT_MAX, and this cap leaves room for the +
        // 1. A highest name of "screenshot007.png" gives 8.
        c->counter = int(std::min<long long>(highest, INT_MAX - 2)) + 1;
    }
    int number = c->counter;
    if (c->counter < INT_MAX) c->counter++;
    return number;
}
