#include "ai/line_plans.h"

#include "ai/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct LinePlansStore : StoreFixture {};

TEST(LinePlans, CircleCentreOfThreePointsAndOfAStraightLine) {
    auto at = [](double a) {
        return LinePoint{100 + 50 * float(std::cos(a)), 7, 200 + 50 * float(std::sin(a)), 30, 0};
    };
    Vec3f c = ai_circle_centre(at(0.1), at(0.5), at(1.3));
    EXPECT_NEAR(c.x, 100, 1e-3);
    EXPECT_NEAR(c.z, 200, 1e-3);
    EXPECT_EQ(c.y, 7);

    // Collinear: a million feet out on the perpendicular of the first two.
    c = ai_circle_centre({0, 1, 0, 30, 0}, {10, 2, 0, 30, 0}, {20, 3, 0, 30, 0});
    EXPECT_NEAR(c.x, 5, 1e-3);
    EXPECT_NEAR(std::fabs(c.z), 1e6, 1);
    EXPECT_EQ(c.y, 1);
}

TEST_F(LinePlansStore, LinesFollowWhenTheyStartOnTheCurveTheLastOneEnds) {
    make(1, 1);
    // A ends on a circle of radius 60 round the origin; B starts on it.
    auto a = arc(0, 0, 60, 0, 0.15);
    struct Case {
        const char* what;
        std::vector<LinePoint> a, b;
        bool compatible;
    };
    auto b_at = [](float r, float r1, float speed = 40) {
        return std::vector<LinePoint>{{r * float(std::cos(0.9)), 0, r * float(std::sin(0.9)), speed, 0},
                                      {r1 * float(std::cos(1.05)), 0, r1 * float(std::sin(1.05)), speed, 0}};
    };
    const Case cases[] = {
        {"on the circle", a, b_at(60, 60), true},
        {"2.4 ft outside", a, b_at(62.4f, 62.4f), true},
        {"2.6 ft outside", a, b_at(62.6f, 62.6f), false},
        {"2.6 ft inside", a, b_at(57.4f, 57.4f), false},
        {"second point leaves by 1.9 ft", a, b_at(60, 61.9f), true},
        {"second point leaves by 2.1 ft", a, b_at(60, 62.1f), false},
        {"A ends 15 ft/s faster", a, b_at(60, 60, 25), true},
        {"A ends 15.5 ft/s faster", a, b_at(60, 60, 24.5f), false},
        {"A of two points", arc(0, 0, 60, 0, 0.15, 2), b_at(60, 60), false},
        {"B of one point", a, {b_at(60, 60)[0]}, false},
        // A straight lane along z = 0: B must start within 2.5 ft of its extension.
        {"straight, 2.4 ft beside", lane(0, 0), lane(100, 2.4f), true},
        {"straight, 2.6 ft beside", lane(0, 0), lane(100, 2.6f), false},
    };
    for (const Case& c : cases) {
        const LineSlot& la = put(0, 0, c.a);
        const LineSlot& lb = put(1, 0, c.b);
        EXPECT_EQ(ai_lines_compatible(la, lb), c.compatible) << c.what;
    }
}

TEST_F(LinePlansStore, LineCostsByMode) {
    make(1, 1);
    struct Case {
        int uses, failures, sum_middle;
        int32_t cost[4];
    };
    const Case cases[] = {
        {0, 0, 0, {kUnusableLine, kUnusableLine, kUnusableLine, 0}},
        {1, 0, 700, {kUnusableLine, kUnusableLine, 700, 5000}},             // b(1) = 1
        {4, 4, 2000, {kUnusableLine, kUnusableLine, 500 + 640, 9000}},      // 4 + 16 = 20: 5 bits
        {5, 0, 3000, {600, 600, 600, 7000}},                                // 5: 3 bits
        {7, 1, 7000, {1000 + 80, 1000 + 91, 1000 + 320, 8000}},             // 11: 4 bits
        {8, 56, 8000, {1000 + 560, 1000 + 640, 1000 + 640, 100000}},        // 4u < f
        {-3, -2, 500, {kUnusableLine, kUnusableLine, kUnusableLine, 0}},    // damaged counts count as none
    };
    for (const Case& c : cases) {
        LineSlot& s = put(0, 0, lane(0, 0), c.uses, c.sum_middle, c.failures);
        for (int m = 0; m < 4; m++) EXPECT_EQ(ai_line_cost(s, m), c.cost[m]) << c.uses << " " << c.failures << " mode " << m;
    }
}

// One first-lap segment and two normal-lap ones; straight lanes at z = 0 and
// z = 10 follow only themselves.
TEST_F(LinePlansStore, PlansChainTheCheapestClosedLapAndTheFirstLapIntoIt) {
    make(1, 2);
    LineSlot& start10 = put(0, 0, lane(0, 10), 5, 5 * 300);
    LineSlot& start0 = put(0, 1, lane(0, 0), 5, 5 * 400);
    LineSlot& a0 = put(1, 0, lane(100, 0), 5, 5 * 100);
    LineSlot& a10 = put(1, 1, lane(100, 10), 5, 5 * 90);
    LineSlot& a0_new = put(1, 2, lane(100, 0), 3, 3 * 20);  // cheap, but too few uses for modes 0 and 1
    LineSlot& b10 = put(2, 0, lane(200, 10), 5, 5 * 100);
    LineSlot& b0 = put(2, 1, lane(200, 0), 5, 5 * 50);

    int32_t row[3] = {-1, -1, -1};
    PlanTimes t = ai_plan_build(row, 0);
    EXPECT_EQ(t.normal_lap, 150);  // lane 0: 100 + 50, against lane 10's 190
    EXPECT_EQ(t.first_lap, 400);   // the start that leads into lane 0
    EXPECT_EQ(row[0], start0.id);
    EXPECT_EQ(row[1], a0.id);
    EXPECT_EQ(row[2], b0.id);

    // Mode 2 takes the new line's chain, yet plans no line of fewer than 5 uses.
    t = ai_plan_build(row, 2);
    EXPECT_EQ(t.normal_lap, 20 + 50);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], b0.id);

    // The search's chains and back pointers over all three segments from the start.
    PlanBack back[3];
    PlanChains table;
    ai_plan_search(back, table, 0, 3, 0);
    EXPECT_EQ(table[1][0], 400 + 100 + 50);  // start0 -> a0 -> b0 -> a0 (slot 0 of the first normal group)
    EXPECT_EQ(back[2][1][0], 1);             // b0 before it
    EXPECT_EQ(back[1][1][1], 0);             // a0 before b0
    EXPECT_EQ(table[0][1], 300 + 90 + 100);  // start10 -> a10 -> b10 -> a10
    EXPECT_GE(table[0][0], kNoChain);        // lane 10 never reaches lane 0
    EXPECT_EQ(back[2][0][3], kNoBack);       // nothing leads to a free slot

    // Nothing follows anything: every chain is none and the first slot is planned.
    for (LineSlot* s : {&start10, &start0, &a0, &a10, &a0_new, &b10, &b0}) s->count = 2;
    t = ai_plan_build(row, 0);
    EXPECT_EQ(t.normal_lap, kNoChain);
    EXPECT_EQ(row[0], start10.id);
    EXPECT_EQ(row[1], a0.id);
    EXPECT_EQ(row[2], 0);  // no back pointer
}

// The least chain of every row, found backward, against the least of each row
// of the search's table: stores of lanes at a few offsets (a lane follows the
// ones within 2.5 ft of it, and only when it starts no more than 15 ft/s
// slower), full groups and groups with free slots, lines no line leads to,
// first lines that lead nowhere while every later line follows another, lines with and without
// uses; every start segment, search lengths up to the picker's, every mode.
TEST_F(LinePlansStore, TheLeastChainOfEachRowIsTheLeastOfTheSearchsRow) {
    make(3, 4);
    const float offsets[] = {0, 2, 4, 9, 30};
    const float speeds[] = {40, 40, 30, 20};
    std::srand(7);
    for (int store = 0; store < 6; store++) {
        for (int g = 0; g < ai_line_groups(); g++)
            for (int slot = 0; slot < kLineSlotsPerSegment; slot++) {
                if (store % 2 == 1 && std::rand() % 3 == 0) {
                    ai_line_slot_clear(&ai_line_group_slots(g)[slot]);
                    continue;
                }
                int uses = std::rand() % 8, failures = std::rand() % 4;
                float z = offsets[std::rand() % 5], speed = speeds[std::rand() % 4];
                if (store % 3 == 2) {
                    // Every later line follows another, but some first ones lead nowhere.
                    z = g == 0 ? offsets[(std::rand() % 2) * 4] : offsets[std::rand() % 2];
                    speed = 40;
                }
                put(g, slot, lane(100.0f * float(g), z, 6, speed), uses, uses * (50 + std::rand() % 500), failures);
            }
        for (int mode = 0; mode < kPlanModes; mode++)
            for (int s0 = 0; s0 < ai_line_groups(); s0++)
                for (int k : {1, 2, 3, 5, 8}) {
                    static PlanChains table;
                    ai_plan_search(nullptr, table, s0, k, mode);
                    int32_t best[kLineSlotsPerSegment];
                    ai_plan_cheapest(best, s0, k, mode);
                    for (int r = 0; r < kLineSlotsPerSegment; r++)
                        ASSERT_EQ(best[r], *std::min_element(table[r], table[r] + kLineSlotsPerSegment))
                            << "store " << store << " mode " << mode << " from " << s0 << " over " << k << " row " << r;
                }
    }
}

TEST_F(LinePlansStore, PlansOfEveryModeGoIntoThePlanTable) {
    make(2, 1);
    put(0, 3, lane(0, 0), 9, 9 * 100);
    put(1, 4, lane(100, 0), 9, 9 * 100);
    LineSlot& loop = put(2, 5, lane(200, 0), 9, 9 * 100);
    ai_plans_build_all();
    for (int m = 0; m < kBuiltPlanModes; m++) EXPECT_EQ(ai_plan_entry(m, 2), loop.id) << m;
    EXPECT_EQ(ai_plan_entry(3, 2), 0);
    EXPECT_EQ(ai_plan_entry(0, 3), 0);
}

}  // namespace
