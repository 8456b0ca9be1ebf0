// Line scores, the choice of the line to give up, and the four outcomes of an
// offer with their log lines.
#include "ring_fixture.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

LineSlot slot_of(int uses, int failures, int end_time, int sum_end) {
    LineSlot s{};
    s.uses = uses;
    s.failures = failures;
    s.end_time = end_time;
    s.sum_end = sum_end;
    return s;
}

TEST(LineScore, ScoresTable) {
    struct Case {
        LineSlot slot;
        int score;
    } cases[] = {
        {slot_of(0, 0, kNoLineTime, 0), 1250000},  // a free slot
        {slot_of(0, 0, 800, 0), 1000},
        {slot_of(0, 1, 800, 0), 1640},
        {slot_of(0, 5, 801, 0), 1001 + 640},
        {slot_of(2, 0, 99, 1000), 500},
        {slot_of(3, 1, 99, 1000), 333 + 160},
        {slot_of(1, 2, 99, 7), 7 + 426},
        {slot_of(-3, 0, 100, 0), 125},
        // Values as a line file may hold them: no overflow, no division by zero.
        {slot_of(0, 0, INT_MAX, 0), INT_MAX},
        {slot_of(0, 1, INT_MAX - 100, 0), INT_MAX},
        {slot_of(1, INT_MAX, 0, 0), 639},
        {slot_of(1, -1, 0, 10), 10},
        {slot_of(INT_MAX, INT_MAX, 0, INT_MAX), 1 + 320},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai_line_score(&c.slot), c.score)
            << c.slot.uses << " uses " << c.slot.failures << " failures " << c.slot.end_time << " " << c.slot.sum_end;
}

// A store of the ring's course (9 groups) without a bike, the log in a temporary file.
struct Store : ::testing::Test {
    TempDir dir;
    std::string log;
    std::vector<LinePoint> first_points;

    void SetUp() override {
        log = dir.path() + "log.txt";
        vorn_log_reset_for_tests();
        vorn_log_directive(log.c_str());
        g_render.debug_level = 1;
        std::string text = ring_gates("4 100005 6 7", "0 1 100002 3 4 100005 6 7");
        ScanMemory m = scan_memory(text);
        ScanSource src = scan_source_memory(&m);
        track_timing_gates_read(&src);
        ASSERT_EQ(ai_line_groups(), 9);
    }
    void TearDown() override {
        track_timing_gates_free();
        g_render.debug_level = 0;
        vorn_log_close();
    }
    std::string log_text() {
        vorn_log("\f");
        return read_file(log);
    }
    LineSlot* slots(int g = 2) { return ai_line_group_slots(g); }
    // A stored line of two points starting at (x, 0, 0).
    void put(int i, float x, int uses, int failures, int end_time, int sum_end = 0, int g = 2) {
        LineSlot& s = slots(g)[i];
        ai_line_slot_clear(&s);
        s.points = static_cast<LinePoint*>(std::malloc(2 * sizeof(LinePoint)));
        s.points[0] = {x, 0, 0, 30, 0};
        s.points[1] = {x + 20, 0, 0, 30, 0};
        s.count = 2;
        s.uses = uses;
        s.failures = failures;
        s.end_time = end_time;
        s.sum_end = sum_end;
        s.id = 500 + i;
    }
};

TEST_F(Store, GroupsFoldLaterLapsOntoTheFirstNormalLap) {
    // Three first-lap segments, six a lap after: segment 9 is group 3 again.
    const int cases[][2] = {{0, 0}, {2, 2}, {3, 3}, {8, 8}, {9, 3}, {14, 8}, {15, 3}, {62, 8}};
    for (auto& c : cases) EXPECT_EQ(ai_line_group(c[0]), c[1]) << c[0];
    EXPECT_EQ(ai_line_group_slots(9), nullptr);
    EXPECT_EQ(ai_line_group_slots(-1), nullptr);
}

TEST_F(Store, TheVictimIsTheWorstLineThatMayGo) {
    struct Line {
        float x;
        int uses, failures, end_time;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;  // slots 0.. in order; the rest free
        int victim;
    } cases[] = {
        {"all free", {}, -1},
        {"the highest score", {{0, 0, 0, 800}, {1, 0, 0, 1600}, {0.5f, 0, 0, 1200}}, 1},
        {"equal scores: the lower slot", {{0, 0, 0, 800}, {1, 0, 0, 1600}, {0.5f, 0, 0, 1600}}, 1},
        // Slot 1 starts 10 ft from the others: a unique line counts 3/4 (1500 < 1600).
        {"unique lines are kept", {{0, 0, 0, 800}, {10, 0, 0, 1600}, {0.5f, 0, 0, 1280}}, 2},
        // 1.9 ft apart is not unique (2 ft would be).
        {"close is not unique", {{0, 0, 0, 800}, {1.9f, 0, 0, 1600}, {0.5f, 0, 0, 1280}}, 1},
        {"two ft apart is unique", {{0, 0, 0, 800}, {2.5f, 0, 0, 1600}, {0.5f, 0, 0, 1280}, {4.5f, 0, 0, 800}}, 2},
        // Proven lines (fewer failures than uses) are spared while fewer than 23 exist.
        {"a lone proven line stays", {{0, 2, 0, 0}, {0, 0, 0, 800}}, 1},
        {"only proven lines", {{0, 2, 1, 0}, {0, 3, 0, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (size_t i = 0; i < c.lines.size(); i++) {
            const Line& l = c.lines[i];
            put(int(i), l.x, l.uses, l.failures, l.end_time, l.uses * 5000);
        }
        EXPECT_EQ(ai_line_pick_victim(2), c.victim);
    }
}

TEST_F(Store, ProvenLinesCanGoOnceTwentyThreeExist) {
    for (int proven : {22, 23}) {
        SCOPED_TRACE(proven);
        TearDown();
        SetUp();
        // Proven lines with a mean of 5000 ticks, unproven ones scoring 1000; all start together.
        for (int i = 0; i < kLineSlotsPerSegment; i++)
            if (i < proven)
                put(i, 0.01f * i, 2, 1, 800, 10000);
            else
                put(i, 0.01f * i, 0, 0, 800);
        EXPECT_EQ(ai_line_pick_victim(2), proven == 23 ? 0 : proven);
    }
}

TEST_F(Store, AnOfferIsCanceledRejectedOrStored) {
    LinePoint line[2] = {{0, 0, 0, 30, 0}, {20, 0, 0, 30, 0}};
    // Empty or spoiled recordings.
    EXPECT_EQ(ai_line_offer(2, line, 0, false, 100, 200), LineOffer::kCanceled);
    EXPECT_EQ(ai_line_offer(2, line, 2, true, 100, 200), LineOffer::kCanceled);
    // Free slots take anything up to the free slot's own score, 1250000.
    EXPECT_EQ(ai_line_offer(2, line, 2, false, 100, 1000001), LineOffer::kTooSlow);
    slots()[0].last_picked = 77;
    EXPECT_EQ(ai_line_offer(2, line, 2, false, 512, 800), LineOffer::kStored);
    const LineSlot& s = slots()[0];
    EXPECT_EQ(s.count, 2);
    EXPECT_NE(s.points, line);
    EXPECT_FLOAT_EQ(s.points[1].x, 20);
    EXPECT_EQ(s.middle_time, 512);
    EXPECT_EQ(s.end_time, 800);
    EXPECT_EQ(s.best_end, kNoLineTime);
    EXPECT_EQ(s.uses + s.failures + s.sum_end, 0);
    EXPECT_EQ(s.last_picked, 77) << "kept";
    EXPECT_EQ(s.id, 1);
    // A copy within 1/16 ft and 1/16 ft/s is a duplicate, even when faster.
    LinePoint near[2] = {{0.03f, 0.03f, 0, 30.05f, 0}, {20, 0, -0.03f, 29.95f, 0}};
    EXPECT_EQ(ai_line_offer(2, near, 2, false, 10, 20), LineOffer::kDuplicate);
    LinePoint off[2] = {{0.1f, 0, 0, 30, 0}, {20, 0, 0, 30, 0}};
    EXPECT_EQ(ai_line_offer(2, off, 2, false, 10, 20), LineOffer::kStored);
    EXPECT_EQ(slots()[1].id, 2);
    EXPECT_EQ(ai_line_offer(2, line, 1, false, 10, 20), LineOffer::kStored) << "another point count";

    std::string text = log_text();
    for (const char* want : {"auto pilot: 2 canceled\n", "auto pilot: 2 rejected (too slow)\n",
                             "auto pilot: 2 rejected (duplicate)\n",
                             "auto pilot: evicting 2 (times: 7812.50 7812.50 tested (0 0): 0.00 0.00 repl: 4.000000 "
                             "6.250000)\n"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

TEST_F(Store, AFullGroupReplacesItsVictimWhenTheNewLineIsFastEnough) {
    // Slot 7 scores 1000 + 640 x 2 / 4 = 1320 (mean end 1000 over 2 uses, two
    // failures, so not proven); the rest 1000.
    for (int i = 0; i < kLineSlotsPerSegment; i++) put(i, 0.01f * i, 0, 0, 800);
    put(7, 0.07f, 2, 2, 999, 2001);
    slots()[7].middle_time = 640;
    slots()[7].sum_middle = 1000;
    LinePoint line[2] = {{5, 0, 0, 30, 0}, {25, 0, 0, 30, 0}};
    EXPECT_EQ(ai_line_offer(2, line, 2, false, 600, 1057), LineOffer::kTooSlow) << "1057 x 5/4 = 1321";
    EXPECT_EQ(ai_line_offer(2, line, 2, false, 600, 1056), LineOffer::kStored);
    EXPECT_EQ(slots()[7].end_time, 1056);
    EXPECT_EQ(slots()[7].uses, 0);
    EXPECT_NE(log_text().find("auto pilot: evicting 2 (times: 5.00 7.80 tested (2 2): 3.91 7.81 repl: 4.687500 "
                              "8.250000)\n"),
              std::string::npos)
        << log_text();
}

TEST_F(Store, CreditsAndFailuresFindTheirLineById) {
    put(3, 0, 0, 0, 800);
    ai_line_credit(2, 503, 100, 300);
    ai_line_credit(2, 503, 90, 310);
    ai_line_fail(2, 503);
    ai_line_credit(2, 999, 1, 1);  // no such line
    ai_line_fail(2, 0);
    ai_line_credit(4, 503, 1, 1);  // another group
    const LineSlot& s = slots()[3];
    EXPECT_EQ(s.uses, 2);
    EXPECT_EQ(s.failures, 1);
    EXPECT_EQ(s.best_middle, 90);
    EXPECT_EQ(s.best_end, 300);
    EXPECT_EQ(s.sum_middle, 190);
    EXPECT_EQ(s.sum_end, 610);
    // Sums and counts stop at the int maximum.
    slots()[3].sum_end = INT_MAX - 5;
    slots()[3].uses = INT_MAX;
    ai_line_credit(2, 503, 10, 10);
    EXPECT_EQ(s.sum_end, INT_MAX);
    EXPECT_EQ(s.uses, INT_MAX);
}

TEST_F(Store, NothingIsLoggedAtDebugLevelZero) {
    g_render.debug_level = 0;
    LinePoint line[1] = {{0, 0, 0, 30, 0}};
    ai_line_offer(2, line, 0, false, 1, 2);
    ai_line_offer(2, line, 1, false, 1, 2);
    EXPECT_EQ(log_text().find("auto pilot"), std::string::npos);
}

}  // namespace
