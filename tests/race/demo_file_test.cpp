// Demo headers read from files of every shape: what is played, with which
// values, and what is refused.
#include "engine/vfs.h"
#include "race/demo_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>

namespace {

// For a row with `ok` 0 the numbers after it are not looked at, since the loop moves on once the
// refusal is confirmed.
struct HeaderCase {
    const char* what;
    std::string text;
    int ok;
    int version, riders, limit, laps, start;
};

// A rider takes two lines: an identity whose four "|" leave the texture fields empty, and a number
// counting up from 20.
std::string rider_lines(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "crf450(2013)||||\n" + std::to_string(20 + i) + "\n";
    return s;
}

// Parses straight from memory and closes the file whether or not the header was accepted.
int read(const std::string& text, DemoHeader* h) {
    VfsFile* f = vfs_open_memory(text.data(), text.size(), 0);
    int ok = demo_read_header(f, h);
    vfs_fclose(f);
    return ok;
}

TEST(DemoHeader, ReadsBothVersionsWithDefaultsAndRefusesBrokenHeaders) {
    // Accepted headers are version 4 or 5 with 0 to 160 riders and a track line of up to 1024
    // characters. Missing or negative laps become 0 and a missing or negative start becomes 1792.
    // A negative time limit becomes 0, but a missing one is refused.
    const HeaderCase cases[] = {
        {"version 5, every value", "QV05 2 7680 3 1700\nrabbithill\n" + rider_lines(2), 1, 5, 2, 7680, 3, 1700},
        {"version 4 without laps and start", "QV04 1 0\nrabbithill\n" + rider_lines(1), 1, 4, 1, 0, 0, 1792},
        {"laps without start", "QV05 1 0 7\nrabbithill\n" + rider_lines(1), 1, 5, 1, 0, 7, 1792},
        {"no riders", "QV05 0 0 1 1664\nrabbithill\n", 1, 5, 0, 0, 1, 1664},
        {"160 riders", "QV05 160 0 1 1664\nt\n" + rider_lines(160), 1, 5, 160, 0, 1, 1664},
        {"negative limit, laps and start", "QV05 0 -5 -1 -9\nt\n", 1, 5, 0, 0, 0, 1792},
        {"version 3", "QV03 0 0 1 1664\nt\n", 0, 0, 0, 0, 0, 0},
        {"version 6", "QV06 0 0 1 1664\nt\n", 0, 0, 0, 0, 0, 0},
        {"no version", "QVxx 0 0 1 1664\nt\n", 0, 0, 0, 0, 0, 0},
        {"no time limit", "QV05 1\nt\n" + rider_lines(1), 0, 0, 0, 0, 0, 0},
        {"not a demo", "PK\x03\x04 junk\n", 0, 0, 0, 0, 0, 0},
        {"161 riders", "QV05 161 0 1 1\nt\n" + rider_lines(161), 0, 0, 0, 0, 0, 0},
        {"negative riders", "QV05 -1 0 1 1\nt\n", 0, 0, 0, 0, 0, 0},
        {"missing track line", "QV05 0 0 1 1664\n", 0, 0, 0, 0, 0, 0},
        {"track line cut", "QV05 0 0 1 1664\nrabbit", 0, 0, 0, 0, 0, 0},
        {"identity cut", "QV05 2 0 1 1\nt\n" + rider_lines(1) + "crf450(2013)|||", 0, 0, 0, 0, 0, 0},
        {"number line missing", "QV05 1 0 1 1\nt\ncrf450(2013)||||\n", 0, 0, 0, 0, 0, 0},
        {"first line too long", "QV05 0 0 1 1" + std::string(1100, ' ') + "\nt\n", 0, 0, 0, 0, 0, 0},
        {"track line too long", "QV05 0 0 1 1\n" + std::string(1025, 't') + "\n", 0, 0, 0, 0, 0, 0},
        {"longest track line", "QV05 0 0 1 1\n" + std::string(1024, 't') + "\n", 1, 5, 0, 0, 1, 1},
    };
    // One header serves all the rows, so a value left over from an earlier row would show. The
    // first row sets 3 laps and start 1700, and the second must bring them back to 0 and 1792.
    auto h = demo_header_new();
    for (const HeaderCase& c : cases) {
        ASSERT_EQ(read(c.text, h.get()), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(h->version, c.version) << c.what;
        EXPECT_EQ(h->riders, c.riders) << c.what;
        EXPECT_EQ(h->time_limit, c.limit) << c.what;
        EXPECT_EQ(h->laps, c.laps) << c.what;
        EXPECT_EQ(h->start_tick, c.start) << c.what;
        // The text ends with the header, so the offset where the frames begin must equal its full
        // length.
        EXPECT_EQ(h->frame_offset, int64_t(c.text.size())) << c.what;
    }
    EXPECT_EQ(demo_frame_size(4), 26);
    EXPECT_EQ(demo_frame_size(5), 39);
    // A version that the reader does not know has a frame size of 0.
    EXPECT_EQ(demo_frame_size(6), 0);
}

TEST(DemoHeader, IdentitiesAreSplitAndNamesThatWouldLeaveTheDataFoldersAreDropped) {
    // The riders are a plain one, one with names that leave the folders, and one with missing
    // fields. The fields run model, rider, bike, wheels, helmet.
    std::string text =
        "QV05 3 0 1 1\nrabbithill\n"
        "kx250f(2008)|@rider_body-alt1.png|@kx250f-alt1.png|@wheels-alt2.png|@rider_head-alt3.png\n23\n"
        "../bikes|../../etc/passwd|/etc/hosts|a\\b|@ok.png|extra\n12345\n"
        "yz250f|\x01x.png\nA\tB\n";
    auto h = demo_header_new();
    ASSERT_EQ(read(text, h.get()), 1);
    const RiderIdentity& a = h->rider[0];
    EXPECT_STREQ(a.model, "kx250f(2008)");
    EXPECT_STREQ(a.rider_texture, "@rider_body-alt1.png");
    EXPECT_STREQ(a.bike_texture, "@kx250f-alt1.png");
    EXPECT_STREQ(a.wheel_texture, "@wheels-alt2.png");
    EXPECT_STREQ(a.helmet_texture, "@rider_head-alt3.png");
    EXPECT_STREQ(a.number, "23");
    // Four bad names are emptied one by one without refusing the header or shifting the fields
    // after them, so the helmet survives. The sixth field is ignored, and the number 12345 is cut
    // to its first three characters.
    const RiderIdentity& b = h->rider[1];
    EXPECT_STREQ(b.model, "");
    EXPECT_STREQ(b.rider_texture, "");
    EXPECT_STREQ(b.bike_texture, "");
    EXPECT_STREQ(b.wheel_texture, "");
    EXPECT_STREQ(b.helmet_texture, "@ok.png");
    EXPECT_STREQ(b.number, "123");
    const RiderIdentity& c = h->rider[2];
    EXPECT_STREQ(c.model, "yz250f");
    EXPECT_STREQ(c.rider_texture, "");  // a control character
    EXPECT_STREQ(c.helmet_texture, "");  // missing fields stay empty
    // The tab is dropped from the number and the characters around it close up.
    EXPECT_STREQ(c.number, "AB");
    EXPECT_EQ(h->track, "rabbithill");
}

TEST(DemoHeader, WrittenHeadersReadBack) {
    auto h = demo_header_new();
    h->riders = 2;
    h->time_limit = 38400;
    h->laps = 0;
    h->start_tick = 1700;
    h->track = "rabbithill";
    std::snprintf(h->rider[0].model, sizeof h->rider[0].model, "crf450(2013)");
    std::snprintf(h->rider[0].number, sizeof h->rider[0].number, "7");
    // The fields before this one are empty, so the writer has to keep their separators or the name
    // would come back in another field.
    std::snprintf(h->rider[1].helmet_texture, sizeof h->rider[1].helmet_texture, "@rider_head-alt1.png");
    TempDir dir;
    std::string path = dir.path() + "h.qvdemo";
    VfsFile* out = vfs_fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(demo_write_header(out, *h), 1);
    // The file has to be closed before it is opened again, or buffered bytes might be missing from
    // the read.
    vfs_fclose(out);
    auto back = demo_header_new();
    VfsFile* in = vfs_fopen(path.c_str(), "rb");
    ASSERT_EQ(demo_read_header(in, back.get()), 1);
    vfs_fclose(in);
    // The test never set a version, so the 5 is what the writer puts out.
    EXPECT_EQ(back->version, 5);
    EXPECT_EQ(back->riders, 2);
    EXPECT_EQ(back->time_limit, 38400);
    EXPECT_EQ(back->start_tick, 1700);
    EXPECT_EQ(back->track, "rabbithill");
    EXPECT_STREQ(back->rider[0].model, "crf450(2013)");
    EXPECT_STREQ(back->rider[0].number, "7");
    EXPECT_STREQ(back->rider[1].helmet_texture, "@rider_head-alt1.png");
    // A "|" or a line break inside a field would split the record when it is read back.
    EXPECT_EQ(demo_identity_field_ok("a|b", 64), 0);
    EXPECT_EQ(demo_identity_field_ok("a\nb", 64), 0);
    // The second argument counts the closing zero byte: "abc" fills 4 exactly, and "abcd" would
    // need 5.
    EXPECT_EQ(demo_identity_field_ok("abc", 4), 1);
    EXPECT_EQ(demo_identity_field_ok("abcd", 4), 0);
}

TEST(DemoSaveName, NamesThatWouldLeaveTheDemosFolderAreRefused) {
    // A name has to be a single plain file name. Either kind of slash, a control character, an
    // empty name and a null pointer are refused, and so is "..qvdemo", although it names no parent
    // folder.
    const struct {
        const char* name;
        int ok;
    } cases[] = {{"race1.qvdemo", 1}, {"my best lap.qvdemo", 1}, {"", 0},         {"a/b.qvdemo", 0},
                 {"..", 0},           {"..qvdemo", 0},           {"a\\b", 0},     {"tab\there", 0},
                 {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(demo_save_name_ok(c.name), c.ok) << (c.name ? c.name : "NULL");
    // Length is limited too: 256 harmless letters are already too many.
    EXPECT_EQ(demo_save_name_ok(std::string(256, 'a').c_str()), 0);
}

}  // namespace
