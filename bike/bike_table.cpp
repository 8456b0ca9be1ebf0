/*
 * Builds the read-only table of bike models at compile time and answers lookups into it. A row
 * takes masses, springs, clutch and closed-throttle curve from an EngineGroup; bike_row adds the
 * geometry common to the models, the row's own gearing, rev limit and asset names, and a
 * full-throttle curve that full_curve assembles from listed points and a falling ramp.
 * g_bike_models exposes the rows as a null-ended list, which bike_model_lookup searches by name.
 * Small readers then return a row's sprockets, or turn a 0..1 setting into a spring rate, preload
 * or oil level in metric units.
 */
#include "bike/bike_table.h"

#include "bike/rider_skeleton.h"

#include <cstring>
#include <initializer_list>

namespace {

// ---- Torque curves ---------------------------------------------------------

// Reached only when a curve's listed values do not fit its idle run and ramp
// start; being no constant expression it stops the build.
void torque_curve_miscounted() {}

// How a full-throttle curve continues past its usable range: an optional 0 at
// the start point, then values falling by step, each taken once or twice.
struct TorqueRamp {
    // First point the ramp owns. It has to equal the number of idle points plus the number of
    // listed values.
    int start;
    // Spends the start point itself on a single 0, outside the pairing and the stepping, so first
    // then lands on start + 1.
    bool zero_first;
    bool pairs;
    // Value of the first stepped point. The step is added from here on, so it is negative for a
    // falling ramp.
    float first;
    float step;
};

// Always spends its start point on the 0, so a curve using it crosses zero exactly there.
constexpr TorqueRamp ramp_linear(int start, float first, float step) { return {start, true, false, first, step}; }
// Holding each value for two points makes the curve fall half as fast per point as ramp_linear
// does with the same step.
constexpr TorqueRamp ramp_pairs(int start, bool zero_first, float first, float step) {
    return {start, zero_first, true, first, step};
}

// Idle value on points 0..idle_last, then the listed points, then the ramp to point 49.
constexpr TorqueCurve full_curve(float idle, int idle_last, std::initializer_list<float> listed, TorqueRamp ramp) {
    // Traced for crf450(2013): idle 5 fills points 0 to 4, the 19 listed values fill 5 to 23, and
    // i reaches 24, the start of ramp_450(24). Point 24 gets 0, point 25 gets -34 + 24 = -10, and
    // each later point is 1 lower, down to -34 at point 49.
    TorqueCurve c{};
    int i = 0;
    for (; i <= idle_last; i++) c.p[i] = idle;
    for (float v : listed) c.p[i++] = v;
    // Adding or removing a listed value without moving the ramp's start ends up here. The call is
    // not constexpr, so the table, which must be evaluated at compile time, fails to build instead
    // of holding a shifted curve.
    if (i != ramp.start) torque_curve_miscounted();
    if (ramp.zero_first) c.p[i++] = 0.0f;
    // i carries on from the points already filled while j restarts at 0, so the first stepped
    // value is exactly ramp.first. With pairs, j = 0 and 1 both give k = 0, and j = 2 and 3 give k
    // = 1. Multiplying by k instead of adding up steps keeps rounding from accumulating.
    for (int j = 0; i < kTorquePoints; i++, j++) {
        int k = ramp.pairs ? j / 2 : j;
        c.p[i] = ramp.first + ramp.step * float(k);
    }
    return c;
}

// 2, 2, 1, 0, then -floor((i - 2) / 2).
constexpr float four_stroke_closed_point(int i) {
    if (i < 4) return i < 2 ? 2.0f : float(3 - i);
    // The integer division makes neighbours share a value: points 4 and 5 are -1, 6 and 7 are -2,
    // and the last point, 49, is -23. It holds from point 4 on; the earlier points are handled
    // above.
    return -float((i - 2) / 2);
}

// Drags less than the four-stroke curve through the middle points: point 10 is -2.25 here and -4
// there.
constexpr float two_stroke_closed_point(int i) {
    constexpr float head[22] = {2, 2, 1, 0, -1, -1.2f, -1.4f, -1.6f, -1.8f, -2, -2.25f,
                                -2.5f, -2.75f, -3, -3.33f, -3.67f, -4, -5, -6, -7, -8, -9};
    // The listed head ends at -9 on point 21, which is also the four-stroke value there, so the
    // switch at 22 continues with -10 and leaves no jump. An edit to the last head values should
    // keep that join.
    return i < 22 ? head[i] : four_stroke_closed_point(i);
}

constexpr TorqueCurve closed_curve_four_stroke() {
    TorqueCurve c{};
    for (int i = 0; i < kTorquePoints; i++) c.p[i] = four_stroke_closed_point(i);
    return c;
}

constexpr TorqueCurve closed_curve_two_stroke() {
    TorqueCurve c{};
    for (int i = 0; i < kTorquePoints; i++) c.p[i] = two_stroke_closed_point(i);
    return c;
}

// The 50s: the two-stroke curve with every point from 4 on halved.
constexpr TorqueCurve closed_curve_fifty() {
    TorqueCurve c{};
    // Points 0 to 3 (2, 2, 1, 0) keep their full values, so the low end matches the larger
    // two-strokes. The halving begins with the first negative point, -1 becoming -0.5, and ends
    // with -11.5 at point 49.
    for (int i = 0; i < kTorquePoints; i++)
        c.p[i] = i < 4 ? two_stroke_closed_point(i) : two_stroke_closed_point(i) * 0.5f;
    return c;
}

// Ramps shared by several curves.
constexpr TorqueRamp ramp_450(int start) { return ramp_linear(start, -34.0f + float(48 - start), -1.0f); }
// Fits curves with four idle points and 17 listed values: 0 at point 21, -10 at 22, then down by
// 0.5 to -23.5 at 49.
constexpr TorqueRamp ramp_250_two_stroke = ramp_linear(21, -10.0f, -0.5f);
// The first value depends on the start so that the ramp arrives at -23.5 on point 49 wherever it
// begins: from 27 it starts at -13, from 28 at -13.5. ramp_450 works the same way towards -34.
constexpr TorqueRamp ramp_250f(int start) { return ramp_linear(start, -23.5f + 0.5f * float(48 - start), -0.5f); }
// Has no separate leading 0, because its first pair, points 26 and 27, is already 0. Points 28 and
// 29 are -1, and the last pair is -11.
constexpr TorqueRamp ramp_125 = ramp_pairs(26, false, 0.0f, -1.0f);

// ---- Engine groups ---------------------------------------------------------

struct EngineGroup {
    // The groups below are filled by position, so a field inserted or moved here shifts the
    // meaning of the numbers in each of them.
    float frame_mass;
    float fork_mass;
    // Two ends of the adjustable range in pounds per foot; a 0..1 setting picks a point between
    // them.
    float fork_spring[2];
    // The damping that a multiple of 1 stands for; bike_set_fork scales it by 0..2. The
    // compression base is not kept per group, as bike_row gives each model the same one.
    float fork_rebound_base;
    float swingarm_half_mass;
    float shock_spring[2];
    float shock_rebound_base;
    // Used unless the row passes an inertia of its own to bike_row.
    float engine_inertia;
    float clutch_stiffness, clutch_damping;
    // In each group the downshift speed lies well below the upshift speed, and the upshift speed
    // lies below the rev limit of the rows using it. Keep both gaps when changing either: the 450s
    // have 6000 and 10500 under a limit of 12000.
    float downshift_rpm, upshift_rpm;
    float rider_mass;
    // Kept with the group because it follows the engine type, while the full-throttle curve is
    // passed to bike_row separately for each model.
    TorqueCurve closed_torque;
};

// The heaviest frame and stiffest springs of the five groups. The 350 rows use this group too, so
// a change to its masses or springs reaches them as well as the 450s.
constexpr EngineGroup kGroup450 = {4.735f, 45.0f / 64, {376.303f, 913.878f}, 32, 0.5025f, {2486.29f, 5174.16f}, 650,
                                   145.0f / 16384, 7500, 0.75f, 6000, 10500, 175.0f / 32, closed_curve_four_stroke()};
// Compared with the 450 group this has the two-stroke closed curve, a smaller inertia and the
// lowest upshift speed, 9000, to stay under these rows' limit of 10500. The rider is the same
// 175/32 = 5.47.
constexpr EngineGroup kGroup250 = {4.365625f, 0.75375f, {322.545f, 860.12f}, 30, 0.589375f, {2083.10f, 4770.98f}, 600,
                                   7.0f / 1024, 7500, 0.75f, 6000, 9000, 175.0f / 32, closed_curve_two_stroke()};
// Shares the four-stroke closed curve with the 450s but shifts much later, at 8000 and 12500,
// since its rows rev to 13250. The rider is lighter here and in the two groups below: 75/16 =
// 4.69.
constexpr EngineGroup kGroup250f = {4.24f, 45.0f / 64, {335.984f, 873.56f}, 30, 0.504375f, {2217.50f, 4905.37f}, 600,
                                    5.0f / 1024, 7500, 0.75f, 8000, 12500, 75.0f / 16, closed_curve_four_stroke()};
constexpr EngineGroup kGroup125 = {3.65375f, 0.7396875f, {322.545f, 860.12f}, 30, 0.541875f, {1814.32f, 4502.19f}, 600,
                                   5.0f / 1024, 7500, 0.75f, 9400, 12000, 75.0f / 16, closed_curve_two_stroke()};
// Repeats the 125 group's fork mass, swingarm, shock, shift speeds and rider. The frame is
// lighter, the fork softer, the inertia about a quarter as large, and the clutch stiffness drops
// from 7500 to 1200.
constexpr EngineGroup kGroup50 = {3.34125f, 0.7396875f, {309.106f, 846.681f}, 30, 0.541875f, {1814.32f, 4502.19f}, 600,
                                  11.0f / 9216, 1200, 1, 9400, 12000, 75.0f / 16, closed_curve_fifty()};
// The 350 rows sit in the 450 group with a lighter crank.
constexpr float kInertia350 = 7.0f / 1024;

// ---- Rows ------------------------------------------------------------------

struct Gears {
    // Wrapped in a struct because a plain array cannot be passed to bike_row by value. Entry 0 is
    // first gear, and the ratios fall from there in each set below.
    float r[6];
};
// Fills the sixth slot of a five-speed set. It has to be written out: a list with five ratios
// would compile, but its last entry would be 0 instead of this marker.
constexpr float kNoGear = -1.0f;

// Joins string literals at compile time, so base has to be a literal: "kx450f" gives
// "@kx450f_frame.zm". The frame, fork, swingarm and two plate meshes are named after the base,
// while the collision shapes, wheels and rider files are shared between models. The order is the
// index order of BikeInfo::assets, so a name moved here ends up in another asset's slot.
#define BIKE_ASSETS_WITH_TEXTURE(base, texture)                                                          \
    {                                                                                                    \
        "@" base "_frame.zm", "@generic_frame.shp", texture, "@" base "_fork_upper.zm",                  \
            "@generic_fork_upper.shp", "@" base "_fork_lower.zm", "@generic_fork_lower.shp",             \
            "@" base "_swingarm.zm", "@generic_swingarm.shp", "@front_wheel.zm", "@front_wheel.shp",     \
            "@rear_wheel.zm", "@rear_wheel.shp", "@wheels.png", "@rider_head.zm", "@rider_head.png",     \
            "@rider_body.zm", "@rider_body_fp.zm", "@generic_rider.shp", "@rider_body.png",              \
            "@" base "_side_plates.zm", "@" base "_front_plate.zm", "@rider_plate.zm"                    \
    }
// The usual case, where the texture carries the base name. yz250f_se(2006) calls the longer macro
// directly, to put its own texture on the yz250f meshes.
#define BIKE_ASSETS(base) BIKE_ASSETS_WITH_TEXTURE(base, "@" base ".png")

struct AssetNames {
    // A list shorter than kBikeAssetNames still compiles and leaves null pointers at the end; a
    // longer one is an error.
    const char* names[kBikeAssetNames];
};

// The class string and the engine group are independent: 350sxf(2013) is classed "250f" yet built
// from the 450 group. An inertia of 0, the default, means the group's value is used, so a row
// cannot ask for an actual 0.
constexpr BikeInfo bike_row(const char* name, const char* bike_class, const EngineGroup& g, AssetNames assets,
                            float primary, float front_sprocket, float rear_sprocket, Gears gears, float rev_limit,
                            const TorqueCurve& full, float inertia = 0) {
    // Value-initialised, so a BikeInfo field that is not assigned below reads as 0 or null in each
    // row, with no warning. Fields added to the struct need a line here.
    BikeInfo b{};
    b.model_name = name;
    b.bike_class = bike_class;
    // Positions are in feet, with y up and z growing towards the rear: the front wheel is at z
    // 1.11 and the rear at 6, a wheelbase of 4.89. Moving a wheel means checking the fork,
    // swingarm and frame positions below, which are separate numbers in the same layout.
    b.front = {{0, 1.09f, 1.11f}, 5.0f / 6, 1.0f / 3, 13.0f / 32, 0.5f, 5.0f / 32};
    b.rear = {{0, 1.04f, 6}, 0.75f, 1.0f / 3, 15.0f / 32, 0.5f, 5.0f / 16};
    b.frame_position = {0, 1.98f, 3.6f};
    b.frame_mass = g.frame_mass;
    b.frame_box = {5.0f / 6, 5.0f / 3, 5.0f / 3};
    b.fork_upper_position = {0, 2.9f, 2.16f};
    b.swingarm_position = {0, 1.34f, 4.99f};
    b.swingarm_pivot = {0, 1.58f, 4.17f};
    b.fork_lower_position = {0, 1.77f, 1.59f};
    b.fork_leg_spacing = 5.0f / 6;
    b.fork_length = 3;
    b.fork_mass = g.fork_mass;
    // Copied by element, since arrays cannot be assigned as a whole. Index 0 is what a setting of
    // 0 selects and index 1 what a setting of 1 selects.
    b.fork_spring[0] = g.fork_spring[0];
    b.fork_spring[1] = g.fork_spring[1];
    b.fork_preload[0] = 0;
    b.fork_preload[1] = 1.0f / 12;
    // This range runs downwards: setting 0 gives 5/12 ft (127 mm) and setting 1 gives 0.25 ft
    // (76.2 mm). Code that reads it must not assume that the first entry is the smaller one.
    b.fork_oil_level[0] = 5.0f / 12;
    b.fork_oil_level[1] = 0.25f;
    b.fork_compression_base = 60;
    b.fork_rebound_base = g.fork_rebound_base;
    b.fork_travel = 1;
    b.swingarm_half_mass = g.swingarm_half_mass;
    b.shock_spring[0] = g.shock_spring[0];
    b.shock_spring[1] = g.shock_spring[1];
    b.shock_preload[0] = 0;
    b.shock_preload[1] = 0.0275f;
    b.shock_compression_base = 800;
    b.shock_rebound_base = g.shock_rebound_base;
    b.swingarm_travel = 0.55f;
    // Both ends of the travel have the same ratio, 8/13 or about 0.615.
    b.shock_ratio_extended = 8.0f / 13;
    b.shock_ratio_compressed = 8.0f / 13;
    b.primary_ratio = primary;
    b.front_sprocket = front_sprocket;
    b.rear_sprocket = rear_sprocket;
    for (int i = 0; i < 6; i++) b.gear_ratios[i] = gears.r[i];
    // The 350 rows take this branch with 7/1024 = 0.0068 in place of the 450 group's 145/16384 =
    // 0.0088.
    b.engine_inertia = inertia > 0 ? inertia : g.engine_inertia;
    b.clutch_stiffness = g.clutch_stiffness;
    b.clutch_damping = g.clutch_damping;
    b.closed_torque = g.closed_torque;
    // Copies the whole curve, so rows that share a named curve still hold their own points.
    b.full_torque = full;
    b.downshift_rpm = g.downshift_rpm;
    b.upshift_rpm = g.upshift_rpm;
    b.rev_limit = rev_limit;
    // Points up and to the rear in equal parts. Its length is about 0.118, not 1, so it is a
    // direction and not a unit vector.
    b.rider_slide_axis = {0, 1.0f / 12, 1.0f / 12};
    b.rider_position = {0, 4.5f, 4.12f};
    b.rider_slide_min = -2.0f / 3;
    b.rider_slide_max = 0.5f;
    b.rider_mass = g.rider_mass;
    for (int i = 0; i < kBikeAssetNames; i++) b.assets[i] = assets.names[i];
    b.head_point = {0, 0.808383f, -0.943369f};
    // In each left and right pair, index 0 has the negative x and index 1 mirrors it. Keep the two
    // entries symmetric when moving a joint.
    b.shoulders[0] = {-0.556f, 0.580375f, -0.654514f};
    b.shoulders[1] = {0.556f, 0.580375f, -0.654514f};
    b.hips[0] = {-0.269f, -0.570887f, 0.670607f};
    b.hips[1] = {0.269f, -0.570887f, 0.670607f};
    b.grips[0] = {-1.097f, 1.145f, 0.753f};
    b.grips[1] = {1.097f, 1.145f, 0.753f};
    b.pegs[0] = {-0.6f, -0.557f, 0.584f};
    b.pegs[1] = {0.6f, -0.557f, 0.584f};
    // Limb lengths in feet. A straight arm spans 0.9 + 1.15 = 2.05 and a straight leg 1.328 +
    // 1.701 = 3.029, which bounds how far the grips and pegs can be from the shoulders and hips.
    b.upper_arm = 0.9f;
    b.forearm = 1.15f;
    b.thigh = 1.328f;
    b.shin = 1.701f;
    // Each row points at the same pose object, so a change to it affects every model.
    b.pose_table = &g_rider_rest_pose;
    return b;
}

// Gear sets that several rows share, named by the first row that has them.
constexpr Gears kGearsCrf450 = {{1.8f, 25.0f / 17, 21.0f / 17, 1.05f, 10.0f / 11, kNoGear}};
constexpr Gears kGearsKx450f = {{1.75f, 24.0f / 17, 19.0f / 16, 1, 0.875f, kNoGear}};
// Also used by the two-stroke yz250(2012), so an edit meant for the 450 changes that bike too.
constexpr Gears kGearsYz450f = {{27.0f / 14, 23.0f / 15, 23.0f / 18, 12.0f / 11, 20.0f / 21, kNoGear}};
constexpr Gears kGears350sxf = {{2, 13.0f / 8, 4.0f / 3, 8.0f / 7, 21.0f / 22, kNoGear}};
constexpr Gears kGearsCr250 = {{1.8f, 25.0f / 17, 23.0f / 19, 1, 20.0f / 23, kNoGear}};
constexpr Gears kGearsRmz250 = {{28.0f / 13, 30.0f / 17, 25.0f / 17, 26.0f / 21, 12.0f / 11, kNoGear}};
// A true six-speed set, with no marker in the last slot, as are kGearsRs50 and those written
// inside the kx125, rm125, yz125 and 125sx rows.
constexpr Gears kGears250sxf = {{32.0f / 13, 2, 28.0f / 17, 26.0f / 19, 25.0f / 21, 12.0f / 11}};
// Shared beyond its own make: the yz250f rows from 2006 to 2009 use it as well as the crf250 rows
// from 2007 to 2009.
constexpr Gears kGearsCrf250 = {{15.0f / 7, 1.75f, 1.45f, 27.0f / 22, 25.0f / 24, kNoGear}};
constexpr Gears kGearsKx250f = {{15.0f / 7, 25.0f / 14, 13.0f / 9, 1.2f, 20.0f / 19, kNoGear}};
constexpr Gears kGearsRs50 = {{34.0f / 11, 2, 1.5f, 1.2f, 23.0f / 22, 22.0f / 23}};

// Full-throttle curves shared by several rows.
constexpr TorqueCurve kFullYz250f2007 =
    full_curve(5, 4, {6, 7, 8, 9, 10, 11, 12, 13, 15, 17.4f, 18.2f, 18.3f, 18.3f, 17.7f, 17.6f, 17.2f, 16.7f, 16.1f,
                      15.3f, 14.5f, 13.4f, 12.7f},
               ramp_250f(27));
// Ten idle points and 17 listed values bring the ramp to point 27. That point is 0, points 28 and
// 29 are -0.5, and the last pair is -5.5.
constexpr TorqueCurve kFullRs50 =
    full_curve(1, 9, {1.1008f, 1.9099f, 1.7507f, 2.02f, 2.1008f, 2.3109f, 2.823f, 3.5838f, 4.1433f, 4.3123f, 3.729f,
                      3.6014f, 3.772f, 3.5623f, 2.6698f, 1.6807f, 0.808f},
               ramp_pairs(27, true, -0.5f, -0.5f));

// The position of a row is its index in g_bike_models, so inserting one in the middle renumbers
// those after it. A new model needs kBikeModelCount raised, a row here and a pointer in the list
// below. A raised count without a row leaves a zeroed entry, whose null model_name would reach
// strcmp once it is listed.
constexpr BikeInfo kRows[kBikeModelCount] = {
    bike_row("crf450(2013)", "450f", kGroup450, {BIKE_ASSETS("crf450v2013")}, 63.0f / 23, 13, 48, kGearsCrf450, 12000,
             full_curve(5, 4, {8, 11, 14.1f, 22.2f, 22.5f, 25.8f, 29.3f, 30.2f, 30.7f, 31, 30.9f, 30.1f, 29.3f, 27.2f,
                               25.6f, 24.2f, 21.9f, 18.8f, 14.4f},
                        ramp_450(24))),
    bike_row("kx450f(2013)", "450f", kGroup450, {BIKE_ASSETS("kx450f")}, 30.0f / 11, 13, 50, kGearsKx450f, 12000,
             full_curve(5, 4, {8, 11, 19, 21, 23, 24.7f, 26.6f, 28.6f, 30.7f, 31.2f, 31.2f, 31, 30.3f, 29, 27, 24.6f,
                               21.6f, 18.8f, 14.4f},
                        ramp_450(24))),
    bike_row("rmz450(2013)", "450f", kGroup450, {BIKE_ASSETS("rmz450")}, 21.0f / 8, 13, 50, kGearsCrf450, 12000,
             full_curve(5, 4, {8, 11, 18, 20, 22, 24.3f, 27.9f, 30.9f, 32.1f, 33, 33.3f, 32.7f, 31.9f, 30.3f, 28.4f, 26,
                               22.7f, 20.5f, 14.4f},
                        ramp_450(24))),
    bike_row("yz450f(2013)", "450f", kGroup450, {BIKE_ASSETS("yz450f")}, 61.0f / 23, 13, 48, kGearsYz450f, 12000,
             full_curve(5, 4, {8, 11, 16, 18, 20, 22, 25.1f, 27.8f, 29.1f, 29.5f, 29.7f, 29.6f, 29.2f, 28.1f, 26.6f,
                               24.2f, 21.6f, 18.8f, 14.4f},
                        ramp_450(24))),
    bike_row("450sxf(2013)", "450f", kGroup450, {BIKE_ASSETS("450sxfv2013")}, 19.0f / 8, 14, 50,
             {{2, 5.0f / 3, 1.4f, 13.0f / 11, 1, kNoGear}}, 12000,
             full_curve(5, 4, {8, 11, 20, 22, 24, 25.8f, 27.6f, 30.6f, 32.5f, 33.5f, 33.9f, 33.3f, 32.1f, 30.3f, 29,
                               27.4f, 25.4f, 23.4f, 21.7f},
                        ramp_450(24))),
    bike_row("350sxf(2013)", "250f", kGroup450, {BIKE_ASSETS("350sxfv2013")}, 73.0f / 24, 14, 50, kGears350sxf, 12000,
             full_curve(5, 4, {8, 11, 15.5f, 17.7f, 18.1f, 18.3f, 19.9f, 22.1f, 24.4f, 26.1f, 26.2f, 26.8f, 27.1f,
                               26.9f, 25.7f, 25.2f, 24.7f, 24, 22.9f, 21.7f, 20.6f, 20},
                        ramp_450(27)),
             kInertia350),
    bike_row("crf450(2011)", "450f", kGroup450, {BIKE_ASSETS("crf450")}, 63.0f / 23, 13, 48, kGearsCrf450, 12000,
             full_curve(5, 4, {8, 11, 14.1f, 22.2f, 22.5f, 28.1f, 32.7f, 33.5f, 34.6f, 34, 33.2f, 32.2f, 31.1f, 29.3f,
                               27.3f, 26.2f, 24.7f, 22, 20},
                        ramp_450(24))),
    bike_row("kx450f(2011)", "450f", kGroup450, {BIKE_ASSETS("kx450f")}, 30.0f / 11, 13, 50, kGearsKx450f, 12000,
             full_curve(5, 4, {8, 11, 22.5f, 25.6f, 26.7f, 29.9f, 33.6f, 35.6f, 35.8f, 35.4f, 34.5f, 33.3f, 31.4f,
                               29.1f, 26.3f, 24.2f, 21.9f, 20, 17.9f},
                        ramp_450(24))),
    bike_row("rmz450(2011)", "450f", kGroup450, {BIKE_ASSETS("rmz450")}, 21.0f / 8, 13, 50, kGearsCrf450, 12000,
             full_curve(5, 4, {8, 11, 21.1f, 24.9f, 26, 27.7f, 31, 34.4f, 35.6f, 36.1f, 35.7f, 34.9f, 33.4f, 31.8f,
                               29.6f, 27.2f, 24.7f, 21.6f, 18},
                        ramp_450(24))),
    bike_row("yz450f(2011)", "450f", kGroup450, {BIKE_ASSETS("yz450f")}, 61.0f / 23, 13, 48, kGearsYz450f, 12000,
             full_curve(5, 4, {8, 11, 23.8f, 24.6f, 23.6f, 23.4f, 26.8f, 31, 32.7f, 33, 32.8f, 32.2f, 31.5f, 30.6f,
                               28.7f, 26.2f, 23.9f, 22.5f, 21.3f},
                        ramp_450(24))),
    bike_row("450sxf(2011)", "450f", kGroup450, {BIKE_ASSETS("450sxf")}, 74.0f / 29, 14, 52,
             {{2.125f, 31.0f / 19, 1.3f, 25.0f / 23, 12.0f / 13, kNoGear}}, 12000,
             full_curve(5, 4, {8, 11, 23.5f, 24.7f, 25.4f, 27.7f, 30.9f, 33.1f, 34.4f, 35, 35.4f, 34.5f, 32.4f, 30.3f,
                               28.5f, 26.9f, 24.8f, 23.3f, 21, 18.9f},
                        ramp_450(25))),
    bike_row("350sxf(2011)", "450f", kGroup450, {BIKE_ASSETS("350sxf")}, 73.0f / 24, 14, 50, kGears350sxf, 12000,
             full_curve(5, 4, {8, 11, 15.5f, 17.7f, 18.1f, 18.4f, 19.8f, 22.1f, 24.4f, 26, 27.3f, 27.7f, 27, 26.2f,
                               24.1f, 23.3f, 22.5f, 20, 15},
                        ramp_450(24)),
             kInertia350),
    bike_row("250sx(2012)", "250", kGroup250, {BIKE_ASSETS("250sx")}, 36.0f / 13, 13, 48,
             {{2, 1.6f, 4.0f / 3, 8.0f / 7, 21.0f / 22, kNoGear}}, 10500,
             full_curve(5, 3, {7.5f, 10, 12.5f, 15, 17.5f, 20, 22.6996f, 25.4202f, 27.0134f, 28.3372f, 30.0346f,
                               32.0659f, 32.5828f, 30.2522f, 25.6011f, 18.8357f, 10.1103f},
                        ramp_250_two_stroke)),
    bike_row("cr250(2007)", "250", kGroup250, {BIKE_ASSETS("cr250")}, 3, 13, 49, kGearsCr250, 10500,
             full_curve(5, 3, {7.5f, 12.5f, 17.507f, 20.5583f, 22.4528f, 21.8254f, 25.7354f, 28.0749f, 28.624f,
                               30.139f, 31.5877f, 32.8432f, 30.7905f, 27.8671f, 22.9926f, 17.0279f, 9.4013f},
                        ramp_250_two_stroke)),
    bike_row("kx250(2006)", "250", kGroup250, {BIKE_ASSETS("kx250")}, 3, 13, 51,
             {{1.8f, 23.0f / 16, 20.0f / 17, 1, 20.0f / 23, kNoGear}}, 10500,
             full_curve(5, 3, {7.5f, 12.5f, 17.507f, 19.5078f, 22.7154f, 21.3586f, 23.1093f, 25.7831f, 26.4356f,
                               27.7958f, 30.9875f, 32.0729f, 30.134f, 27.9289f, 26.6691f, 22.3353f, 14.9685f},
                        ramp_250_two_stroke)),
    bike_row("rm250(2008)", "250", kGroup250, {BIKE_ASSETS("rm250")}, 3, 13, 50, kGearsCr250, 10500,
             full_curve(5, 3, {7.5f, 12.5f, 15.5813f, 20.5583f, 22.1902f, 21.2419f, 22.8992f, 24.2552f, 25.1226f,
                               29.0078f, 30.3872f, 31.5127f, 30.7905f, 29.5354f, 27.0192f, 22.9434f, 16.4916f},
                        ramp_250_two_stroke)),
    bike_row("yz250(2012)", "250", kGroup250, {BIKE_ASSETS("yz250")}, 3, 14, 50, kGearsYz450f, 10500,
             full_curve(5, 3, {7.5f, 12.5f, 18.2073f, 19.6579f, 21.1398f, 21.1252f, 24.2648f, 26.8335f, 27.2235f,
                               28.4422f, 29.4869f, 29.902f, 29.0836f, 28.0525f, 25.3852f, 18.41f, 14.2332f},
                        ramp_250_two_stroke)),
    bike_row("crf250(2013)", "250f", kGroup250f, {BIKE_ASSETS("crf250v2010")}, 19.0f / 6, 13, 49,
             {{33.0f / 14, 32.0f / 17, 1.55f, 4.0f / 3, 25.0f / 22, kNoGear}}, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10.8f, 11.5f, 11.76f, 11.46f, 12.55f, 13.84f, 16.46f, 18.35f, 18.61f,
                               18.58f, 18.65f, 18.35f, 18.15f, 17.22f, 16.39f, 15.14f, 14.51f, 13.88f, 12.95f, 12},
                        ramp_250f(28))),
    bike_row("kx250f(2013)", "250f", kGroup250f, {BIKE_ASSETS("kx250fv2013")}, 3.35f, 13, 50,
             {{15.0f / 7, 1.75f, 13.0f / 9, 21.0f / 17, 23.0f / 22, kNoGear}}, 13250,
             full_curve(5, 4, {6.5f, 8.1f, 9.7f, 11.3f, 12, 12.92f, 13.78f, 15.37f, 17.43f, 18.22f, 18.75f, 19.08f,
                               19.18f, 19.05f, 18.82f, 18.45f, 18.09f, 17.66f, 17.03f, 16.47f, 15.94f, 15.34f, 12},
                        ramp_250f(28))),
    bike_row("rmz250(2013)", "250f", kGroup250f, {BIKE_ASSETS("rmz250v2010")}, 63.0f / 19, 13, 49, kGearsRmz250, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.3f, 10.8f, 11, 11.5f, 12.26f, 13.29f, 15.15f, 17.03f, 17.99f, 18.36f,
                               18.52f, 18.39f, 18.29f, 17.8f, 16.9f, 16.27f, 16.07f, 15.64f, 15.05f, 14.12f, 12},
                        ramp_250f(28))),
    bike_row("yz250f(2013)", "250f", kGroup250f, {BIKE_ASSETS("yz250fv2010")}, 57.0f / 17, 13, 50,
             {{15.0f / 7, 1.75f, 13.0f / 9, 11.0f / 9, 25.0f / 24, kNoGear}}, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10.8f, 11.5f, 12.49f, 13.62f, 16.13f, 17.79f, 18.25f, 18.55f, 18.68f,
                               18.65f, 17.99f, 17.52f, 16.96f, 16.23f, 16.17f, 15.47f, 15.01f, 13.55f, 12.62f, 12},
                        ramp_250f(28))),
    bike_row("250sxf(2013)", "250f", kGroup250f, {BIKE_ASSETS("250sxfv2013")}, 73.0f / 24, 13, 50, kGears250sxf, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10, 10, 10.09f, 10.89f, 12.98f, 15.26f, 16.78f, 17.02f, 17.78f,
                               18.87f, 18.87f, 18.04f, 17.61f, 17.98f, 17.94f, 17.38f, 16.75f, 16.29f, 15.79f, 15.13f},
                        ramp_250f(28))),
    bike_row("crf250(2009)", "250f", kGroup250f, {BIKE_ASSETS("crf250")}, 19.0f / 6, 13, 51, kGearsCrf250, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10.8f, 12.3f, 13.8f, 15.3f, 16.3f, 17.76f, 19.1f, 19.9f, 20.27f,
                               20.39f, 20.23f, 19.99f, 19.21f, 18.69f, 18.23f, 17.21f, 16.61f, 15.92f, 15.21f, 13.97f},
                        ramp_250f(28))),
    bike_row("kx250f(2009)", "250f", kGroup250f, {BIKE_ASSETS("kx250f")}, 3.35f, 13, 48, kGearsKx250f, 13250,
             full_curve(5, 4, {6.5f, 8.1f, 9.7f, 11.3f, 12.9f, 14.54f, 13.72f, 16.03f, 17.62f, 18.9f, 19.62f, 19.79f,
                               19.55f, 19.28f, 18.89f, 18.52f, 18.04f, 17.24f, 16.68f, 16.16f, 15.49f, 14.61f, 13.58f},
                        ramp_250f(28))),
    bike_row("rmz250(2009)", "250f", kGroup250f, {BIKE_ASSETS("rmz250")}, 61.0f / 19, 13, 48, kGearsRmz250, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.3f, 10.8f, 12.2f, 13.75f, 13.68f, 16.18f, 17.42f, 18.45f, 19.49f, 20.15f,
                               20.24f, 19.8f, 19.18f, 18.55f, 17.97f, 17.42f, 16.85f, 15.97f, 15.27f, 14.45f, 13.23f},
                        ramp_250f(28))),
    bike_row("yz250f(2009)", "250f", kGroup250f, {BIKE_ASSETS("yz250f")}, 57.0f / 17, 13, 48, kGearsCrf250, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10.8f, 12.3f, 13.83f, 15.13f, 16.52f, 18.15f, 19.3f, 19.83f, 20,
                               20.07f, 19.92f, 19.61f, 19.2f, 18.72f, 18.06f, 17.17f, 16.99f, 16.31f, 15.48f, 14.44f},
                        ramp_250f(28))),
    bike_row("250sxf(2009)", "250f", kGroup250f, {BIKE_ASSETS("250sxf")}, 34.0f / 11, 13, 48, kGears250sxf, 13250,
             full_curve(5, 4, {6.4f, 7.9f, 9.4f, 10.8f, 12.3f, 14.32f, 14.72f, 16.3f, 17.81f, 18.77f, 19.3f, 19.79f,
                               20.19f, 20, 19.43f, 18.74f, 18.3f, 18.02f, 17.91f, 17.89f, 17.53f, 16.98f, 16.19f},
                        ramp_250f(28))),
    bike_row("crf250(2008)", "250f", kGroup250f, {BIKE_ASSETS("crf250")}, 19.0f / 6, 13, 51, kGearsCrf250, 13250,
             full_curve(5, 4, {6.2f, 7.5f, 8.7f, 10, 11.2f, 12.5f, 14.3f, 14.2f, 15.2f, 16.4f, 17.9f, 18.5f, 18.8f, 19,
                               19.1f, 18.3f, 17.9f, 17.4f, 16.7f, 15.6f, 14.8f, 13.9f},
                        ramp_250f(27))),
    bike_row("kx250f(2008)", "250f", kGroup250f, {BIKE_ASSETS("kx250f")}, 3.35f, 13, 48, kGearsKx250f, 13250,
             full_curve(5, 4, {6.3f, 7.7f, 9.1f, 10.4f, 11.8f, 13.2f, 13.8f, 14.8f, 16.1f, 17.4f, 18.5f, 18.8f, 19,
                               18.8f, 18.7f, 18.3f, 17.9f, 17, 16.3f, 15.1f, 14.3f, 13.2f},
                        ramp_250f(27))),
    bike_row("rmz250(2008)", "250f", kGroup250f, {BIKE_ASSETS("rmz250")}, 61.0f / 19, 13, 48, kGearsRmz250, 13250,
             full_curve(5, 4, {6.3f, 7.7f, 9, 10.4f, 11.7f, 13.1f, 14.8f, 15.2f, 16.3f, 17.2f, 18.4f, 19, 19.3f, 18.9f,
                               18.4f, 17.9f, 17.4f, 16.6f, 16.2f, 15.5f, 14.7f, 14},
                        ramp_250f(27))),
    bike_row("yz250f(2008)", "250f", kGroup250f, {BIKE_ASSETS("yz250f")}, 57.0f / 17, 13, 48, kGearsCrf250, 13250,
             full_curve(5, 4, {6.1f, 7.3f, 8.5f, 9.6f, 10.8f, 12, 12.7f, 13.7f, 15.4f, 17.5f, 18.6f, 18.9f, 19, 18.9f,
                               18.3f, 18.1f, 17.7f, 16.8f, 15.8f, 14.9f, 14, 13},
                        ramp_250f(27))),
    bike_row("cr125", "125", kGroup125, {BIKE_ASSETS("cr125")}, 3.15f, 13, 52,
             {{33.0f / 14, 28.0f / 15, 30.0f / 19, 22.0f / 17, 17.0f / 15, kNoGear}}, 12750,
             full_curve(5, 4, {5.7f, 6.4f, 7.2f, 7.9f, 8.6f, 9.4538f, 10.2177f, 10.3292f, 10.6658f, 11.4046f, 12.465f,
                               13.2616f, 14.1498f, 14.7643f, 15.8116f, 15.9664f, 15.9064f, 15.7563f, 15.117f, 12.7364f,
                               2.1008f},
                        ramp_125)),
    bike_row("kx125", "125", kGroup125, {BIKE_ASSETS("kx125")}, 3.2f, 13, 51,
             {{31.0f / 13, 13.0f / 7, 26.0f / 17, 22.0f / 17, 1.125f, 1}}, 12750,
             full_curve(5, 4, {5.8f, 6.7f, 7.6f, 8.4f, 9.3f, 10.1891f, 10.0268f, 10.1541f, 11.3122f, 12.0048f, 12.325f,
                               13.0646f, 14.6441f, 15.8731f, 16.8068f, 16.5967f, 16.4566f, 16.1861f, 14.2492f,
                               10.2416f, 5.5042f},
                        ramp_125)),
    bike_row("rm125", "125", kGroup125, {BIKE_ASSETS("rm125")}, 64.0f / 19, 12, 50,
             {{29.0f / 14, 27.0f / 16, 13.0f / 9, 1.2f, 20.0f / 19, 0.95f}}, 13750,
             full_curve(5, 4, {5.6f, 6.3f, 7, 7.6f, 8.3f, 9.0336f, 10.1223f, 9.8039f, 9.6962f, 11.2545f, 11.9048f,
                               12.1455f, 13.2848f, 14.5308f, 15.2035f, 16.229f, 16.5066f, 16.4725f, 16.4414f,
                               15.3187f, 12.6051f, 10.5042f, 4.2795f},
                        ramp_pairs(28, false, -1.0f, -1.0f))),
    bike_row("yz125", "125", kGroup125, {BIKE_ASSETS("yz125")}, 64.0f / 19, 13, 48,
             {{31.0f / 13, 29.0f / 15, 27.0f / 17, 23.0f / 17, 1.2f, 23.0f / 21}}, 12750,
             full_curve(5, 4, {6, 7.1f, 8.2f, 9.3f, 10.4f, 11.5546f, 10.7907f, 10.5042f, 12.1203f, 13.1303f, 13.6555f,
                               13.7868f, 14.2734f, 14.881f, 15.3693f, 15.8614f, 15.7063f, 15.6608f, 15.1626f,
                               13.6555f, 5.042f},
                        ramp_125)),
    bike_row("125sx", "125", kGroup125, {BIKE_ASSETS("125sx")}, 70.0f / 23, 13, 50,
             {{32.0f / 13, 2, 28.0f / 17, 1.4f, 23.0f / 19, 12.0f / 11}}, 12750,
             full_curve(5, 4, {5.3f, 5.7f, 6.1f, 6.5f, 6.9f, 7.3f, 7.7f, 8.1408f, 10.585f, 11.6297f, 13.0953f,
                               14.1151f, 15.0149f, 15.4646f, 16.3092f, 17.0168f, 17.407f, 16.8545f, 15.6193f,
                               13.2616f, 10.5042f},
                        ramp_125)),
    bike_row("crf250(2007)", "250f", kGroup250f, {BIKE_ASSETS("crf250")}, 19.0f / 6, 13, 51, kGearsCrf250, 13250,
             full_curve(5, 4, {6.3f, 7.7f, 9.1f, 10.5f, 11.8f, 13.2f, 14.6f, 16, 16.8f, 17.6f, 18.6f, 19, 19, 19, 18.5f,
                               18, 17.5f, 16.9f, 16.1f, 15.4f, 14.7f, 13.6f},
                        ramp_250f(27))),
    bike_row("kx250f(2007)", "250f", kGroup250f, {BIKE_ASSETS("kx250f")}, 3.35f, 13, 48, kGearsKx250f, 13250,
             full_curve(5, 4, {6.2f, 7.5f, 8.8f, 10.1f, 11.3f, 12.6f, 13.9f, 15.2f, 16.8f, 18.4f, 19.3f, 19.6f, 19.5f,
                               19.4f, 19.2f, 18.6f, 17.7f, 17.1f, 16.1f, 15.2f, 14.1f, 13.4f},
                        ramp_250f(27))),
    bike_row("rmz250(2007)", "250f", kGroup250f, {BIKE_ASSETS("rmz250")}, 61.0f / 19, 13, 48, kGearsRmz250, 13250,
             full_curve(5, 4, {6.5f, 8, 9.5f, 11, 12.5f, 14, 15.6f, 16.2f, 17.3f, 18, 19, 19.9f, 19.9f, 19.5f, 18.7f,
                               18.2f, 17.5f, 17, 16.3f, 15.6f, 14.7f, 14},
                        ramp_250f(27))),
    bike_row("yz250f(2007)", "250f", kGroup250f, {BIKE_ASSETS("yz250f")}, 57.0f / 17, 13, 48, kGearsCrf250, 13250,
             kFullYz250f2007),
    bike_row("yz250f_se(2006)", "250f", kGroup250f, {BIKE_ASSETS_WITH_TEXTURE("yz250f", "@yz250f_se.png")},
             57.0f / 17, 13, 48, kGearsCrf250, 13250, kFullYz250f2007),
    bike_row("rs50cr", "50", kGroup50, {BIKE_ASSETS("cr125")}, 26.0f / 7, 12, 55, kGearsRs50, 12750, kFullRs50),
    bike_row("rs50kx", "50", kGroup50, {BIKE_ASSETS("kx125")}, 26.0f / 7, 12, 55, kGearsRs50, 12750, kFullRs50),
    bike_row("rs50rm", "50", kGroup50, {BIKE_ASSETS("rm125")}, 26.0f / 7, 12, 55, kGearsRs50, 13750, kFullRs50),
    bike_row("rs50yz", "50", kGroup50, {BIKE_ASSETS("yz125")}, 26.0f / 7, 12, 55, kGearsRs50, 12750, kFullRs50),
};

#undef BIKE_ASSETS
#undef BIKE_ASSETS_WITH_TEXTURE

// Written as a negated test because comparisons with NaN are false: t <= 0 would let NaN through,
// and it would then come out as 1.
float clamp01(float t) {
    if (!(t > 0)) return 0;  // also NaN
    return t < 1 ? t : 1;
}

// Clamping first keeps the result between the two ends whatever t is. The signed difference also
// handles falling ranges: oil level at t = 0.5 is 5/12 - 1/12 = 1/3 ft.
float range_at(const float range[2], float t) {
    t = clamp01(t);
    return range[0] + (range[1] - range[0]) * t;
}

}  // namespace

// The null after the last row ends the list, so loops can run without knowing the count. A row
// missing here exists in kRows but cannot be found by name. The rows have static storage, so
// pointers to them stay valid for the whole run.
const BikeInfo* const g_bike_models[kBikeModelCount + 1] = {
    &kRows[0],  &kRows[1],  &kRows[2],  &kRows[3],  &kRows[4],  &kRows[5],  &kRows[6],  &kRows[7],
    &kRows[8],  &kRows[9],  &kRows[10], &kRows[11], &kRows[12], &kRows[13], &kRows[14], &kRows[15],
    &kRows[16], &kRows[17], &kRows[18], &kRows[19], &kRows[20], &kRows[21], &kRows[22], &kRows[23],
    &kRows[24], &kRows[25], &kRows[26], &kRows[27], &kRows[28], &kRows[29], &kRows[30], &kRows[31],
    &kRows[32], &kRows[33], &kRows[34], &kRows[35], &kRows[36], &kRows[37], &kRows[38], &kRows[39],
    &kRows[40], &kRows[41], &kRows[42], &kRows[43], &kRows[44], nullptr,
};

// Needs the exact name, case and year included: "crf450(2013)" is found, "crf450" is not, while
// "cr125" has no year in its name. The scan returns the first match, so a duplicate name would
// hide the later row. A null or unknown name gives null.
const BikeInfo* bike_model_lookup(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; g_bike_models[i]; i++)
        if (std::strcmp(g_bike_models[i]->model_name, name) == 0) return g_bike_models[i];
    return nullptr;
}

// Like the readers below, this uses row without a null test, so check the result of
// bike_model_lookup first. It returns the stock count, untouched by a bike's own sprocket offsets.
float bike_model_front_sprocket(const BikeInfo* row) { return row->front_sprocket; }
float bike_model_rear_sprocket(const BikeInfo* row) { return row->rear_sprocket; }

// The factor is half of the pounds-per-foot to kg/mm conversion, so the result is the rate of one
// leg when two share the stored rate. The 450 range of 376.303 to 913.878 reads as 0.28 to 0.68.
float bike_model_fork_spring_kgmm(const BikeInfo* row, float t) {
    return range_at(row->fork_spring, t) * 0.000744082f;
}
// Stored in feet, and a foot is 304.8 mm; the full preload of 1/12 ft comes out as 25.4 mm.
float bike_model_fork_preload_mm(const BikeInfo* row, float t) { return range_at(row->fork_preload, t) * 304.8f; }
float bike_model_fork_oil_level_mm(const BikeInfo* row, float t) {
    return range_at(row->fork_oil_level, t) * 304.8f;
}
// Uses the whole pounds-per-foot conversion, twice the fork's factor, since the rate is not split
// between legs. The 450 range comes out as 3.7 to 7.7.
float bike_model_shock_spring_kgmm(const BikeInfo* row, float t) {
    return range_at(row->shock_spring, t) * 0.001488164f;
}
// The largest setting, 0.0275 ft, is about 8.4 mm.
float bike_model_shock_preload_mm(const BikeInfo* row, float t) { return range_at(row->shock_preload, t) * 304.8f; }
