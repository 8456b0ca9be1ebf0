/*
 * Turns one tick of rider input into calls on the bike's setters, working out the sit/dab latch
 * and the clutch's gradual engagement on the way.
 */
#include "bike/bike_controls.h"

#include "bike/bike_settings.h"
#include "bike/drivetrain.h"
#include "bike/phys_helpers.h"
#include "engine/race_state.h"


namespace {

constexpr float kClutchRise = 4;           // per second
constexpr float kClutchLeverLive = 7.0f / 8.0f;  // the rest of the travel does nothing more

}  // namespace

void bike_apply_controls(Bike* b, const ControlInput& in, const ControlOptions& opt, ControlApplyState* st) {
    bike_set_steer(b, opt.reverse_steering ? -in.steer : in.steer);
    bike_set_front_brake(b, in.front_brake);
    bike_set_rear_brake(b, in.rear_brake);
    bike_set_throttle(b, in.throttle);

    float sit_dab = in.sit_dab;
    if (opt.sticky_dab) {
        // Only a rise through 0.5 flips the latch, so a control held down for many ticks toggles
        // once.
        if (st->previous_sit_dab < 0.5f && in.sit_dab >= 0.5f) st->sit_dab_latch ^= 1;
        st->previous_sit_dab = in.sit_dab;
        sit_dab = st->sit_dab_latch ? 1.0f : 0.0f;
    }
    bike_set_sit_dab(b, sit_dab);
    bike_set_back_up(b, in.back_up);
    bike_set_lean(b, in.lean);

    // A lever at 0.4375 gives 1 - 0.4375 / 0.875 = 0.5; from 0.875 on the target is 0.
    float target = phys_clamp(1 - in.clutch / kClutchLeverLive, 0, 1);
    if (bike_get_clutch(b) < target)
        bike_set_clutch(b, bike_get_clutch(b) + kClutchRise * float(kTick));
    else
        bike_set_clutch(b, target);

    bike_shift(b, in.shift > 0.5f ? 1 : (in.shift < -0.5f ? -1 : 0));
}
