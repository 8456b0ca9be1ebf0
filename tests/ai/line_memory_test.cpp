/*
 * Puts the line store through its text form and back: written and reread, fed damaged text, loaded
 * with counts too large to hold, thinned by the tidy, and kept in files. The text tests go through
 * read_text, which empties the store before reading, and then look at the group slots. The file
 * tests add a temporary data folder and a track folder, and follow one memory from the game data
 * to the home folder. Line ids come from the race's counter and are not part of what is kept.
 */
#include "ai/line_memory.h"

#include "ai/store_fixture.h"
#include "engine/vfs.h"
#include "engine/vfs_index.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A slot is in use when its line has points; the whole group is walked because lines may stand in
// any slot, with free ones between.
int lines_of(int group) {
    int n = 0;
    for (int i = 0; i < kLineSlotsPerSegment; i++) n += ai_line_group_slots(group)[i].count > 0;
    return n;
}

// One line as the memory's text holds it: the point count, eight counts, then a row for each
// point. The third count is the uses, the sixth and seventh the two time sums and the last the
// failures, so the default is 6 uses with means of 3600 / 6 = 600 and 7200 / 6 = 1200.
std::string record(int points, const char* counts = "600 1200 6 590 1190 3600 7200 1") {
    std::string s = std::to_string(points) + " " + counts + "\n";
    for (int i = 0; i < points; i++) s += "[" + std::to_string(10 * i) + ".000000 5.000000 200.000000] 30.000000 -0.100000\n";
    return s;
}

// Emptying first keeps one case's lines from being counted in the next, as a read that stops early
// leaves later groups unfilled.
void read_text(const std::string& text) {
    ai_lines_empty();
    ScanMemory m = scan_memory(text);
    ai_lines_read(scan_source_memory(&m));
}

// Groups 0 and 1 belong to the first lap and group 2 to the normal lap, hence the 3 in the headers
// below.
struct LineMemory : StoreFixture {
    void SetUp() override { make(2, 1); }
};

TEST_F(LineMemory, WhatIsWrittenReadsBackTheSameWithFreshIds) {
    put(0, 0, lane(0, 0), 6, 3600, 1);
    // The end time of 999 marks this line, to know it again after it moves from slot 7 to slot 1.
    put(0, 7, arc(0, 0, 50, 0, 0.2), 0, 0, 2).end_time = 999;
    LineSlot& airborne = put(2, 44, lane(300, 4));
    // The sign of the speed means airborne, also at rest, so the text must keep the sign of a
    // zero.
    airborne.points[2].speed = -0.0f;
    airborne.points[3].speed = -31.5f;
    std::string text = ai_lines_text();
    // Header and group count, then two lines in group 0, then the start of the first line's
    // record.
    EXPECT_EQ(text.substr(0, 10), "ct03 3\n2\n6");

    int ids = g_race.line_id_counter;
    read_text(text);
    EXPECT_EQ(ai_lines_text(), text);
    // Slot positions are not kept: lines fill each group from slot 0.
    EXPECT_EQ(ai_line_group_slots(0)[1].end_time, 999);
    EXPECT_EQ(ai_line_group_slots(0)[0].id, ids + 1);
    EXPECT_EQ(ai_line_group_slots(2)[0].id, ids + 3);
    // Minus zero compares equal to zero, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(ai_line_group_slots(2)[0].points[2].speed));
}

TEST_F(LineMemory, DamagedFilesLoadWhatComesBeforeTheDamage) {
    std::string r3 = record(3);
    std::string many;
    for (int i = 0; i < 46; i++) many += record(2);
    struct Case {
        const char* what;
        std::string text;
        int lines[3];
    };
    // Damage that loses the reader's place ends the reading, and lines already complete stay. A
    // line that can be read to its end but not used (no points, a point infinite or too far off)
    // is dropped alone, and the next ones still load. The 46th line is likewise read past, so
    // groups 1 and 2 fill.
    const Case cases[] = {
        {"whole", "ct03 3\n1\n" + r3 + "2\n" + r3 + r3 + "1\n" + r3, {1, 2, 1}},
        {"another header", "ct02 3\n1\n" + r3 + "0\n0\n", {0, 0, 0}},
        {"another group count", "ct03 4\n1\n" + r3 + "0\n0\n0\n", {0, 0, 0}},
        {"empty", "", {0, 0, 0}},
        {"cut inside a point", "ct03 3\n1\n" + r3 + "2\n" + r3 + r3.substr(0, r3.size() - 20), {1, 1, 0}},
        {"cut inside the counts", "ct03 3\n2\n" + r3 + "3 600 1200\n", {1, 0, 0}},
        {"negative point count", "ct03 3\n2\n" + r3 + "-5 1 2 3 4 5 6 7 8\n" + r3 + "1\n" + r3, {1, 0, 0}},
        {"huge point count", "ct03 3\n1\n2000000000 1 2 3 4 5 6 7 8\n[1 2 3] 4 5\n1\n" + r3, {0, 0, 0}},
        {"huge line count", "ct03 3\n2147483647\n" + r3 + "x", {1, 0, 0}},
        {"negative line count", "ct03 3\n1\n" + r3 + "-1\n1\n" + r3, {1, 0, 0}},
        {"no points", "ct03 3\n2\n" + record(0) + r3 + "0\n1\n" + r3, {1, 0, 1}},
        {"an infinite point", "ct03 3\n2\n3 1 2 3 4 5 6 7 8\n[1 2 3] 4 5\n[1e999 2 3] 4 5\n[1 2 3] 4 5\n" + r3 + "0\n0\n",
         {1, 0, 0}},
        {"a point a world away", "ct03 3\n1\n3 1 2 3 4 5 6 7 8\n[1 2 3] 4 5\n[1 2 3] 4 5\n[1 2 3e7] 4 5\n0\n1\n" + r3,
         {0, 0, 1}},
        {"46 lines keep 45", "ct03 3\n46\n" + many + "1\n" + r3 + "1\n" + r3, {45, 1, 1}},
    };
    for (const Case& c : cases) {
        read_text(c.text);
        for (int g = 0; g < 3; g++) EXPECT_EQ(lines_of(g), c.lines[g]) << c.what << ", group " << g;
    }
}

// A mean is a sum over the uses, so halving both keeps it: 60000000 / 100000 and 30000000 / 50000
// are both 600.
TEST_F(LineMemory, CountsBeyondWhatTheMemoryHoldsHalveWithTheirMeans) {
    struct Case {
        const char* counts;
        int uses, failures, sum_middle, sum_end;
    };
    const Case cases[] = {
        {"600 1200 6 590 1190 3600 7200 1", 6, 1, 3600, 7200},
        // Halved once: the means 600 and 1200 kept, the failures halved with the uses.
        {"600 1200 100000 590 1190 60000000 120000000 80000", 50000, 40000, 30000000, 60000000},
        // Failures alone too many: halved twice.
        {"600 1200 8 590 1190 4800 9600 200000", 2, 50000, 1200, 2400},
        // A sum too big for one use: halving cannot help, the caps hold it.
        {"600 1200 1 590 1190 2000000000 2000000000 0", 1, 0, 100000000, 100000000},
        // Negative counts (they would divide by zero in the scores) count as none.
        {"600 1200 -4 590 1190 3600 7200 -9", 0, 0, 3600, 7200},
    };
    for (const Case& c : cases) {
        read_text("ct03 3\n1\n" + record(3, c.counts) + "0\n0\n");
        const LineSlot& s = ai_line_group_slots(0)[0];
        EXPECT_EQ(s.uses, c.uses) << c.counts;
        EXPECT_EQ(s.failures, c.failures) << c.counts;
        EXPECT_EQ(s.sum_middle, c.sum_middle) << c.counts;
        EXPECT_EQ(s.sum_end, c.sum_end) << c.counts;
    }
}

TEST_F(LineMemory, TidyThinsCrowdedFirstLapGroupsStartingWithTheMostCrossedLine) {
    // 44 parallel lanes in each group; in group 0 one more line crosses them all.
    for (int g = 0; g < 3; g++)
        for (int i = 0; i < 44; i++) put(g, i, lane(0, float(i)), 3, 3 * 600);
    // It runs from z -5 to 50, past the lanes at z 0 to 43, with the same uses and mean time as
    // theirs, so only the crossings set it apart. Group 0 loses it and one more: 45 to 43.
    LineSlot& across = put(0, 44, {{25, 0, -5, 30, 0}, {25, 0, 50, 30, 0}}, 3, 3 * 600);
    // Copied before the tidy, since the reference names a slot whose contents the tidy may change.
    int32_t across_id = across.id;
    ai_lines_tidy();
    EXPECT_EQ(lines_of(0), 43);
    for (int i = 0; i < kLineSlotsPerSegment; i++) EXPECT_NE(ai_line_group_slots(0)[i].id, across_id);
    EXPECT_EQ(lines_of(1), 43);  // no crossing: only the line the store would give up
    EXPECT_EQ(lines_of(2), 44);  // the normal lap keeps all
}

struct LineFiles : LineMemory {
    TempDir xdg;
    char folder[16] = "hill";
    void SetUp() override {
        LineMemory::SetUp();
        setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        setenv("QV_HOME", (xdg.path() + "data").c_str(), 1);
        vfs_reset_for_tests();
        g_race.track_folder = folder;
        ai_lines_reset_run_state();
    }
    // The track folder points into this fixture's own array, so it is cleared before the fixture
    // goes.
    void TearDown() override {
        g_race.track_folder = nullptr;
        ai_lines_reset_run_state();
        vfs_reset_for_tests();
        LineMemory::TearDown();
    }
};

TEST_F(LineFiles, TheMemoryIsReadFromTheTrackFolderAndWrittenHomeOnlyWhenLearning) {
    // Group 1 is left empty here; the line put there later tells the saved file from this one.
    xdg.write("data/hill/lines_amateur", "ct03 3\n1\n" + record(3) + "0\n1\n" + record(4));
    ai_lines_empty();
    ai_lines_load(1);
    EXPECT_EQ(ai_lines_current_file(), 1);
    EXPECT_EQ(lines_of(0), 1);
    EXPECT_EQ(lines_of(2), 1);

    put(1, 3, lane(100, 0));
    ai_lines_save();
    EXPECT_FALSE(xdg.exists("Skarvo/hill/lines_amateur"));

    ai_lines_set_learning(1);
    ai_lines_save();
    std::string saved = xdg.read("Skarvo/hill/lines_amateur");
    EXPECT_EQ(saved, ai_lines_text());
    EXPECT_FALSE(xdg.exists("Skarvo/hill/lines_amateur.tmp"));

    // The home folder's file comes first from now on.
    ai_lines_empty();
    ai_lines_load(1);
    EXPECT_EQ(lines_of(1), 1);
    // A skill out of range reads the novice file, which is missing here.
    ai_lines_empty();
    ai_lines_load(7);
    EXPECT_EQ(ai_lines_current_file(), 0);
    EXPECT_EQ(lines_of(0) + lines_of(1) + lines_of(2), 0);
}

}  // namespace
