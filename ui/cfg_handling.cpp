// The handling preset and the push of the bike setup into a live bike.
#include "ui/cfg_setup.h"

#include "bike/bike_settings.h"
#include "engine/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// While nonzero, cfg_arcade_value gives 0 whatever the player chose. The option itself stays as it
// was and counts again once this is cleared.
int g_setup_arcade_disabled = 0;
int g_setup_rider_info_changed = 0;

namespace {

// The 15 handling sliders by Stability level 0..5: a wobbly, free bike at 0,
// a steady, damped and self-levelling one at 5.
struct PresetRow {
    // Six columns bound five intervals; cfg_handling_preset blends between two neighbouring ones.
    MenuSlider* slider;
    float level[6];
};

// Switch-like rows are blended as well: direct_steering is 1 up to level 4 and 0 at level 5, so a
// stability of 90 (level 4.5) gives 0.5.
const PresetRow kHandling[] = {
    {&g_settings.restricted_lock, {45, 15, 10, 5, 5, 5}},
    {&g_settings.restricted_lock_speed, {50, 50, 50, 50, 50, 50}},
    {&g_settings.full_lock_speed, {10, 10, 10, 10, 10, 10}},
    {&g_settings.max_steering_force, {400, 400, 400, 400, 400, 400}},
    {&g_settings.land_damping_factor, {1, 1.5f, 2, 2, 2, 2}},
    {&g_settings.land_damping_falloff, {0, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f}},
    {&g_settings.slow_damping_factor, {1, 1, 1.5f, 2, 2, 2}},
    {&g_settings.slow_damping_speed, {40, 40, 40, 40, 40, 40}},
    {&g_settings.direct_steering, {1, 1, 1, 1, 1, 0}},
    {&g_settings.steering_strength, {75, 75, 75, 75, 75, 75}},
    {&g_settings.steering_damping, {45, 45, 45, 45, 45, 45}},
    {&g_settings.roll_limit_factor, {0, 5, 10, 32, 32, 32}},
    {&g_settings.roll_limit_angle, {90, 45, 45, 40, 35, 35}},
    {&g_settings.roll_damping, {40, 50, 60, 70, 75, 80}},
    {&g_settings.leveling, {20, 20, 20, 20, 20, 20}},
};

// A slider's value as a setter may take it: finite and within the slider's
// range (a value set around the table, e.g. by code, cannot reach a bike as
// NaN or beyond its range).
float value_of(const MenuSlider& s) {
    const double lo = std::isfinite(s.min) ? s.min : 0.0;
    // A maximum below the minimum is raised to it, because std::clamp requires its bounds in
    // order.
    const double hi = std::isfinite(s.max) && s.max >= lo ? s.max : lo;
    // NaN compares false with everything and would pass through the clamp, so it is caught here
    // and becomes the minimum. Infinities need no such test: the clamp brings them to an end of
    // the range.
    if (std::isnan(s.value)) return float(lo);
    return float(std::clamp(s.value, lo, hi));
}

// An empty option gives 0; without that test the upper bound would be -1, below the lower one.
int index_of(const MenuOption& o) { return o.count > 0 ? std::clamp(o.index, 0, o.count - 1) : 0; }

// Damping clickers 0..100: 50 is the model's own damping, 0 half, 100 double.
float clicker(const MenuSlider& s) { return std::exp2(value_of(s) * 0.02f - 1.0f); }
// Percent to fraction: 50 becomes 0.5.
float share(const MenuSlider& s) { return value_of(s) * 0.01f; }

constexpr float kDegrees = float(std::numbers::pi / 180.0);
// 5280 feet over 3600 seconds reduces to 22/15, so 30 mph is 44 feet per second.
constexpr float kMphToFps = 22.0f / 15.0f;

}  // namespace

// Maps a stability of 0..100 to level 0..5 and overwrites all handling sliders, including any the
// player tuned by hand. Returns the lower of the two levels blended, at most 4.
int cfg_handling_preset(int stability) {
    const float level = std::clamp(float(stability) * 0.05f, 0.0f, 5.0f);
    // Stopping at 4 keeps column c + 1 inside the table. Level 5 is then reached as c = 4 with f =
    // 1, which gives the last column.
    const int c = std::clamp(int(std::floor(level)), 0, 4);
    const float f = level - float(c);
    // A stability of 50 is level 2.5, so c = 2 and f = 0.5; roll_damping becomes 60 + 0.5 * (70 -
    // 60) = 65.
    for (const PresetRow& r : kHandling) r.slider->value = r.level[c] + f * (r.level[c + 1] - r.level[c]);
    return c;
}

void cfg_handling_preset_apply() {
    const double v = g_settings.stability.value;
    // Clamped before the conversion because casting a double beyond int's range is undefined.
    // Fractions are dropped, so 49.9 counts as 49, and a value that is not finite falls back to
    // 100, the steadiest level.
    cfg_handling_preset(std::isfinite(v) ? int(std::trunc(std::clamp(v, -1e6, 1e6))) : 100);
}

int cfg_arcade_value() { return g_setup_arcade_disabled ? 0 : index_of(g_settings.arcade); }

int cfg_stop_wheelies_value() {
    // Indexed by the option's item, and not in rising order: the second item gives 3 and the third
    // 2. Later items give 0.
    static constexpr int kBits[] = {0, 3, 2};
    const int i = index_of(g_settings.stop_wheelies);
    return i < 3 ? kBits[i] : 0;
}

// Turns the settings into a list of named calls without touching a bike. The number of call lines
// has to equal kSetupCalls: one more would write past out, one fewer would leave an entry unfilled
// that cfg_apply_bike_setup still passes on.
void cfg_bike_setup_calls(SetupCall out[kSetupCalls]) {
    const Settings& s = g_settings;
    int n = 0;
    auto call = [&](const char* name, std::initializer_list<float> args) {
        SetupCall& c = out[n++];
        c.name = name;
        c.argc = int(args.size());
        // Arguments beyond argc are zeroed, so the whole of args can be read whatever the call.
        std::fill(std::begin(c.args), std::end(c.args), 0.0f);
        std::copy(args.begin(), args.end(), c.args);
    };
    call("leveling", {value_of(s.leveling)});
    call("roll_damping", {value_of(s.roll_damping)});
    // The sliders hold degrees and the setter receives radians: 45 becomes about 0.785.
    call("roll_limit_angle", {value_of(s.roll_limit_angle) * kDegrees});
    call("roll_limit_factor", {value_of(s.roll_limit_factor)});
    call("steering_damping", {value_of(s.steering_damping)});
    call("steering_strength", {value_of(s.steering_strength)});
    call("max_steering_force", {value_of(s.max_steering_force)});
    // Item numbers travel as floats like the other arguments. They are small whole numbers, so the
    // conversion back to int in cfg_setup_call_apply is exact.
    call("arcade_physics", {float(cfg_arcade_value())});
    call("front_abs", {float(index_of(s.front_brake))});
    call("rear_abs", {float(index_of(s.rear_brake))});
    call("stop_wheelies", {float(cfg_stop_wheelies_value())});
    call("auto_shift", {float(index_of(s.auto_shift))});
    call("dab_when_stopped", {float(index_of(s.auto_dab))});
    call("direct_steering", {value_of(s.direct_steering)});
    call("slow_damping_speed", {value_of(s.slow_damping_speed)});
    call("slow_damping_factor", {value_of(s.slow_damping_factor)});
    call("landing_damping_falloff", {value_of(s.land_damping_falloff)});
    call("landing_damping_factor", {value_of(s.land_damping_factor)});
    call("full_lock_speed", {value_of(s.full_lock_speed)});
    call("restricted_lock_speed", {value_of(s.restricted_lock_speed)});
    call("restricted_lock_angle", {value_of(s.restricted_lock) * kDegrees});
    call("auto_clutch_rpm", {value_of(s.auto_clutch_rpms)});
    call("front_brake_torque", {value_of(s.brake_torque)});
    call("rear_brake_torque", {value_of(s.rear_brake_torque)});
    // The slider is in miles per hour and the setter receives feet per second.
    call("max_dab_speed", {value_of(s.max_dab_speed) * kMphToFps});
    call("sprockets", {value_of(s.front_sprocket_adjustment), value_of(s.rear_sprocket_adjustment)});
    // The order of the arguments is the only link to the setter: cfg_setup_call_apply passes them
    // on by position, so both places have to change together.
    call("fork", {clicker(s.fork_compression_adjustment), clicker(s.fork_rebound_adjustment),
                  share(s.fork_spring_rate_adjustment), share(s.fork_preload_adjustment),
                  share(s.fork_oil_level_adjustment)});
    call("shock", {clicker(s.shock_compression_adjustment), clicker(s.shock_rebound_adjustment),
                   share(s.shock_spring_rate_adjustment), share(s.shock_preload_adjustment)});
    call("rider_springs", {share(s.rider_yspring), share(s.rider_zspring)});
    call("rider_damping", {share(s.rider_ydamping), share(s.rider_zdamping)});
    call("rider_mass_split", {value_of(s.rider_mass_distribution)});
}

// Finds the setter by the call's name. The spelling has to match cfg_bike_setup_calls exactly,
// since a name found nowhere changes nothing and is not reported.
void cfg_setup_call_apply(Bike* b, const SetupCall& c) {
    using F1 = void (*)(Bike*, float);
    using I1 = void (*)(Bike*, int);
    // Setters of one argument. Each entry fills either f or i, depending on whether its setter
    // takes a float or an int.
    static const struct {
        const char* name;
        F1 f;
        I1 i;
    } kOne[] = {
        {"leveling", bike_set_leveling, nullptr},
        {"roll_damping", bike_set_roll_damping, nullptr},
        {"roll_limit_angle", bike_set_roll_limit_angle, nullptr},
        {"roll_limit_factor", bike_set_roll_limit_factor, nullptr},
        {"steering_damping", bike_set_steering_damping, nullptr},
        {"steering_strength", bike_set_steering_strength, nullptr},
        {"max_steering_force", bike_set_max_steering_force, nullptr},
        {"arcade_physics", nullptr, bike_set_arcade_physics},
        {"front_abs", nullptr, bike_set_front_abs},
        {"rear_abs", nullptr, bike_set_rear_abs},
        {"stop_wheelies", nullptr, bike_set_stop_wheelies},
        {"auto_shift", nullptr, bike_set_auto_shift},
        {"dab_when_stopped", nullptr, bike_set_dab_when_stopped},
        {"direct_steering", bike_set_direct_steering, nullptr},
        {"slow_damping_speed", bike_set_slow_damping_speed, nullptr},
        {"slow_damping_factor", bike_set_slow_damping_factor, nullptr},
        {"landing_damping_falloff", bike_set_landing_damping_falloff, nullptr},
        {"landing_damping_factor", bike_set_landing_damping_factor, nullptr},
        {"full_lock_speed", bike_set_full_lock_speed, nullptr},
        {"restricted_lock_speed", bike_set_restricted_lock_speed, nullptr},
        {"restricted_lock_angle", bike_set_restricted_lock_angle, nullptr},
        {"auto_clutch_rpm", bike_set_auto_clutch_rpm, nullptr},
        {"front_brake_torque", bike_set_front_brake_torque, nullptr},
        {"rear_brake_torque", bike_set_rear_brake_torque, nullptr},
        {"max_dab_speed", bike_set_max_dab_speed, nullptr},
        {"rider_mass_split", bike_set_rider_mass_split, nullptr},
    };
    if (!b || !c.name) return;
    const float* a = c.args;
    for (const auto& e : kOne) {
        if (std::strcmp(e.name, c.name) != 0) continue;
        if (e.f) e.f(b, a[0]);
        if (e.i) e.i(b, int(a[0]));
        return;
    }
    // Calls with several arguments are not in kOne, so they fall through the loop to these tests.
    if (std::strcmp(c.name, "sprockets") == 0) bike_set_sprockets(b, a[0], a[1]);
    if (std::strcmp(c.name, "fork") == 0) bike_set_fork(b, a[0], a[1], a[2], a[3], a[4]);
    if (std::strcmp(c.name, "shock") == 0) bike_set_shock(b, a[0], a[1], a[2], a[3]);
    if (std::strcmp(c.name, "rider_springs") == 0) bike_set_rider_springs(b, a[0], a[1]);
    if (std::strcmp(c.name, "rider_damping") == 0) bike_set_rider_damping(b, a[0], a[1]);
}

// Sends the complete setup, not just what changed, in the order cfg_bike_setup_calls lists it. A
// null bike is ignored.
void cfg_apply_bike_setup(Bike* bike) {
    if (!bike) return;
    SetupCall calls[kSetupCalls];
    cfg_bike_setup_calls(calls);
    for (const SetupCall& c : calls) cfg_setup_call_apply(bike, c);
}
