/*
 * Checks how lists of data file names become menu entries: tracks, demos, series files and the
 * next screenshot number. The names are plain strings, and track descriptions come through a
 * reader callback backed by a map, so the tests themselves open no files. Track discovery finds
 * folders by their terrain file, asks the reader for each title and returns the entries sorted by
 * title. Sorting and selection are also tested alone on hand-made entries.
 */
#include "race/discovery.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A data set as a map of "@" names to contents.
DataFileReader reader_of(const std::map<std::string, std::string>& files) {
    // The map is captured by value because callers pass a temporary that is gone before the reader
    // runs. A missing name returns false and leaves the output string untouched.
    return [files](const std::string& name, size_t limit, std::string* bytes) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        *bytes = it->second.substr(0, limit);
        return true;
    };
}

TEST(Tracks, NamesFromDescAndOrder) {
    std::vector<std::string> names = {
        "tracks/blank/desc",     "tracks/blank/terrain.hf",   "tracks/both/terrain.hf",
        "tracks/both/terrain.hf.gz", "tracks/crlf/terrain.hf.gz", "tracks/nodesc/terrain.hf",
        "tracks/nul/terrain.hf", "tracks/x/terrain.hfx",      "textures/terrain.hf.png",
    };
    // Only the blank track's desc is in the name list, yet the other titles are found too: the
    // reader decides whether a desc exists. A title ends at CR, LF or NUL, and a folder without a
    // desc shows its path.
    auto read = reader_of({
        {"@tracks/blank/desc", "\nsecond line\n"},
        {"@tracks/both/desc", "Both Ways\n"},
        {"@tracks/crlf/desc", "Crlf Park\r\nmore"},
        {"@tracks/nul/desc", std::string("Nul\0tail", 8)},
    });
    std::vector<TrackEntry> t = discover_tracks(names, read);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].folder, "tracks/blank");
    EXPECT_EQ(t[0].name, "");
    EXPECT_EQ(t[1].name, "Both Ways");  // listed once for both terrain files
    EXPECT_EQ(t[2].name, "Crlf Park");
    EXPECT_EQ(t[3].name, "Nul");
    EXPECT_EQ(t[4].folder, "tracks/nodesc");
    EXPECT_EQ(t[4].name, "tracks/nodesc");
}

TEST(Tracks, SortOrder) {
    auto order = [](std::vector<TrackEntry> t) {
        tracks_sort(&t);
        std::vector<std::string> folders;
        for (auto& e : t) folders.push_back(e.folder);
        return folders;
    };
    EXPECT_EQ(order({{"1", "b"}, {"2", "A"}, {"3", "a"}}), (std::vector<std::string>{"2", "3", "1"}));
    // Names equal but for case keep the order of their folders.
    EXPECT_EQ(order({{"1", "b"}, {"2", "A"}, {"3", "a"}, {"4", "ab"}, {"5", ""}}),
              (std::vector<std::string>{"5", "2", "3", "4", "1"}));
    EXPECT_LT(track_name_compare("a", "ab"), 0);
    EXPECT_EQ(track_name_compare("Rabbit", "rABBIT"), 0);
}

TEST(Tracks, LongDescIsCut) {
    std::string big(10000, 'x');
    auto t = discover_tracks({"t/terrain.hf"}, reader_of({{"@t/desc", big}}));
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name.size(), kMaxDisplayName);
}

TEST(Tracks, SelectByFolder) {
    std::vector<TrackEntry> t = {{"tracks/a", "A"}, {"rabbithill", "Rabbit Hill"}};
    // The last argument is the current index, returned when no folder matches exactly, case
    // included.
    EXPECT_EQ(tracks_select(t, "rabbithill", 0), 1);
    EXPECT_EQ(tracks_select(t, "gone", 0), 0);  // a stale name keeps the item
    EXPECT_EQ(tracks_select(t, "Rabbithill", 0), 0);
}

TEST(Demos, BaseNames) {
    auto d = discover_demos({"demos/.qvdemo", "demos/race1.qvdemo", "demos/sub/x.qvdemo", "demo/y.qvdemo",
                             "demos/z.qvdemo.gz", "tracks/t/lastlap.qvdemo"});
    // The other three fail on the folder "demo/", the ".gz" ending and the "tracks/" folder.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "");
    EXPECT_EQ(d[1].file, "demos/race1.qvdemo");
    EXPECT_EQ(d[1].name, "race1");
    EXPECT_EQ(d[2].name, "x");
}

TEST(Series, FilesEndingInSeries) {
    auto s = discover_series_files({"a.series", "b.series_standings", "c/d.series", "series"});
    EXPECT_EQ(s, (std::vector<std::string>{"a.series", "c/d.series"}));
}

TEST(Screenshots, NumberFollowsTheHighestInTheData) {
    ScreenshotCounter c;
    std::vector<std::string> names = {"screenshot007.png", "screenshot003.png", "screenshotx.png", "a/screenshot9.png"};
    EXPECT_EQ(screenshot_next_number(&c, names), 8);
    // The empty list still gives 9, so the counter carries on from its own last number. The first
    // call gave 8 from 007, ignoring the 9 in a subfolder.
    EXPECT_EQ(screenshot_next_number(&c, {}), 9);

    ScreenshotCounter none;  // nothing in the data: one scan, then 1
    EXPECT_EQ(screenshot_next_number(&none, {"config"}), 1);
    EXPECT_EQ(screenshot_next_number(&none, {"config"}), 2);
}

}  // namespace
