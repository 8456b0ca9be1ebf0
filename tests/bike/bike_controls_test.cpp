// The rider's controls reaching the bike, tick by tick.
#include "bike/bike_controls.h"
#include "bike/bike_settings.h"

#include "bike_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One stretch of a script: the same input is applied on this many ticks in a row, so a press and
// its release take two entries.
struct Held {
    ControlInput input;
    int ticks;
};

// What the bike holds after a script.
struct BikeInputs {
    // The table fills these by position, so the order here is the order of the numbers in each
    // want row, with the gear last.
    float steer, throttle, front_brake, rear_brake, sit_dab, back_up, lean, clutch;
    int gear;
};

struct ControlCase {
    const char* what;
    ControlOptions options;
    // Set before the script runs: 1 is a fully engaged clutch, 0 a fully open one.
    float clutch_before;
    int crash_timer;
    std::vector<Held> script;
    BikeInputs want;
};

// The first flag reverses the steering, the second makes sit/dab a toggle instead of a held key.
constexpr ControlOptions kPlain = {false, false};
constexpr ControlOptions kReversed = {true, false};
constexpr ControlOptions kSticky = {false, true};
constexpr float kLeverReleased = 0;

TEST_F(PhysFixture, ControlsReachTheBikeAsTheRiderHoldsThem) {
    const float step = 1.0f / 32;  // the clutch's rise in one tick
    // The clutch target is 1 - lever * 8 / 7, so a lever of 0.875 already gives 0. Opening is
    // immediate, closing gains 1/32 a tick. Half the lever aims at 0.4286: from 0, 13 ticks give
    // 0.40625, the 14th overshoots to 0.4375 and the 15th drops to the target, hence the script of
    // 15 ticks. The thresholds show in pairs: a shift of 0.8 counts and 0.5 does not, a sticky
    // press of 0.5 counts and 0.49 does not.
    const ControlCase cases[] = {
        {"every input through", kPlain, 1, 0,
         {{{.steer = 0.3f, .throttle = 0.7f, .front_brake = 0.4f, .rear_brake = 0.2f, .sit_dab = 0.6f, .back_up = 0.5f,
            .lean = -0.4f}, 1}},
         {0.3f, 0.7f, 0.4f, 0.2f, 0.6f, 0.5f, -0.4f, 1, 0}},
        {"reversed steering", kReversed, 1, 0, {{{.steer = 0.3f}, 1}}, {-0.3f, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"out of range, clamped", kPlain, 1, 0, {{{.steer = -2, .throttle = 3, .lean = 5}, 1}},
         {-1, 1, 0, 0, 0, 0, 1, 1, 0}},
        {"crashed: the rider's own inputs stay 0", kPlain, 1, 200,
         {{{.steer = 0.5f, .throttle = 1, .front_brake = 1, .sit_dab = 1, .back_up = 1, .lean = 1}, 1}},
         {0.5f, 0, 1, 0, 0, 0, 0, 1, 0}},
        {"the last eighth of the lever opens the clutch at once", kPlain, 1, 0, {{{.clutch = 0.875f}, 1}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"released from fully pulled: 31 ticks are not enough", kPlain, 1, 0,
         {{{.clutch = 1}, 1}, {{.clutch = kLeverReleased}, 31}}, {0, 0, 0, 0, 0, 0, 0, 31 * step, 0}},
        {"... 32 ticks engage it", kPlain, 1, 0, {{{.clutch = 1}, 1}, {{.clutch = kLeverReleased}, 32}},
         {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"half the lever: rises past the target, then drops to it", kPlain, 0, 0, {{{.clutch = 0.5f}, 15}},
         {0, 0, 0, 0, 0, 0, 0, 1 - 0.5f * 8 / 7, 0}},
        {"a held shift shifts one gear", kPlain, 1, 0, {{{.shift = 1}, 60}}, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"two presses, two gears", kPlain, 1, 0, {{{.shift = 1}, 5}, {{.shift = 0}, 1}, {{.shift = 0.8f}, 5}},
         {0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"a light touch does not shift", kPlain, 1, 0, {{{.shift = 0.5f}, 5}}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"down from third", kPlain, 1, 0, {{{.shift = 1}, 1}, {{}, 1}, {{.shift = 1}, 1}, {{}, 1}, {{.shift = -1}, 9}},
         {0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"sit/dab follows the key", kPlain, 1, 0, {{{.sit_dab = 1}, 3}, {{}, 1}}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"sticky: one press sits down and stays", kSticky, 1, 0, {{{.sit_dab = 1}, 3}, {{}, 20}},
         {0, 0, 0, 0, 1, 0, 0, 1, 0}},
        {"sticky: a second press stands up", kSticky, 1, 0,
         {{{.sit_dab = 1}, 3}, {{}, 5}, {{.sit_dab = 0.5f}, 2}, {{}, 5}}, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"sticky: a half press is no press", kSticky, 1, 0, {{{.sit_dab = 0.49f}, 3}, {{}, 1}},
         {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (const ControlCase& c : cases) {
        Bike* b = make_bike();
        bike_set_clutch(b, c.clutch_before);
        b->crash_timer = c.crash_timer;
        // Each case starts with a cleared state, so a sit/dab latch set by one sticky case cannot
        // leak into the next. Within a case the same state must be passed on every tick, because
        // the latch lives in it between calls.
        ControlApplyState state = {};
        for (const Held& h : c.script)
            for (int i = 0; i < h.ticks; i++) bike_apply_controls(b, h.input, c.options, &state);
        const BikeInputs& w = c.want;
        EXPECT_FLOAT_EQ(b->steer, w.steer) << c.what;
        EXPECT_FLOAT_EQ(b->throttle, w.throttle) << c.what;
        EXPECT_FLOAT_EQ(b->front_brake, w.front_brake) << c.what;
        EXPECT_FLOAT_EQ(b->rear_brake, w.rear_brake) << c.what;
        EXPECT_FLOAT_EQ(b->sit_dab, w.sit_dab) << c.what;
        EXPECT_FLOAT_EQ(b->back_up, w.back_up) << c.what;
        EXPECT_FLOAT_EQ(b->lean, w.lean) << c.what;
        EXPECT_FLOAT_EQ(b->clutch, w.clutch) << c.what;
        EXPECT_EQ(b->gear, w.gear) << c.what;
    }
}

// The latch is kept in the state the caller owns and not in the bike, so a rider who changes bikes
// stays seated.
TEST_F(PhysFixture, TheSitDabLatchOutlivesTheBike) {
    ControlApplyState state = {};
    Bike* first = make_bike();
    // A press and a release on the first bike set the latch. The second bike never sees a press,
    // so its sit_dab of 1 can only come from the shared state.
    bike_apply_controls(first, {.sit_dab = 1}, kSticky, &state);
    bike_apply_controls(first, {}, kSticky, &state);
    Bike* second = make_bike("kx250f(2013)");
    bike_apply_controls(second, {}, kSticky, &state);
    EXPECT_EQ(second->sit_dab, 1) << "still seated on the next bike";
    // Switched off, the key rules; switched on again, the latch is where it was.
    bike_apply_controls(second, {}, kPlain, &state);
    // Plain mode reads the key, which is up, and leaves the latch untouched. That is why the next
    // sticky call gives 1 again without a new press.
    EXPECT_EQ(second->sit_dab, 0);
    bike_apply_controls(second, {}, kSticky, &state);
    EXPECT_EQ(second->sit_dab, 1);
}

}  // namespace
