// The bike model table against the figures it is made from: rows, groups,
// the values every row shares, gearing and the shape of every curve.
#include "bike/bike_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// The enumerators serve as indices into kGroupFigures, so their order has to match the order of
// its rows. The closed-throttle test also switches on them to pick the expected curve.
enum Group { G450, G250, G250f, G125, G50 };

// The expected values for one bike. Nothing but position ties an entry to the model table: entry i
// is compared with g_bike_models[i], so a bike inserted in the table needs its entry at the same
// place here and in kCurveFigures.
struct RowFigures {
    const char* name;
    const char* bike_class;
    // Chosen separately from bike_class, and the two can differ: 350sxf(2013) has the class "450f"
    // neighbours' group G450 but is itself listed in class "250f".
    Group group;
    // The part of the asset names that changes from bike to bike. Several rows may share one, as
    // crf250(2009), crf250(2008) and crf250(2007) do.
    const char* asset_base;
    // Ratios in the rows are written as float divisions such as 63.0f / 23; with two integer
    // operands the fraction would be cut off to 2.
    float primary, front_sprocket, rear_sprocket;
    int gears;  // gears the bike has
    // Kept per row because it is not constant within a group: rm125 has 13750 while the other G125
    // bikes have 12750.
    float rev_limit;
};

// In lookup order.
const RowFigures kRowFigures[] = {
    {"crf450(2013)", "450f", G450, "crf450v2013", 63.0f / 23, 13, 48, 5, 12000},
    {"kx450f(2013)", "450f", G450, "kx450f", 30.0f / 11, 13, 50, 5, 12000},
    {"rmz450(2013)", "450f", G450, "rmz450", 21.0f / 8, 13, 50, 5, 12000},
    {"yz450f(2013)", "450f", G450, "yz450f", 61.0f / 23, 13, 48, 5, 12000},
    {"450sxf(2013)", "450f", G450, "450sxfv2013", 19.0f / 8, 14, 50, 5, 12000},
    {"350sxf(2013)", "250f", G450, "350sxfv2013", 73.0f / 24, 14, 50, 5, 12000},
    {"crf450(2011)", "450f", G450, "crf450", 63.0f / 23, 13, 48, 5, 12000},
    {"kx450f(2011)", "450f", G450, "kx450f", 30.0f / 11, 13, 50, 5, 12000},
    {"rmz450(2011)", "450f", G450, "rmz450", 21.0f / 8, 13, 50, 5, 12000},
    {"yz450f(2011)", "450f", G450, "yz450f", 61.0f / 23, 13, 48, 5, 12000},
    {"450sxf(2011)", "450f", G450, "450sxf", 74.0f / 29, 14, 52, 5, 12000},
    {"350sxf(2011)", "450f", G450, "350sxf", 73.0f / 24, 14, 50, 5, 12000},
    {"250sx(2012)", "250", G250, "250sx", 36.0f / 13, 13, 48, 5, 10500},
    {"cr250(2007)", "250", G250, "cr250", 3, 13, 49, 5, 10500},
    {"kx250(2006)", "250", G250, "kx250", 3, 13, 51, 5, 10500},
    {"rm250(2008)", "250", G250, "rm250", 3, 13, 50, 5, 10500},
    {"yz250(2012)", "250", G250, "yz250", 3, 14, 50, 5, 10500},
    {"crf250(2013)", "250f", G250f, "crf250v2010", 19.0f / 6, 13, 49, 5, 13250},
    {"kx250f(2013)", "250f", G250f, "kx250fv2013", 3.35f, 13, 50, 5, 13250},
    {"rmz250(2013)", "250f", G250f, "rmz250v2010", 63.0f / 19, 13, 49, 5, 13250},
    {"yz250f(2013)", "250f", G250f, "yz250fv2010", 57.0f / 17, 13, 50, 5, 13250},
    {"250sxf(2013)", "250f", G250f, "250sxfv2013", 73.0f / 24, 13, 50, 6, 13250},
    {"crf250(2009)", "250f", G250f, "crf250", 19.0f / 6, 13, 51, 5, 13250},
    {"kx250f(2009)", "250f", G250f, "kx250f", 3.35f, 13, 48, 5, 13250},
    {"rmz250(2009)", "250f", G250f, "rmz250", 61.0f / 19, 13, 48, 5, 13250},
    {"yz250f(2009)", "250f", G250f, "yz250f", 57.0f / 17, 13, 48, 5, 13250},
    {"250sxf(2009)", "250f", G250f, "250sxf", 34.0f / 11, 13, 48, 6, 13250},
    {"crf250(2008)", "250f", G250f, "crf250", 19.0f / 6, 13, 51, 5, 13250},
    {"kx250f(2008)", "250f", G250f, "kx250f", 3.35f, 13, 48, 5, 13250},
    {"rmz250(2008)", "250f", G250f, "rmz250", 61.0f / 19, 13, 48, 5, 13250},
    {"yz250f(2008)", "250f", G250f, "yz250f", 57.0f / 17, 13, 48, 5, 13250},
    {"cr125", "125", G125, "cr125", 3.15f, 13, 52, 5, 12750},
    {"kx125", "125", G125, "kx125", 3.2f, 13, 51, 6, 12750},
    {"rm125", "125", G125, "rm125", 64.0f / 19, 12, 50, 6, 13750},
    {"yz125", "125", G125, "yz125", 64.0f / 19, 13, 48, 6, 12750},
    {"125sx", "125", G125, "125sx", 70.0f / 23, 13, 50, 6, 12750},
    {"crf250(2007)", "250f", G250f, "crf250", 19.0f / 6, 13, 51, 5, 13250},
    {"kx250f(2007)", "250f", G250f, "kx250f", 3.35f, 13, 48, 5, 13250},
    {"rmz250(2007)", "250f", G250f, "rmz250", 61.0f / 19, 13, 48, 5, 13250},
    {"yz250f(2007)", "250f", G250f, "yz250f", 57.0f / 17, 13, 48, 5, 13250},
    {"yz250f_se(2006)", "250f", G250f, "yz250f", 57.0f / 17, 13, 48, 5, 13250},
    {"rs50cr", "50", G50, "cr125", 26.0f / 7, 12, 55, 6, 12750},
    {"rs50kx", "50", G50, "kx125", 26.0f / 7, 12, 55, 6, 12750},
    {"rs50rm", "50", G50, "rm125", 26.0f / 7, 12, 55, 6, 13750},
    {"rs50yz", "50", G50, "yz125", 26.0f / 7, 12, 55, 6, 12750},
};

// Values shared by the bikes of one group. The rows below fill these fields by position and all of
// them are floats, so a swapped pair still compiles and shows up only as failed comparisons.
struct GroupFigures {
    // For the springs, the min and max figures are matched with elements 0 and 1 of the model's
    // two-element array, the two ends of the setup range.
    float frame_mass, fork_mass, fork_spring_min, fork_spring_max, fork_rebound, swingarm_half_mass;
    float shock_spring_min, shock_spring_max, shock_rebound, engine_inertia, clutch_k, clutch_d;
    float downshift, upshift, rider_mass;
};

// One row for each enumerator of Group, in the same order: G450 first, G50 last. A new group needs
// its row at the matching index, since the row is looked up by the enumerator's value alone.
const GroupFigures kGroupFigures[] = {
    {4.735f, 45.0f / 64, 376.303f, 913.878f, 32, 0.5025f, 2486.29f, 5174.16f, 650, 145.0f / 16384, 7500, 0.75f, 6000,
     10500, 175.0f / 32},
    {4.365625f, 0.75375f, 322.545f, 860.12f, 30, 0.589375f, 2083.10f, 4770.98f, 600, 7.0f / 1024, 7500, 0.75f, 6000,
     9000, 175.0f / 32},
    {4.24f, 45.0f / 64, 335.984f, 873.56f, 30, 0.504375f, 2217.50f, 4905.37f, 600, 5.0f / 1024, 7500, 0.75f, 8000,
     12500, 75.0f / 16},
    {3.65375f, 0.7396875f, 322.545f, 860.12f, 30, 0.541875f, 1814.32f, 4502.19f, 600, 5.0f / 1024, 7500, 0.75f, 9400,
     12000, 75.0f / 16},
    {3.34125f, 0.7396875f, 309.106f, 846.681f, 30, 0.541875f, 1814.32f, 4502.19f, 600, 11.0f / 9216, 1200, 1, 9400,
     12000, 75.0f / 16},
};

// The figures of each full-throttle curve: the idle run, the
// first and last listed values, where the ramp starts, its first two values,
// its last two values and the peak of the curve.
struct CurveFigures {
    // The constant value that the curve holds from point 0 up to and including idle_last.
    float idle;
    // An inclusive index: 4 means that points 0 to 4, five in all, hold the idle value and that
    // first_listed is expected at point 5.
    int idle_last;
    // Expected at the points idle_last + 1 and ramp_start - 1, the two ends of the stretch between
    // the idle run and the ramp. The points between them are checked only for being positive and
    // not above the peak.
    float first_listed, last_listed;
    // The index of the first ramp value. Points before it must be above zero, and from ramp_start
    // + 2 onward the moves must be level or one even step down.
    int ramp_start;
    // Expected at ramp_start, ramp_start + 1, 48 and 49 in that order. The last two are fixed
    // indices, so they rest on the curve having 50 points.
    float ramp0, ramp1, before_end, end;
    // The largest value over the whole curve, wherever it occurs; the position is not part of the
    // figure.
    float peak;
};

// Same order as kRowFigures; the names at the line ends are only for the reader. The first row
// reads: 5 at points 0 to 4, 8 at point 5, 14.4 at point 23, 0 at 24, -10 at 25, -33 at 48, -34 at
// 49, and a highest value of 31.
const CurveFigures kCurveFigures[] = {
    {5, 4, 8, 14.4f, 24, 0, -10, -33, -34, 31},              // crf450(2013)
    {5, 4, 8, 14.4f, 24, 0, -10, -33, -34, 31.2f},           // kx450f(2013)
    {5, 4, 8, 14.4f, 24, 0, -10, -33, -34, 33.3f},           // rmz450(2013)
    {5, 4, 8, 14.4f, 24, 0, -10, -33, -34, 29.7f},           // yz450f(2013)
    {5, 4, 8, 21.7f, 24, 0, -10, -33, -34, 33.9f},           // 450sxf(2013)
    {5, 4, 8, 20, 27, 0, -13, -33, -34, 27.1f},              // 350sxf(2013)
    {5, 4, 8, 20, 24, 0, -10, -33, -34, 34.6f},              // crf450(2011)
    {5, 4, 8, 17.9f, 24, 0, -10, -33, -34, 35.8f},           // kx450f(2011)
    {5, 4, 8, 18, 24, 0, -10, -33, -34, 36.1f},              // rmz450(2011)
    {5, 4, 8, 21.3f, 24, 0, -10, -33, -34, 33},              // yz450f(2011)
    {5, 4, 8, 18.9f, 25, 0, -11, -33, -34, 35.4f},           // 450sxf(2011)
    {5, 4, 8, 15, 24, 0, -10, -33, -34, 27.7f},              // 350sxf(2011)
    {5, 3, 7.5f, 10.1103f, 21, 0, -10, -23, -23.5f, 32.5828f},  // 250sx(2012)
    {5, 3, 7.5f, 9.4013f, 21, 0, -10, -23, -23.5f, 32.8432f},   // cr250(2007)
    {5, 3, 7.5f, 14.9685f, 21, 0, -10, -23, -23.5f, 32.0729f},  // kx250(2006)
    {5, 3, 7.5f, 16.4916f, 21, 0, -10, -23, -23.5f, 31.5127f},  // rm250(2008)
    {5, 3, 7.5f, 14.2332f, 21, 0, -10, -23, -23.5f, 29.902f},   // yz250(2012)
    {5, 4, 6.4f, 12, 28, 0, -13.5f, -23, -23.5f, 18.65f},       // crf250(2013)
    {5, 4, 6.5f, 12, 28, 0, -13.5f, -23, -23.5f, 19.18f},       // kx250f(2013)
    {5, 4, 6.4f, 12, 28, 0, -13.5f, -23, -23.5f, 18.52f},       // rmz250(2013)
    {5, 4, 6.4f, 12, 28, 0, -13.5f, -23, -23.5f, 18.68f},       // yz250f(2013)
    {5, 4, 6.4f, 15.13f, 28, 0, -13.5f, -23, -23.5f, 18.87f},   // 250sxf(2013)
    {5, 4, 6.4f, 13.97f, 28, 0, -13.5f, -23, -23.5f, 20.39f},   // crf250(2009)
    {5, 4, 6.5f, 13.58f, 28, 0, -13.5f, -23, -23.5f, 19.79f},   // kx250f(2009)
    {5, 4, 6.4f, 13.23f, 28, 0, -13.5f, -23, -23.5f, 20.24f},   // rmz250(2009)
    {5, 4, 6.4f, 14.44f, 28, 0, -13.5f, -23, -23.5f, 20.07f},   // yz250f(2009)
    {5, 4, 6.4f, 16.19f, 28, 0, -13.5f, -23, -23.5f, 20.19f},   // 250sxf(2009)
    {5, 4, 6.2f, 13.9f, 27, 0, -13, -23, -23.5f, 19.1f},        // crf250(2008)
    {5, 4, 6.3f, 13.2f, 27, 0, -13, -23, -23.5f, 19},           // kx250f(2008)
    {5, 4, 6.3f, 14, 27, 0, -13, -23, -23.5f, 19.3f},           // rmz250(2008)
    {5, 4, 6.1f, 13, 27, 0, -13, -23, -23.5f, 19},              // yz250f(2008)
    {5, 4, 5.7f, 2.1008f, 26, 0, 0, -11, -11, 15.9664f},        // cr125
    {5, 4, 5.8f, 5.5042f, 26, 0, 0, -11, -11, 16.8068f},        // kx125
    {5, 4, 5.6f, 4.2795f, 28, -1, -1, -11, -11, 16.5066f},      // rm125
    {5, 4, 6, 5.042f, 26, 0, 0, -11, -11, 15.8614f},            // yz125
    {5, 4, 5.3f, 10.5042f, 26, 0, 0, -11, -11, 17.407f},        // 125sx
    {5, 4, 6.3f, 13.6f, 27, 0, -13, -23, -23.5f, 19},           // crf250(2007)
    {5, 4, 6.2f, 13.4f, 27, 0, -13, -23, -23.5f, 19.6f},        // kx250f(2007)
    {5, 4, 6.5f, 14, 27, 0, -13, -23, -23.5f, 19.9f},           // rmz250(2007)
    {5, 4, 6, 12.7f, 27, 0, -13, -23, -23.5f, 18.3f},           // yz250f(2007)
    {5, 4, 6, 12.7f, 27, 0, -13, -23, -23.5f, 18.3f},           // yz250f_se(2006)
    {1, 9, 1.1008f, 0.808f, 27, 0, -0.5f, -5.5f, -5.5f, 4.3123f},  // rs50cr
    {1, 9, 1.1008f, 0.808f, 27, 0, -0.5f, -5.5f, -5.5f, 4.3123f},  // rs50kx
    {1, 9, 1.1008f, 0.808f, 27, 0, -0.5f, -5.5f, -5.5f, 4.3123f},  // rs50rm
    {1, 9, 1.1008f, 0.808f, 27, 0, -0.5f, -5.5f, -5.5f, 4.3123f},  // rs50yz
};

// The tests walk g_bike_models to its null end and use the same index here, so a length that falls
// out of step with the model count has to stop the build.
static_assert(sizeof kRowFigures / sizeof kRowFigures[0] == kBikeModelCount);
static_assert(sizeof kCurveFigures / sizeof kCurveFigures[0] == kBikeModelCount);

// Uses EXPECT rather than ASSERT, so a wrong x does not hide a wrong y or z. A failure is reported
// at the lines in here; the caller's SCOPED_TRACE is what names the bike.
void expect_vec(Vec3f v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// Checks what the other tests lean on: the null that ends their loops, and the row order that lets
// them pair a model with its figures by index.
TEST(BikeTable, RowsInLookupOrderEndWithNull) {
    int n = 0;
    while (g_bike_models[n]) n++;
    // Has to be an ASSERT: the loop below indexes kRowFigures up to n, and a longer table would
    // read past its end.
    ASSERT_EQ(n, 45);
    std::set<std::string> names;
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i + 1);
        const BikeInfo* b = g_bike_models[i];
        EXPECT_STREQ(b->model_name, kRowFigures[i].name);
        EXPECT_STREQ(b->bike_class, kRowFigures[i].bike_class);
        // Compares pointers, so the lookup must return the very row of the table. If two rows had
        // the same name, the one the lookup did not return would fail here.
        EXPECT_EQ(bike_model_lookup(kRowFigures[i].name), b);
        names.insert(b->model_name);
    }
    // The set drops repeats, so a size of 45 means that no two rows have the same name.
    EXPECT_EQ(names.size(), 45u);
}

TEST(BikeTable, LookupIsExactAndCaseSensitive) {
    EXPECT_EQ(bike_model_lookup("crf450(2013)"), g_bike_models[0]);
    EXPECT_EQ(bike_model_lookup("CRF450(2013)"), nullptr);
    EXPECT_EQ(bike_model_lookup("crf450(2014)"), nullptr);
    // The year in brackets is part of the name, so the name without it finds nothing; there is no
    // matching by prefix.
    EXPECT_EQ(bike_model_lookup("crf450"), nullptr);
    EXPECT_EQ(bike_model_lookup(""), nullptr);
    EXPECT_EQ(bike_model_lookup(nullptr), nullptr);
}

// Figures that do not depend on the group or the bike. Giving a single bike its own value for one
// of them means moving that check out of this loop.
TEST(BikeTable, ValuesSharedByEveryRow) {
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const BikeInfo& b = *g_bike_models[i];
        expect_vec(b.front.position, 0, 1.09f, 1.11f);
        EXPECT_FLOAT_EQ(b.front.ring_radius, 5.0f / 6);
        EXPECT_FLOAT_EQ(b.front.tube_radius, 1.0f / 3);
        EXPECT_FLOAT_EQ(b.front.tyre_mass, 13.0f / 32);
        EXPECT_FLOAT_EQ(b.front.hub_radius, 0.5f);
        EXPECT_FLOAT_EQ(b.front.hub_mass, 5.0f / 32);
        expect_vec(b.rear.position, 0, 1.04f, 6);
        EXPECT_FLOAT_EQ(b.rear.ring_radius, 0.75f);
        EXPECT_FLOAT_EQ(b.rear.tube_radius, 1.0f / 3);
        EXPECT_FLOAT_EQ(b.rear.tyre_mass, 15.0f / 32);
        EXPECT_FLOAT_EQ(b.rear.hub_radius, 0.5f);
        EXPECT_FLOAT_EQ(b.rear.hub_mass, 5.0f / 16);
        expect_vec(b.frame_position, 0, 1.98f, 3.6f);
        expect_vec(b.frame_box, 5.0f / 6, 5.0f / 3, 5.0f / 3);
        expect_vec(b.fork_upper_position, 0, 2.9f, 2.16f);
        expect_vec(b.swingarm_position, 0, 1.34f, 4.99f);
        expect_vec(b.swingarm_pivot, 0, 1.58f, 4.17f);
        expect_vec(b.fork_lower_position, 0, 1.77f, 1.59f);
        EXPECT_FLOAT_EQ(b.fork_leg_spacing, 5.0f / 6);
        EXPECT_FLOAT_EQ(b.fork_length, 3);
        // In the two-element setup values, element 0 belongs to setting 0 and element 1 to setting
        // 1. The oil level is the one that falls as the setting rises, from 5/12 to 1/4.
        EXPECT_FLOAT_EQ(b.fork_preload[0], 0);
        EXPECT_FLOAT_EQ(b.fork_preload[1], 1.0f / 12);
        EXPECT_FLOAT_EQ(b.fork_oil_level[0], 5.0f / 12);
        EXPECT_FLOAT_EQ(b.fork_oil_level[1], 0.25f);
        EXPECT_FLOAT_EQ(b.fork_compression_base, 60);
        EXPECT_FLOAT_EQ(b.fork_travel, 1);
        EXPECT_FLOAT_EQ(b.shock_preload[0], 0);
        EXPECT_FLOAT_EQ(b.shock_preload[1], 0.0275f);
        EXPECT_FLOAT_EQ(b.shock_compression_base, 800);
        // An angle in radians, not a length: the force step's test divides the swingarm's hinge
        // angle by it.
        EXPECT_FLOAT_EQ(b.swingarm_travel, 0.55f);
        // Both ends of the linkage ratio are equal, so the slope term (k1 - k0) in the shock
        // formula vanishes and the ratio stays 8/13 over the whole travel. Different values here
        // would make the ratio change with the swingarm's angle.
        EXPECT_FLOAT_EQ(b.shock_ratio_extended, 8.0f / 13);
        EXPECT_FLOAT_EQ(b.shock_ratio_compressed, 8.0f / 13);
        // Not a unit vector: its length is about 0.118. Code that needs a pure direction has to
        // normalise it first.
        expect_vec(b.rider_slide_axis, 0, 1.0f / 12, 1.0f / 12);
        expect_vec(b.rider_position, 0, 4.5f, 4.12f);
        EXPECT_FLOAT_EQ(b.rider_slide_min, -2.0f / 3);
        EXPECT_FLOAT_EQ(b.rider_slide_max, 0.5f);
        expect_vec(b.head_point, 0, 0.808383f, -0.943369f);
        // From the shoulders to the pegs, each pair is mirrored in x with equal y and z, and
        // element 0 is the side with negative x.
        expect_vec(b.shoulders[0], -0.556f, 0.580375f, -0.654514f);
        expect_vec(b.shoulders[1], 0.556f, 0.580375f, -0.654514f);
        expect_vec(b.hips[0], -0.269f, -0.570887f, 0.670607f);
        expect_vec(b.hips[1], 0.269f, -0.570887f, 0.670607f);
        expect_vec(b.grips[0], -1.097f, 1.145f, 0.753f);
        expect_vec(b.grips[1], 1.097f, 1.145f, 0.753f);
        expect_vec(b.pegs[0], -0.6f, -0.557f, 0.584f);
        expect_vec(b.pegs[1], 0.6f, -0.557f, 0.584f);
        EXPECT_FLOAT_EQ(b.upper_arm, 0.9f);
        EXPECT_FLOAT_EQ(b.forearm, 1.15f);
        EXPECT_FLOAT_EQ(b.thigh, 1.328f);
        EXPECT_FLOAT_EQ(b.shin, 1.701f);
    }
}

TEST(BikeTable, EngineGroupValues) {
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const BikeInfo& b = *g_bike_models[i];
        // Goes from row to group to figures, so a bike entered under the wrong group fails on many
        // of the lines below at once.
        const GroupFigures& g = kGroupFigures[kRowFigures[i].group];
        EXPECT_FLOAT_EQ(b.frame_mass, g.frame_mass);
        EXPECT_FLOAT_EQ(b.fork_mass, g.fork_mass);
        EXPECT_FLOAT_EQ(b.fork_spring[0], g.fork_spring_min);
        EXPECT_FLOAT_EQ(b.fork_spring[1], g.fork_spring_max);
        EXPECT_FLOAT_EQ(b.fork_rebound_base, g.fork_rebound);
        EXPECT_FLOAT_EQ(b.swingarm_half_mass, g.swingarm_half_mass);
        EXPECT_FLOAT_EQ(b.shock_spring[0], g.shock_spring_min);
        EXPECT_FLOAT_EQ(b.shock_spring[1], g.shock_spring_max);
        EXPECT_FLOAT_EQ(b.shock_rebound_base, g.shock_rebound);
        // The two 350 rows carry a lighter crank than the rest of their group.
        bool is350 = std::strncmp(b.model_name, "350sxf", 6) == 0;
        // The six compared characters stop before the year, so both 350sxf rows match. They expect
        // 7/1024, about 0.0068, where the group's figure is 145/16384, about 0.0089.
        EXPECT_FLOAT_EQ(b.engine_inertia, is350 ? 7.0f / 1024 : g.engine_inertia);
        EXPECT_FLOAT_EQ(b.clutch_stiffness, g.clutch_k);
        EXPECT_FLOAT_EQ(b.clutch_damping, g.clutch_d);
        EXPECT_FLOAT_EQ(b.downshift_rpm, g.downshift);
        EXPECT_FLOAT_EQ(b.upshift_rpm, g.upshift);
        EXPECT_FLOAT_EQ(b.rider_mass, g.rider_mass);
    }
}

TEST(BikeTable, GearingAndRevLimit) {
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const BikeInfo& b = *g_bike_models[i];
        const RowFigures& f = kRowFigures[i];
        EXPECT_FLOAT_EQ(b.primary_ratio, f.primary);
        EXPECT_FLOAT_EQ(bike_model_front_sprocket(&b), f.front_sprocket);
        EXPECT_FLOAT_EQ(bike_model_rear_sprocket(&b), f.rear_sprocket);
        EXPECT_FLOAT_EQ(b.rev_limit, f.rev_limit);
        // Counts up to the first ratio that is not positive. The limit of 6 comes first in the
        // condition, so a six-speed bike does not read past the array.
        int gears = 0;
        while (gears < 6 && b.gear_ratios[gears] > 0) gears++;
        EXPECT_EQ(gears, f.gears);
        // Slots past the last gear must hold exactly -1. For a five-speed that is index 5 alone;
        // for a six-speed the loop does not run.
        for (int g = gears; g < 6; g++) EXPECT_FLOAT_EQ(b.gear_ratios[g], -1);
        // Each higher gear needs a strictly smaller ratio than the one below it, so two equal
        // ratios fail too. The message counts gears from 1.
        for (int g = 1; g < gears; g++) EXPECT_LT(b.gear_ratios[g], b.gear_ratios[g - 1]) << "gear " << g + 1;
    }
    // Spot checks of single ratios.
    EXPECT_FLOAT_EQ(g_bike_models[0]->gear_ratios[1], 25.0f / 17);
    EXPECT_FLOAT_EQ(bike_model_lookup("kx125")->gear_ratios[5], 1);
    EXPECT_FLOAT_EQ(bike_model_lookup("rs50yz")->gear_ratios[5], 22.0f / 23);
    EXPECT_FLOAT_EQ(bike_model_lookup("yz250(2012)")->gear_ratios[0], 27.0f / 14);
}

// The first bike's names are written out in full and serve as the pattern from which the expected
// names of the others are built.
TEST(BikeTable, AssetNames) {
    const char* row1[] = {"@crf450v2013_frame.zm", "@generic_frame.shp", "@crf450v2013.png",
                          "@crf450v2013_fork_upper.zm", "@generic_fork_upper.shp", "@crf450v2013_fork_lower.zm",
                          "@generic_fork_lower.shp", "@crf450v2013_swingarm.zm", "@generic_swingarm.shp",
                          "@front_wheel.zm", "@front_wheel.shp", "@rear_wheel.zm", "@rear_wheel.shp", "@wheels.png",
                          "@rider_head.zm", "@rider_head.png", "@rider_body.zm", "@rider_body_fp.zm",
                          "@generic_rider.shp", "@rider_body.png", "@crf450v2013_side_plates.zm",
                          "@crf450v2013_front_plate.zm", "@rider_plate.zm"};
    for (int a = 0; a < kBikeAssetNames; a++) EXPECT_STREQ(g_bike_models[0]->assets[a], row1[a]);

    std::set<std::string> bases;
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const BikeInfo& b = *g_bike_models[i];
        std::string base = kRowFigures[i].asset_base;
        bases.insert(base);
        for (int a = 0; a < kBikeAssetNames; a++) {
            std::string expect = row1[a];
            size_t at = expect.find("crf450v2013");
            // Names without the first bike's base, such as the wheels and the rider, are the same
            // for each bike and stay as they are. In the others the 11 characters of the base are
            // replaced: for cr250 "@crf450v2013_fork_upper.zm" becomes "@cr250_fork_upper.zm".
            if (at != std::string::npos) expect.replace(at, 11, base);
            // Index 40 is yz250f_se(2006), which uses the yz250f models but has a bike texture of
            // its own. Inserting a row before it moves this index.
            if (a == kAssetBikeTexture && i == 40) expect = "@yz250f_se.png";
            EXPECT_EQ(b.assets[a], expect);
        }
    }
    // Fewer than the 45 rows because bases are shared between years, and the rs50 bikes use those
    // of the 125s.
    EXPECT_EQ(bases.size(), 29u);
}

// The curves are fixed per group, not per bike. Their starts are compared with listed values and
// the rest with a formula, and the two ranges overlap so that the join is checked as well.
TEST(BikeTable, ClosedThrottleCurves) {
    const float four[] = {2, 2, 1, 0, -1, -1, -2, -2, -3};
    const float two[] = {2, 2, 1, 0, -1, -1.2f, -1.4f, -1.6f, -1.8f, -2, -2.25f, -2.5f, -2.75f, -3, -3.33f, -3.67f,
                         -4, -5, -6, -7, -8, -9, -10, -10, -11, -11, -12, -12};
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const float* c = g_bike_models[i]->closed_torque.p;
        switch (kRowFigures[i].group) {
        case G450:
        case G250f:
            for (int p = 0; p < 9; p++) EXPECT_FLOAT_EQ(c[p], four[p]) << p;
            // The curve drops by 1 every second point: points 4 and 5 give -1, 6 and 7 give -2,
            // and 49 gives -floor(23.5) = -23. Points 4 to 8 are also covered by the list above.
            for (int p = 4; p < kTorquePoints; p++) EXPECT_FLOAT_EQ(c[p], -std::floor((p - 2) / 2.0f)) << p;
            EXPECT_FLOAT_EQ(c[49], -23);
            break;
        case G250:
        case G125:
            for (int p = 0; p < 28; p++) EXPECT_FLOAT_EQ(c[p], two[p]) << p;
            // From point 22 on this is the same formula as for the other groups: 22 and 23 give
            // -10, 24 and 25 give -11. Points 22 to 27 are checked against the list too.
            for (int p = 22; p < kTorquePoints; p++) EXPECT_FLOAT_EQ(c[p], -std::floor((p - 2) / 2.0f)) << p;
            EXPECT_FLOAT_EQ(c[49], -23);
            break;
        case G50:
            // The first four points equal those of the G250 and G125 curve. The later samples are
            // half of it: -1.2 becomes -0.6 at point 5, -3.33 becomes -1.665 at point 14, and -23
            // becomes -11.5 at the end.
            for (int p = 0; p < 4; p++) EXPECT_FLOAT_EQ(c[p], two[p]) << p;
            EXPECT_FLOAT_EQ(c[4], -0.5f);
            EXPECT_FLOAT_EQ(c[5], -0.6f);
            EXPECT_FLOAT_EQ(c[14], -1.665f);
            EXPECT_FLOAT_EQ(c[48], -11.5f);
            EXPECT_FLOAT_EQ(c[49], -11.5f);
            break;
        }
    }
}

// Checks the outline of each curve rather than all its points, so a changed value in the middle
// can pass as long as it stays positive and leaves the peak alone.
TEST(BikeTable, FullThrottleCurveShapes) {
    for (int i = 0; g_bike_models[i]; i++) {
        SCOPED_TRACE(g_bike_models[i]->model_name);
        const float* c = g_bike_models[i]->full_torque.p;
        const CurveFigures& f = kCurveFigures[i];
        for (int p = 0; p <= f.idle_last; p++) EXPECT_FLOAT_EQ(c[p], f.idle) << p;
        EXPECT_FLOAT_EQ(c[f.idle_last + 1], f.first_listed);
        EXPECT_FLOAT_EQ(c[f.ramp_start - 1], f.last_listed);
        EXPECT_FLOAT_EQ(c[f.ramp_start], f.ramp0);
        EXPECT_FLOAT_EQ(c[f.ramp_start + 1], f.ramp1);
        EXPECT_FLOAT_EQ(c[48], f.before_end);
        EXPECT_FLOAT_EQ(c[49], f.end);
        float peak = c[0];
        for (int p = 1; p < kTorquePoints; p++) peak = std::max(peak, c[p]);
        EXPECT_FLOAT_EQ(peak, f.peak);
        // Usable range is positive; the ramp never rises and moves by one even step.
        for (int p = 0; p < f.ramp_start; p++) EXPECT_GT(c[p], 0) << p;
        float step = 0;
        // Starts two points in because the first move of the ramp may be a jump, such as 0 to -10
        // for the first bike. After that its curve falls from -10 at point 25 to -33 at point 48,
        // which is 1 for each of 23 points.
        for (int p = f.ramp_start + 2; p < kTorquePoints; p++) {
            float d = c[p] - c[p - 1];
            EXPECT_LE(d, 0) << p;
            // The first real drop sets the step that later drops must equal. Level moves are
            // skipped, so a ramp that holds each value for two points passes as well.
            if (d < 0 && step == 0) step = d;
            if (d < 0) {
                EXPECT_FLOAT_EQ(d, step) << p;
            }
        }
    }
    EXPECT_FLOAT_EQ(g_bike_models[0]->full_torque.p[14], 31);
    EXPECT_FLOAT_EQ(bike_model_lookup("cr250(2007)")->full_torque.p[9], 21.8254f);
}

// Settings run from 0 to 1 and blend the two ends of the setup range in a straight line before the
// result is turned into display units.
TEST(BikeTable, SetupDisplayConversions) {
    const BikeInfo* b = g_bike_models[0];
    // Setting 0.5 gives the mean of both ends, 645.09, and times 0.000744082 that is 0.48. The
    // next line checks the plain result with a wider tolerance.
    EXPECT_NEAR(bike_model_fork_spring_kgmm(b, 0.5f), (376.303 + 913.878) / 2 * 0.000744082, 1e-5);
    EXPECT_NEAR(bike_model_fork_spring_kgmm(b, 0.5f), 0.48, 0.005);
    // Settings outside the range are held to its nearest end: 7 counts as 1, and -1 as 0.
    EXPECT_FLOAT_EQ(bike_model_fork_spring_kgmm(b, 7), bike_model_fork_spring_kgmm(b, 1));
    EXPECT_FLOAT_EQ(bike_model_fork_spring_kgmm(b, -1), bike_model_fork_spring_kgmm(b, 0));
    // A setting that is not a number counts as 0. Were it passed through, this comparison would
    // fail, as NaN equals nothing, not even itself.
    EXPECT_FLOAT_EQ(bike_model_fork_spring_kgmm(b, NAN), bike_model_fork_spring_kgmm(b, 0));
    // Lengths in the table are in feet, and a foot is 304.8 mm: 5/12 gives 127 and, on the next
    // line, 1/4 gives 76.2.
    EXPECT_NEAR(bike_model_fork_oil_level_mm(b, 0), 127, 1e-3);
    EXPECT_NEAR(bike_model_fork_oil_level_mm(b, 1), 76.2, 1e-3);
    EXPECT_NEAR(bike_model_fork_preload_mm(b, 1), 25.4, 1e-3);
    // The factor is twice the one used for the fork, so the two spring conversions cannot share a
    // constant. The result here is about 3.70.
    EXPECT_NEAR(bike_model_shock_spring_kgmm(b, 0), 2486.29 * 0.001488164, 1e-4);
    // Half of the range from 0 to 0.0275 is 0.01375 feet, or about 4.19 mm.
    EXPECT_NEAR(bike_model_shock_preload_mm(b, 0.5f), 0.01375 * 304.8, 1e-4);
}

}  // namespace
